// The entry dialog reached the way the user reaches it: the main window's buttons and menu commands,
// through the main window's own command handling.
#include "tests/entry/entry_test_support.h"
#include "ui/commands.h"

using namespace entrytest;

namespace {

// In array order, which differs from the order of dates, so a mix-up of list rows and record
// numbers can show.
const std::vector<Tx> kThree = {
    {20240110, "Bakery", 12.5f, ::Expense, 1, {{1, 12.5f}}},
    {20240301, "Pay", 1000.0f, ::Income, 4, {{1, 1000.0f}}},
    {20240205, "Fuel stop", 40.0f, ::Expense, 3, {{3, 40.0f}}},
};

class EntryCommandsTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        buildMenus();
    }

    // Commands go to the program's dispatch; start-up is left out, the test sets the ledger itself.
    tk::Callback mainWindowCallback() override {
        // Only WM_COMMAND reaches mainCallback; other messages are answered with 0 here.
        return [](tk::Window w, const tk::Message& m) { return m.message == tk::WM_COMMAND ? mainCallback(w, m) : 0; };
    }
};

}  // namespace

// The cases run on one ledger without reloading it, so each starts from what the one before has
// saved.
TEST_F(EntryCommandsTest, AddAndEditOpenFromTheirButtonsAndMenuCommands) {
    loadLedger(kThree);
    struct Case {
        int command;
        const char* selected;  // the transaction whose row is selected ("" none): the one an edit loads
        const char* name;
    };
    const Case cases[] = {
        {kAddButton, "", "Pay"},
        {kCmdAddTransaction, "", "Pay"},
        {kEditButton, "Fuel stop", "Fuel"},
        {kCmdEditTransaction, "Bakery", "Pay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Row 0 stands for no selection; it remains so for the adding cases, as no record here has
        // an empty name.
        int row = 0;
        for (int r = 1; r <= rowCount(); ++r)
            if (trimBlanks(mainCell(r, 2)) == c.selected) row = r;
        tk::listSelectRow(mainWindow, kMainList, row);
        const int count = ledger.transactionCount;
        bool ran = false;
        whenDialogOpens(
            [&](tk::Window w) {
                // An added transaction starts with an empty name box, and the empty selected text
                // of those cases matches that.
                EXPECT_EQ(trimBlanks(tk::text(w, kNameBox)), c.selected);
                replaceText(w, kNameBox, c.name);
                replaceText(w, kDateBox, "3/1/24");
                tk::testing::click(w, kContinueButton);
            },
            ran);
        if (c.command == kAddButton || c.command == kEditButton)
            tk::testing::click(mainWindow, c.command);
        else
            tk::testing::menuCommand(mainWindow, c.command);
        EXPECT_TRUE(ran);
        // An edit takes the old record out and puts the new one at the end, so the count stays; an
        // addition raises it by one. Either way the saved record is the last.
        EXPECT_EQ(ledger.transactionCount, row ? count : count + 1);
        EXPECT_EQ(ledger.transactions(ledger.transactionCount).name.trimmed(), c.name);
        expectListMatchesLedger();
    }
}

TEST_F(EntryCommandsTest, EditWithoutASelectedRowOpensNothing) {
    loadLedger(kThree);
    tk::listSelectRow(mainWindow, kMainList, 0);
    tk::testing::click(mainWindow, kEditButton);
    // findWindow answers 0 when no window has that title, so the click opened no dialog; the
    // ledger must not be marked as changed either.
    EXPECT_EQ(tk::testing::findWindow(kEntryTitle), 0);
    EXPECT_EQ(ledger.dirty, 0);
}

TEST_F(EntryCommandsTest, ContinueFromASearchResultRestoresTheFullListWithTheMainWindowsBack) {
    loadLedger(kThree);
    // Record numbers in kThree, counted from 1. The result lists Pay first and Fuel stop second,
    // so row 2 leads to record 3.
    const int fuel = 3, pay = 2;
    showSearchResult({pay, fuel});
    tk::listSelectRow(mainWindow, kMainList, 2);
    bool ran = false;
    whenDialogOpens(
        [](tk::Window w) {
            EXPECT_EQ(trimBlanks(tk::text(w, kNameBox)), "Fuel stop");
            replaceText(w, kAmountBox, "41");
            tk::testing::click(w, kContinueButton);
        },
        ran);
    tk::testing::click(mainWindow, kEditButton);
    EXPECT_TRUE(ran);
    // The result view must be gone altogether: the title, the exit button's text and the rows are
    // those of the full list again.
    EXPECT_EQ(tk::title(mainWindow), "Pursely - Ver 1.11");
    EXPECT_EQ(tk::text(mainWindow, kExitButton), "Exit program");
    ASSERT_EQ(ledger.transactionCount, 3);
    // Fuel stop was already the last record, so moving it to the end changes no numbers.
    EXPECT_EQ(ledger.transactions(3).name.trimmed(), "Fuel stop");
    EXPECT_FLOAT_EQ(ledger.transactions(3).amount, 41.0f);
    EXPECT_EQ(ledger.transactions(2).name.trimmed(), "Pay");
    expectListMatchesLedger();
}
