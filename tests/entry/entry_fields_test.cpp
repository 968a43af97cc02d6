/*
 * Drives the entry dialog through its name box and its split list and checks what the controls
 * show after keys and clicks. Each test hands inDialog a function that receives the open window;
 * the name tests first load kGas into the shared ledger, because the suggestions and the values
 * they fill in come from its transactions. Checks on controls run inside that function, while
 * checks on what was saved read the ledger after inDialog returns. Split rows and columns count
 * from 1, with the category in column 1 and the amount in column 2.
 */
#include "tests/entry/entry_test_support.h"

using namespace entrytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Known names Gas, Gas station, Gasoline (in that order), Groceries.
const std::vector<Tx> kGas = {
    {20240101, "Gas", 10.0f, ::Expense, 1, {{3, 10.0f}}},
    {20240102, "Gas station", 20.0f, ::Expense, 2, {{3, 15.0f}, {4, 5.0f}}},
    {20240103, "Gasoline", 30.0f, ::Expense, 3, {{3, 30.0f}}},
    {20240220, "Gasoline", 45.0f, ::FromFund, 4, {{3, 45.0f}}},
    {20240110, "Gasoline", 99.0f, ::Expense, 5, {}},
    {20240104, "Groceries", 50.0f, ::Income, 1, {{2, 50.0f}}},
};

// Returns the suggestion, or an empty string while its box is hidden. The date controls must be
// hidden while the box shows, so a call that finds a suggestion checks this too; EXPECT lets the
// caller go on after a failure.
std::string shownSuggestion(tk::Window w) {
    if (!tk::isControlVisible(w, kSuggestionBox)) return "";
    EXPECT_FALSE(tk::isControlVisible(w, kDateBox));
    EXPECT_FALSE(tk::isControlVisible(w, kDateLabel));
    EXPECT_FALSE(tk::isControlVisible(w, kCalendarButton));
    return tk::text(w, kSuggestionBox);
}

}  // namespace

TEST_F(EntryTest, SuggestionsStepThroughNamesSharingTheTypedBeginningAndWrap) {
    loadLedger(kGas);
    ASSERT_THAT(ledger.transactionNames.raw(), ElementsAre("Gas", "Gas station", "Gasoline", "Groceries"));
    inDialog(0, [](tk::Window w) {
        // Each step: what the user does, then what the suggestion box shows ("" = hidden).
        struct Step {
            std::function<void()> act;
            const char* shows;
        };
        // The order matters: the typed steps start from the text and the search position left by
        // the step before. Case is ignored and one letter is too few, so "g" shows nothing and
        // "gA" finds Gas. The next change searches on from there, so "gAs" gives Gas station
        // although Gas matches too.
        const std::vector<Step> steps = {
            {[&] { tk::testing::typeText(w, kNameBox, "g"); }, ""},
            {[&] { tk::testing::typeText(w, kNameBox, "A"); }, "Gas"},
            {[&] { tk::testing::typeText(w, kNameBox, "s"); }, "Gas station"},
            {[&] { tk::testing::pressKey(w, kNameBox, tk::VK_BACK); }, "Gasoline"},  // the search went on
            {[&] { tk::testing::typeText(w, kNameBox, "s"); }, "Gas"},               // and starts at the top
            {[&] { tk::testing::typeText(w, kNameBox, "x"); }, ""},
            {[&] { replaceText(w, kNameBox, "gr"); }, "Groceries"},
            {[&] { replaceText(w, kNameBox, "GA"); }, "Gas"},
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i].act();
            EXPECT_EQ(shownSuggestion(w), steps[i].shows)
                << "step " << i << ", name box '" << tk::text(w, kNameBox) << "'";
            if (*steps[i].shows == 0) {
                EXPECT_TRUE(tk::isControlVisible(w, kDateBox)) << "step " << i;
            }
        }
    });
}

TEST_F(EntryTest, EnterAcceptsASuggestionFromTheLatestTransactionOfThatName) {
    loadLedger(kGas);
    inDialog(0, [](tk::Window w) {
        tk::testing::typeText(w, kAmountBox, "1.23");
        tk::testing::typeText(w, kNameBox, "gaso");
        ASSERT_EQ(shownSuggestion(w), "Gasoline");
        tk::testing::pressKey(w, kAmountBox, tk::VK_RETURN);  // wherever the focus is
        EXPECT_EQ(tk::text(w, kNameBox), "Gasoline");
        EXPECT_EQ(shownSuggestion(w), "");
        EXPECT_TRUE(tk::isControlVisible(w, kDateBox));
        // The newest Gasoline is the From fund of 02-20.
        EXPECT_TRUE(tk::isChecked(w, kOptFromFund));
        EXPECT_FALSE(tk::isChecked(w, kOptExpense));
        // The 1.23 typed above is overwritten. kGas lists the Gasoline of 01-10 with 99.00 after
        // this one, so the date decides and not the place in the list.
        EXPECT_EQ(tk::text(w, kAmountBox), "45.00");
        EXPECT_EQ(tk::comboSelected(w, kPaidBy), 4);
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 1);
        EXPECT_EQ(splitCell(w, 1, 1), "Fuel");
        // The category is copied but its amount stays blank, although the split in the record
        // holds 45.
        EXPECT_EQ(splitCell(w, 1, 2), "");
        EXPECT_EQ(tk::focusedControl(w), kAmountBox);
        // The next Enter is an ordinary one again.
        tk::testing::pressKey(w, kAmountBox, tk::VK_RETURN);
        EXPECT_EQ(tk::focusedControl(w), kPaidBy);
    });
}

TEST_F(EntryTest, AcceptingCopiesACategoryOnlyFromASingleSplitAndOnlyWithRoomForIt) {
    loadLedger(kGas);
    struct Case {
        const char* typed;
        int rowsBefore;
        int rowsAfter;
    };
    // Gas station has two splits, so no row is added. Groceries has one: it becomes row 1 of an
    // empty list or row 4 after three, but a list of four rows is full and stays as it is.
    for (const Case& c : {Case{"gas s", 0, 0}, Case{"gro", 0, 1}, Case{"gro", 4, 4}, Case{"gro", 3, 4}}) {
        SCOPED_TRACE(std::string(c.typed) + " with " + std::to_string(c.rowsBefore) + " rows");
        inDialog(0, [&](tk::Window w) {
            for (int i = 0; i < c.rowsBefore; ++i) tk::testing::chooseComboItem(w, kCategoryList, 1);
            tk::testing::typeText(w, kNameBox, c.typed);
            ASSERT_NE(shownSuggestion(w), "");
            tk::testing::pressKey(w, kNameBox, tk::VK_RETURN);
            EXPECT_EQ(tk::listRowCount(w, kSplitList), c.rowsAfter);
            if (c.rowsAfter > c.rowsBefore) {
                // The copied category goes into the last row, below those chosen by hand.
                EXPECT_EQ(splitCell(w, c.rowsAfter, 1), "Gifts");  // Groceries is an income, split id 2
                EXPECT_TRUE(tk::isChecked(w, kOptIncome));
            }
        });
    }
}

TEST_F(EntryTest, ContinueWhileASuggestionShowsSavesTheNameAsTyped) {
    loadLedger(kGas);
    inDialog(0, [](tk::Window w) {
        tk::testing::typeText(w, kNameBox, "Gaso");
        // A failed ASSERT leaves just this function, not the test, so the checks after inDialog
        // still run.
        ASSERT_EQ(shownSuggestion(w), "Gasoline");
        tk::testing::click(w, kContinueButton);  // a prefix of a known name: no question
    });
    EXPECT_THAT(tk::testing::messageBoxes(), IsEmpty());
    EXPECT_EQ(ledger.transactions(ledger.transactionCount).name.trimmed(), "Gaso");
    // The saved prefix does not become a known name of its own: the four distinct names of kGas
    // remain.
    EXPECT_EQ(ledger.transactionNameCount, 4);
}

TEST_F(EntryTest, SplitAmountCellsAreTypedCommittedAndRestored) {
    inDialog(0, [](tk::Window w) {
        for (int i = 0; i < 3; ++i) tk::testing::chooseComboItem(w, kCategoryList, i + 1);
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 3);
        auto keys = [&](std::initializer_list<int> vks) {
            for (int vk : vks) tk::testing::pressKey(w, kSplitList, vk);
        };
        auto amounts = [&] {
            return std::vector<std::string>{splitCell(w, 1, 2), splitCell(w, 2, 2), splitCell(w, 3, 2)};
        };

        tk::testing::listClick(w, kSplitList, 1, 2);
        EXPECT_EQ(tk::focusedControl(w), kSplitList);
        EXPECT_EQ(tk::listSelectedRow(w, kSplitList), 1);
        keys({'1', '2', tk::VK_OEM_PERIOD, '5'});
        EXPECT_THAT(amounts(), ElementsAre("12.5", "", ""));
        tk::testing::pressKey(w, kSplitList, tk::VK_RETURN);
        EXPECT_THAT(amounts(), ElementsAre("   12.50   ", "", ""));

        // The first digit after a commit starts the cell afresh instead of adding to 12.50, which
        // is why two Backspaces are enough to empty it.
        keys({'7', '7', tk::VK_BACK, tk::VK_BACK});
        EXPECT_EQ(splitCell(w, 1, 2), "");
        keys({tk::VK_DOWN});  // typed and erased digits are dropped, the committed text comes back
        EXPECT_THAT(amounts(), ElementsAre("   12.50   ", "", ""));
        EXPECT_EQ(tk::listSelectedRow(w, kSplitList), 2);

        keys({tk::VK_NUMPAD0 + 3, tk::VK_DECIMAL});
        tk::testing::listClick(w, kSplitList, 3, 2);  // a click keeps what was typed so far
        // The text typed so far goes along to the clicked cell: row 3 starts from "3.", so 4 makes
        // 3.4, Backspace 3. and 9 makes 3.9, while row 2 keeps its "3.".
        keys({'4', tk::VK_BACK, '9'});
        EXPECT_THAT(amounts(), ElementsAre("   12.50   ", "3.", "3.9"));
        keys({tk::VK_DELETE});
        EXPECT_EQ(splitCell(w, 3, 2), "");

        keys({tk::VK_DOWN});  // on the last row: stays
        EXPECT_EQ(tk::listSelectedRow(w, kSplitList), 3);
        keys({tk::VK_UP, tk::VK_UP, tk::VK_UP});
        EXPECT_EQ(tk::listSelectedRow(w, kSplitList), 1);

        tk::testing::listClick(w, kSplitList, 2, 1);  // a Category cell takes no digits and no commit
        keys({'5'});
        tk::testing::pressKey(w, kSplitList, tk::VK_RETURN);
        EXPECT_EQ(splitCell(w, 2, 1), "Rent");
        EXPECT_EQ(splitCell(w, 2, 2), "3.");

        tk::testing::listClick(w, kSplitList, 2, 2);
        tk::testing::pressKey(w, kSplitList, tk::VK_RETURN);  // "3." commits as 3.00, four blanks a side
        // The blanks on each side are eight less the length of the text: 4 for 3.00, 3 for 12.50,
        // none for the ten characters of 1234567.00.
        EXPECT_EQ(splitCell(w, 2, 2), "    3.00    ");
        keys({'1', '2', '3', '4', '5', '6', '7'});
        tk::testing::pressKey(w, kSplitList, tk::VK_RETURN);  // wider than eight: no blanks
        EXPECT_EQ(splitCell(w, 2, 2), "1234567.00");

        tk::testing::click(w, kRemoveButton);  // row 2 is selected
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 2);
        EXPECT_EQ(splitCell(w, 2, 1), "Fuel");
        // Fuel has moved up into row 2, and the digit must not land there just because the row
        // number is the same.
        keys({'8'});  // the current cell went with its row
        EXPECT_THAT(std::vector<std::string>({splitCell(w, 1, 2), splitCell(w, 2, 2)}), ElementsAre("   12.50   ", ""));
    });
}

TEST_F(EntryTest, AFifthSplitIsRefused) {
    inDialog(0, [](tk::Window w) {
        for (int i = 1; i <= 4; ++i) tk::testing::chooseComboItem(w, kCategoryList, i);
        tk::testing::chooseComboItem(w, kCategoryList, 1);
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 4);
        // The refused fifth choice was Food; row 4 still being Fun shows that it replaced nothing.
        EXPECT_EQ(splitCell(w, 4, 1), "Fun");
        tk::testing::click(w, kRemoveButton);  // nothing selected: nothing removed
        EXPECT_EQ(tk::listRowCount(w, kSplitList), 4);
        tk::testing::listClick(w, kSplitList, 1, 1);
        tk::testing::click(w, kRemoveButton);
        // With a row gone there is room again: the others move up, Rent to row 1, and the new Food
        // goes to the end as row 4.
        tk::testing::chooseComboItem(w, kCategoryList, 1);
        EXPECT_EQ(tk::listRowCount(w, kSplitList), 4);
        EXPECT_EQ(splitCell(w, 1, 1), "Rent");
        EXPECT_EQ(splitCell(w, 4, 1), "Food");
    });
}
