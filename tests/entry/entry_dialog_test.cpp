/*
 * Drives the entry dialog with scripted clicks and keys and checks what reaches the ledger, the
 * main list and the message boxes. A test fills the ledger, then hands inDialog a row and a
 * script: row 0 opens the dialog for a new transaction, another row for the record shown there.
 * Answers to message boxes are queued before the click that raises them, because the box is
 * answered while that click runs. Continue puts the saved record last in the array, so the tests
 * look for it under the final number, while the list shows the newest date first.
 */
#include "tests/entry/entry_test_support.h"
#include "tests/support/layout_check.h"

using namespace entrytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Four transactions in array order (not date order): names Bakery, Pay, Fuel stop, Savings.
const std::vector<Tx> kSmall = {
    {20240110, "Bakery", 12.5f, ::Expense, 1, {{1, 12.5f}}},
    {20240301, "Pay", 1000.0f, ::Income, 4, {{1, 1000.0f}}},
    {20240205, "Fuel stop", 40.0f, ::Expense, 3, {{3, 40.0f}}},
    {20240120, "Savings", 100.0f, ::ToFund, 2, {{4, 100.0f}}},
};

}  // namespace

// Follows one new transaction all the way: the defaults on opening, typing, splits, the question
// about the name, the stored record and the balances in the list.
TEST_F(EntryTest, AddingAnExpenseWithTwoSplitsReachesTheLedgerAndTheList) {
    loadLedger(kSmall);
    inDialog(0, [](tk::Window w) {
        EXPECT_EQ(tk::text(w, kDateBox), "03-15-2024");
        EXPECT_EQ(tk::focusedControl(w), kNameBox);
        EXPECT_TRUE(tk::isChecked(w, kOptExpense));
        ASSERT_EQ(tk::comboCount(w, kCategoryList), 4);
        EXPECT_EQ(tk::comboCount(w, kPaidBy), 6);
        replaceText(w, kDateBox, "3/5/24");
        tk::testing::typeText(w, kNameBox, "Hardware");
        // The sign is dropped on saving: the record holds 30, and its kind says which way the
        // money goes.
        tk::testing::typeText(w, kAmountBox, "-30");
        tk::testing::chooseComboItem(w, kPaidBy, 2);
        // Choosing a category adds a row to the split list, so these two lines make rows 1 and 2
        // in this order.
        tk::testing::chooseComboItem(w, kCategoryList, 2);  // Rent
        tk::testing::chooseComboItem(w, kCategoryList, 4);  // Fun
        // A click in column 2 opens the amount of that row for typing, and Enter commits it. The
        // second amount below is left without Enter on purpose, to see that Continue takes it too.
        tk::testing::listClick(w, kSplitList, 1, 2);
        for (int key : {'2', '0'}) tk::testing::pressKey(w, kSplitList, key);
        tk::testing::pressKey(w, kSplitList, tk::VK_RETURN);
        tk::testing::listClick(w, kSplitList, 2, 2);
        for (int key : {'1', '0'}) tk::testing::pressKey(w, kSplitList, key);
        // Hardware is not among the names yet, so Continue will ask; the answer must be there
        // first.
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kContinueButton);
        EXPECT_FALSE(tk::isWindow(w));
    });

    ASSERT_EQ(tk::testing::messageBoxes().size(), 1u);
    const auto& box = tk::testing::messageBoxes()[0];
    EXPECT_EQ(box.text, "It appears that this is a new transaction name\r\n... add it to the transaction name list?");
    EXPECT_EQ(box.caption, "Hardware");
    EXPECT_EQ(box.style, tk::MB_YESNO | tk::MB_ICONQUESTION);

    ASSERT_EQ(ledger.transactionCount, 5);
    const TransactionRecord& t = ledger.transactions(5);
    EXPECT_EQ(t.date, 20240305);
    EXPECT_EQ(t.name.trimmed(), "Hardware");
    EXPECT_FLOAT_EQ(t.amount, 30.0f);
    EXPECT_EQ(t.payment, 2);
    EXPECT_EQ(t.kind, ::Expense);
    ASSERT_EQ(t.splitCount, 2);
    // The splits are stored as category ids, which here equal the places chosen in the list, 2 and
    // 4.
    EXPECT_EQ(t.splitCat(1), 2);
    EXPECT_FLOAT_EQ(t.splitAmt(1), 20.0f);
    EXPECT_EQ(t.splitCat(2), 4);
    EXPECT_FLOAT_EQ(t.splitAmt(2), 10.0f);  // typed but not committed: saved as shown
    EXPECT_EQ(ledger.dirty, 1);
    EXPECT_EQ(findTransactionName(ledger, "Hardware") > 0, true);
    EXPECT_EQ(ledger.transactionNameCount, 5);

    expectListMatchesLedger();
    // The list runs from the newest date down, so the new record is in row 1 although it is number
    // 5 in the array.
    const int row = rowShowing("Hardware");
    ASSERT_EQ(row, 1);  // the newest date
    EXPECT_EQ(mainCell(row, 1), "03-05-2024");
    EXPECT_EQ(trimBlanks(mainCell(row, 4)), "Check");
    EXPECT_EQ(trimBlanks(mainCell(row, 5)), "Expense");
    // Oldest first: Bakery -12.50, Savings -100, Fuel stop -40, Pay +1000, Hardware -30.
    EXPECT_EQ(trimBlanks(mainCell(1, 6)), "817.50");
    // Balances add up from the oldest date: -12.50 - 100 - 40 + 1000 = 847.50 after Pay, and
    // Hardware's 30 brings the row above to 817.50. Row 5, the oldest, holds its own amount alone.
    EXPECT_EQ(trimBlanks(mainCell(2, 6)), "847.50");
    EXPECT_EQ(trimBlanks(mainCell(5, 6)), "-12.50");
}

TEST_F(EntryTest, DateAndAmountBoxesAreReadAsTyped) {
    struct Case {
        const char* date;
        const char* amount;
        int stored;
        const char* shown;
        float storedAmount;
    };
    // The stored date is year, month and day written one after another and read as a number:
    // 1-2-202 gives 202, 01 and 02, so 2020102, and a lone 7 gives 2024, 07 and 0, so 2024070. A
    // number too large stops at 2147483647. Amounts are read as far as they make sense: 2.5xyz is
    // 2.5, abc is 0, &H10 is hexadecimal and gives 16, and 1e39 stops at the largest float.
    const Case cases[] = {
        {"", "5", 20240315, "03-15-2024", 5.0f},
        {"3/5/24", "-12.50", 20240305, "03-05-2024", 12.5f},
        {"12-1-2023", "abc", 20231201, "12-01-2023", 0.0f},
        {"1-2-202", "&H10", 2020102, "01-02-202", 16.0f},
        {"7/4", "  2.5xyz", 20240704, "07-04-2024", 2.5f},
        {"1/1/99999999999", "-1e39", 2147483647, "01-01-99999999999", 3.40282347e38f},
        // A missing or empty day is "0" alone; only an empty box means today.
        {"7", "1", 2024070, "07-0-2024", 1.0f},
        {"12--2023", "1", 2023120, "12-0-2023", 1.0f},
        {"  ", "1", 2024, "  -0-2024", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("date '") + c.date + "' amount '" + c.amount + "'");
        // Loaded anew for each case, so that the added record is number 5 every time.
        loadLedger(kSmall);
        inDialog(0, [&](tk::Window w) {
            replaceText(w, kDateBox, c.date);
            // Pay is a known name, so no question interrupts the case.
            tk::testing::typeText(w, kNameBox, "Pay");
            tk::testing::typeText(w, kAmountBox, c.amount);
            tk::testing::click(w, kContinueButton);
        });
        ASSERT_EQ(ledger.transactionCount, 5);
        EXPECT_EQ(ledger.transactions(5).date, c.stored);
        EXPECT_FLOAT_EQ(ledger.transactions(5).amount, c.storedAmount);
        // The row is found through its record number: Pay appears twice, and the odd dates put the
        // new record in different rows.
        int row = 0;
        for (int r = 1; r <= rowCount(); ++r)
            if (ledger.rowToRecord(r) == 5) row = r;
        ASSERT_GT(row, 0);
        EXPECT_EQ(mainCell(row, 1), c.shown);
    }
}

// Continue without a change must keep the contents and still move the record: Fuel stop goes from
// 3 to 4, and Savings moves down to 3.
TEST_F(EntryTest, EditingLoadsTheRecordAndContinueMovesItToTheEnd) {
    loadLedger(kSmall);
    const int row = rowShowing("Fuel stop");
    ASSERT_GT(row, 0);
    inDialog(row, [](tk::Window w) {
        EXPECT_TRUE(tk::isChecked(w, kOptExpense));
        EXPECT_EQ(tk::text(w, kDateBox), "02-05-2024");
        // The name comes with the blanks of its 40-character field: 9 letters and 31 blanks.
        EXPECT_EQ(tk::text(w, kNameBox), "Fuel stop" + std::string(31, ' '));
        EXPECT_FALSE(tk::isControlVisible(w, kSuggestionBox));  // loading does not suggest
        EXPECT_EQ(tk::text(w, kAmountBox), "40.00");
        EXPECT_EQ(tk::comboSelected(w, kPaidBy), 3);
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 1);
        EXPECT_EQ(splitCell(w, 1, 1), "Fuel");
        EXPECT_EQ(splitCell(w, 1, 2), "40.00");
        tk::testing::click(w, kContinueButton);
    });
    EXPECT_THAT(tk::testing::messageBoxes(), IsEmpty());
    ASSERT_EQ(ledger.transactionCount, 4);
    EXPECT_EQ(ledger.transactions(4).name.trimmed(), "Fuel stop");
    EXPECT_EQ(ledger.transactions(3).name.trimmed(), "Savings");
    EXPECT_EQ(ledger.transactions(4).splitCat(1), 3);
    EXPECT_FLOAT_EQ(ledger.transactions(4).splitAmt(1), 40.0f);
    EXPECT_EQ(ledger.dirty, 1);
    expectListMatchesLedger();
    // The rows go by date, so the new place in the array does not show in the list.
    EXPECT_EQ(rowShowing("Fuel stop"), row);
}

TEST_F(EntryTest, EditingChangesKindDateAndName) {
    loadLedger(kSmall);
    // Selected on purpose, so that the end of the test can see what becomes of the selection when
    // its row goes elsewhere.
    tk::listSelectRow(mainWindow, kMainList, rowShowing("Bakery"));
    inDialog(rowShowing("Bakery"), [](tk::Window w) {
        EXPECT_EQ(tk::comboSelected(w, kPaidBy), 1);
        tk::testing::chooseComboItem(w, kPaidBy, 6);  // "None"
        tk::testing::click(w, kOptIncome);
        EXPECT_EQ(tk::comboItem(w, kCategoryList, 1), "Salary");
        EXPECT_EQ(tk::listRowCount(w, kSplitList), 1);  // splits stay as they were
        replaceText(w, kDateBox, "4-1-2024");
        replaceText(w, kNameBox, "pay");  // a known name in another case: no question
        tk::testing::click(w, kContinueButton);
    });
    EXPECT_THAT(tk::testing::messageBoxes(), IsEmpty());
    ASSERT_EQ(ledger.transactionCount, 4);
    const TransactionRecord& t = ledger.transactions(4);
    EXPECT_EQ(t.kind, ::Income);
    EXPECT_EQ(t.date, 20240401);
    // Names are compared without regard to case, but the record keeps the spelling that was typed.
    EXPECT_EQ(t.name.trimmed(), "pay");
    // "Food" is no income category: kept as id 0 with amount 0.
    EXPECT_EQ(t.splitCat(1), 0);
    EXPECT_FLOAT_EQ(t.splitAmt(1), 0.0f);
    // 1 April is the newest date, so the record moves up to row 1; rowShowing answers 0 for a name
    // that no row has.
    EXPECT_EQ(rowShowing("pay"), 1);
    EXPECT_EQ(rowShowing("Bakery"), 0);
    EXPECT_EQ(t.payment, 6);
    EXPECT_EQ(trimBlanks(mainCell(1, 4)), "None");
    // The selection left with the edited row; it did not pass to another transaction.
    EXPECT_EQ(tk::listSelectedRow(mainWindow, kMainList), 0);
    expectListMatchesLedger();
}

// Each case starts from a small ledger, saves one transaction and checks the fund, the stored
// amount and whether the empty-fund message appeared.
TEST_F(EntryTest, FundRules) {
    struct Case {
        const char* what;
        std::vector<Tx> before;
        const char* editName;  // nullptr adds
        int option;
        const char* amount;
        float fundAfter;
        float storedAmount;
        bool emptyFundBox;
    };
    const Tx toFund100{20240101, "Savings", 100.0f, ::ToFund};
    const Tx fromFund50{20240102, "Savings", 50.0f, ::FromFund};
    // Money taken from the fund is limited to what is there: 150 out of 100 is stored as 100 and
    // leaves 0. An empty or overdrawn fund gives 0, and the balance is then 0, not negative. The
    // message appears whenever a withdrawal leaves the fund at 0, even if it was covered in full,
    // as with 50 out of 50. In an edit the old amount is taken out first: 100 changed to 60 leaves
    // 60, not 160, and 130 with its 100 turned into an expense leaves 30.
    const Case cases[] = {
        {"to fund adds", {toFund100}, nullptr, kOptToFund, "25", 125.0f, 25.0f, false},
        {"from fund within the fund", {toFund100}, nullptr, kOptFromFund, "30", 70.0f, 30.0f, false},
        {"from fund of all of it", {toFund100, fromFund50}, nullptr, kOptFromFund, "50", 0.0f, 50.0f, true},
        {"from fund more than there is", {toFund100}, nullptr, kOptFromFund, "-150", 0.0f, 100.0f, true},
        {"from an empty fund",
         {toFund100, {20240103, "Savings", 100.0f, ::FromFund}},
         nullptr,
         kOptFromFund,
         "10",
         0.0f,
         0.0f,
         true},
        {"from an overdrawn fund",
         {{20240103, "Savings", 100.0f, ::FromFund}},
         nullptr,
         kOptFromFund,
         "10",
         0.0f,
         0.0f,
         true},
        {"to fund 100 edited to 60", {toFund100}, "Savings", kOptToFund, "60", 60.0f, 60.0f, false},
        {"to fund edited into an expense",
         {toFund100, {20240105, "Savings", 30.0f, ::ToFund}},
         "Savings",
         kOptExpense,
         "100",
         30.0f,
         100.0f,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left behind, since the message boxes are counted below;
        // scripting is switched on again after it.
        tk::testing::reset();
        tk::testing::enableScripting();
        loadLedger(c.before);
        const int count = ledger.transactionCount;
        int row = 0;
        // Looks for the amount of 100 rather than the name, because in the last case both records
        // are called Savings.
        if (c.editName)
            for (int r = rowCount(); r >= 1; --r)
                if (ledger.transactions(ledger.rowToRecord(r)).amount == 100.0f) row = r;
        inDialog(row, [&](tk::Window w) {
            tk::testing::click(w, c.option);
            replaceText(w, kNameBox, "Savings");
            replaceText(w, kAmountBox, c.amount);
            // Queued only where the message is expected; the other cases check that no box
            // appeared.
            if (c.emptyFundBox) tk::testing::queueMessageBoxAnswer(tk::IDOK);
            tk::testing::click(w, kContinueButton);
        });
        EXPECT_EQ(ledger.transactionCount, c.editName ? count : count + 1);
        EXPECT_FLOAT_EQ(ledger.fundBalance, c.fundAfter);
        // Added or edited, the saved record is the last one, and it holds the limited amount, not
        // the one typed.
        EXPECT_FLOAT_EQ(ledger.transactions(ledger.transactionCount).amount, c.storedAmount);
        if (c.emptyFundBox) {
            ASSERT_EQ(tk::testing::messageBoxes().size(), 1u);
            EXPECT_EQ(tk::testing::messageBoxes()[0].text, "Fund is empty");
            EXPECT_EQ(tk::testing::messageBoxes()[0].caption, "fundBalance = 0");
            EXPECT_EQ(tk::testing::messageBoxes()[0].style, tk::MB_OK | tk::MB_ICONINFORMATION);
        } else {
            EXPECT_THAT(tk::testing::messageBoxes(), IsEmpty());
        }
        expectListMatchesLedger();
    }
}

TEST_F(EntryTest, NewNameDeclinedChangesNothingAndKeepsTheDialogOpen) {
    loadLedger(kSmall);
    // A copy of the whole list as it stands, so that a change to any of its entries is noticed and
    // not just a change in their number.
    const std::vector<std::string> namesBefore = ledger.transactionNames.raw();
    inDialog(rowShowing("Pay"), [](tk::Window w) {
        replaceText(w, kNameBox, "Lottery");
        tk::testing::queueMessageBoxAnswer(tk::IDNO);
        tk::testing::click(w, kContinueButton);
        // A refusal is not a cancel: the dialog stays, and the focus goes back to the name so it
        // can be corrected.
        EXPECT_TRUE(tk::isWindow(w));
        EXPECT_EQ(tk::focusedControl(w), kNameBox);
    });
    EXPECT_EQ(tk::testing::messageBoxes().size(), 1u);
    EXPECT_EQ(ledger.transactionCount, 4);
    // Pay is still record 2; had the edit gone through, a record would have been moved to the end.
    EXPECT_EQ(ledger.transactions(2).name.trimmed(), "Pay");
    EXPECT_EQ(ledger.transactionNames.raw(), namesBefore);
    EXPECT_EQ(ledger.dirty, 0);
    expectListMatchesLedger();
}

// No ledger is loaded here, so there is neither a name nor a transaction to begin with.
TEST_F(EntryTest, FirstNameOfAnEmptyListIsAskedAboutAndBecomesEntryOne) {
    inDialog(0, [](tk::Window w) {
        tk::testing::typeText(w, kNameBox, "Rent");
        tk::testing::typeText(w, kAmountBox, "700");
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kContinueButton);
    });
    ASSERT_EQ(ledger.transactionNameCount, 1);
    EXPECT_EQ(ledger.transactionNames(1), "Rent");
    ASSERT_EQ(rowCount(), 1);
    // The first expense starts from a balance of zero, so the balance is the amount with its sign
    // turned.
    EXPECT_EQ(trimBlanks(mainCell(1, 6)), "-700.00");
    // No payment was chosen and no category picked.
    EXPECT_EQ(ledger.transactions(1).payment, 0);
    EXPECT_EQ(mainCell(1, 4), "");
    EXPECT_EQ(ledger.transactions(1).splitCount, 0);
}

// The three ways out share one ledger without reloading: if one of them saved, the next pass would
// no longer find Pay as it was.
TEST_F(EntryTest, CancelEscapeAndTheCloseBoxChangeNothing) {
    loadLedger(kSmall);
    const std::vector<std::function<void(tk::Window)>> closers = {
        [](tk::Window w) { tk::testing::click(w, tk::IDCANCEL); },
        [](tk::Window w) { tk::testing::pressKey(w, kAmountBox, tk::VK_ESCAPE); },
        [](tk::Window w) { tk::testing::closeBox(w); },
    };
    for (const auto& close : closers) {
        inDialog(rowShowing("Pay"), [&](tk::Window w) {
            // Changed is a new name, so a save would also give itself away by its question, which
            // the check for no message boxes would catch.
            replaceText(w, kNameBox, "Changed");
            replaceText(w, kAmountBox, "1");
            close(w);
            EXPECT_FALSE(tk::isWindow(w));
        });
    }
    EXPECT_EQ(ledger.transactionCount, 4);
    EXPECT_EQ(ledger.transactions(2).name.trimmed(), "Pay");
    EXPECT_EQ(ledger.dirty, 0);
    EXPECT_THAT(tk::testing::messageBoxes(), IsEmpty());
}

// Enter walks through the boxes instead of pressing Continue; on the payment list, the last stop,
// it leaves the dialog open as well.
TEST_F(EntryTest, EnterMovesFromNameToAmountToPaidByAndNeverSaves) {
    loadLedger(kSmall);
    inDialog(0, [](tk::Window w) {
        tk::testing::typeText(w, kNameBox, "Z");
        tk::testing::pressKey(w, kNameBox, tk::VK_RETURN);
        EXPECT_EQ(tk::focusedControl(w), kAmountBox);
        tk::testing::pressKey(w, kAmountBox, tk::VK_RETURN);
        EXPECT_EQ(tk::focusedControl(w), kPaidBy);
        tk::testing::pressKey(w, kPaidBy, tk::VK_RETURN);
        EXPECT_TRUE(tk::isWindow(w));
    });
    EXPECT_EQ(ledger.transactionCount, 4);
}

TEST_F(EntryTest, NameBoxRefusesADoubleQuote) {
    inDialog(0, [](tk::Window w) {
        // The quotes are dropped one by one as they are typed and the rest of the text stays.
        tk::testing::typeText(w, kNameBox, "Say \"hi\"");
        EXPECT_EQ(tk::text(w, kNameBox), "Say hi");
        tk::setText(w, kNameBox, "\"Pasted\" in");  // as a paste changes the box
        EXPECT_EQ(tk::text(w, kNameBox), "Pasted in");
    });
}

// Three dialogs in a row work on the same record, each starting from what the one before saved:
// first unchanged, then with one amount changed and one split removed, then with the first split
// removed.
TEST_F(EntryTest, SplitWithoutCatalogEntryKeepsItsIdAndAmountUntilRemoved) {
    // Ids 9 and 0 name no category; 2 is Rent.
    loadLedger({{20240101, "Odd", 10.0f, ::Expense, 1, {{9, 4.0f}, {2, 6.0f}, {0, 1.5f}}}});
    inDialog(1, [](tk::Window w) {
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 3);
        // An id without a category is shown as its number in brackets, which is all the row can
        // tell about it.
        EXPECT_EQ(splitCell(w, 1, 1), "[9]");
        EXPECT_EQ(splitCell(w, 1, 2), "4.00");
        EXPECT_EQ(splitCell(w, 2, 1), "Rent");
        EXPECT_EQ(splitCell(w, 3, 1), "[0]");
        tk::testing::click(w, kContinueButton);
    });
    {
        // Saving must write back the hidden ids 9 and 0, which can't be found by looking up the
        // text shown in the catalog.
        const TransactionRecord& t = ledger.transactions(1);
        ASSERT_EQ(t.splitCount, 3);
        EXPECT_EQ(t.splitCat(1), 9);
        EXPECT_FLOAT_EQ(t.splitAmt(1), 4.0f);
        EXPECT_EQ(t.splitCat(2), 2);
        EXPECT_FLOAT_EQ(t.splitAmt(2), 6.0f);
        EXPECT_EQ(t.splitCat(3), 0);
        EXPECT_FLOAT_EQ(t.splitAmt(3), 1.5f);
    }
    // A new amount typed into the kept split is saved with its id; removing it drops it, and the row
    // that moves up into its place is matched by its name again.
    inDialog(1, [](tk::Window w) {
        tk::testing::listClick(w, kSplitList, 1, 2);
        for (int key : {int('7'), tk::VK_RETURN}) tk::testing::pressKey(w, kSplitList, key);
        // Row 3 is the split with id 0; the click selects the row that the button removes.
        tk::testing::listClick(w, kSplitList, 3, 1);
        tk::testing::click(w, kRemoveButton);
        tk::testing::click(w, kContinueButton);
    });
    const TransactionRecord& t = ledger.transactions(1);
    ASSERT_EQ(t.splitCount, 2);
    EXPECT_EQ(t.splitCat(1), 9);
    EXPECT_FLOAT_EQ(t.splitAmt(1), 7.0f);
    EXPECT_EQ(t.splitCat(2), 2);
    inDialog(1, [](tk::Window w) {
        tk::testing::listClick(w, kSplitList, 1, 1);
        tk::testing::click(w, kRemoveButton);
        // Rent moves from row 2 to row 1, where the unknown id 9 stood; the id 9 must not stick to
        // the row, so 2 is expected after saving.
        EXPECT_EQ(splitCell(w, 1, 1), "Rent");
        tk::testing::click(w, kContinueButton);
    });
    ASSERT_EQ(ledger.transactions(1).splitCount, 1);
    EXPECT_EQ(ledger.transactions(1).splitCat(1), 2);
    EXPECT_FLOAT_EQ(ledger.transactions(1).splitAmt(1), 6.0f);
}

TEST_F(EntryTest, ContinueWhileAResultIsShownGoesBackToTheFullList) {
    loadLedger(kSmall);
    // A search result as the search window leaves it: two rows, mapped over the first entries.
    const int fuel = 3, pay = 2;
    // The result shows records 2 and 3 in rows 1 and 2. The dialog gets a row, so row 2 has to be
    // led through this mapping to record 3.
    showSearchResult({pay, fuel});

    inDialog(2, [](tk::Window w) {
        EXPECT_EQ(trimBlanks(tk::text(w, kNameBox)), "Fuel stop");
        replaceText(w, kAmountBox, "44");
        tk::testing::click(w, kContinueButton);
    });
    // Saving ends the result view, because the record numbers it was built on are no longer right:
    // Fuel stop is now 4 and Savings 3.
    EXPECT_EQ(tk::title(mainWindow), "Pursely - Ver 1.11");
    EXPECT_EQ(tk::text(mainWindow, kExitButton), "Exit program");
    ASSERT_EQ(ledger.transactionCount, 4);
    EXPECT_EQ(ledger.transactions(4).name.trimmed(), "Fuel stop");
    EXPECT_FLOAT_EQ(ledger.transactions(4).amount, 44.0f);
    EXPECT_EQ(ledger.transactions(3).name.trimmed(), "Savings");
    expectListMatchesLedger();
}

// With few rows the list is 640 wide; with one row more than a page holds, it is 656.
TEST_F(EntryTest, ListWidthFollowsWhetherTheRowsFitOnePage) {
    loadLedger(kSmall);
    inDialog(0, [](tk::Window w) {
        tk::testing::typeText(w, kNameBox, "Pay");
        tk::testing::click(w, kContinueButton);
    });
    int x, y, width, height;
    tk::controlRect(mainWindow, kMainList, x, y, width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 503);

    std::vector<Tx> many;
    // Asked of the list itself, so the test still meets the border if the height of a row changes.
    const int perPage = tk::listRowsPerPage(mainWindow, kMainList);
    // Exactly one full page; the transaction added in the dialog is the row too many. The
    // remainder keeps the days between 1 and 28, so i = 28 falls on 1 January again.
    for (int i = 0; i < perPage; ++i) many.push_back({20240101 + i % 28, "Pay", 1.0f, ::Income});
    loadLedger(many);
    inDialog(0, [](tk::Window w) {
        tk::testing::typeText(w, kNameBox, "Pay");
        tk::testing::click(w, kContinueButton);
    });
    tk::controlRect(mainWindow, kMainList, x, y, width, height);
    EXPECT_EQ(width, 656);
}

TEST_F(EntryTest, SplitsTakeTheLastCatalogEntryOfTheirName) {
    struct Case {
        int lastId;
        int storedId;  // a split holds one byte: an id beyond it is kept as 0
    };
    // An id up to 255 fits the split's byte. 300 does not, and has to become 0, not 300 - 256 =
    // 44, which could be the id of another category.
    for (const Case& c : {Case{3, 3}, Case{300, 0}}) {
        SCOPED_TRACE(c.lastId);
        loadLedger({{20240101, "Pay", 1.0f, ::Income}});
        setCatalog(ledger.expenseCategories, ledger.expenseCount, {"Food", "Rent", "Food"});
        // Food stands at places 1 and 3 of the catalog; the id under test goes to the last one,
        // while the script picks the first in the list.
        ledger.expenseCategories(3).id = c.lastId;
        inDialog(0, [](tk::Window w) {
            tk::testing::typeText(w, kNameBox, "Pay");
            tk::testing::chooseComboItem(w, kCategoryList, 1);
            tk::testing::listClick(w, kSplitList, 1, 2);
            tk::testing::pressKey(w, kSplitList, '5');
            tk::testing::click(w, kContinueButton);
        });
        const TransactionRecord& t = ledger.transactions(2);
        ASSERT_EQ(t.splitCount, 1);
        EXPECT_EQ(t.splitCat(1), c.storedId);
        // The amount is kept even where the id became 0, unlike a split whose name is not in the
        // catalog of the chosen kind.
        EXPECT_FLOAT_EQ(t.splitAmt(1), 5.0f);
    }
}

// Where every control of the dialog stands, as on every other window; the combo boxes by their closed
// height.
TEST_F(EntryTest, ControlsStandWhereTheyBelong) {
    loadLedger(kSmall);
    inDialog(0, [](tk::Window w) {
        int cw = 0, ch = 0;
        tk::clientSize(w, cw, ch);
        EXPECT_EQ(std::vector<int>({cw, ch}), std::vector<int>({450, 375}));
        // The closed height of a combo box is measured, not fixed; the value taken from the
        // payment list is then expected of the category list too.
        int comboX = 0, comboY = 0, comboWidth = 0, closedHeight = 0;
        tk::controlRect(w, kPaidBy, comboX, comboY, comboWidth, closedHeight);
        layoutcheck::expectPlaced(w, {{kOptExpense, "Expense", 20, 22, 75, 15},
                                      {kOptIncome, "Income", 20, 42, 75, 15},
                                      {kOptToFund, "To fund", 120, 22, 75, 15},
                                      {kOptFromFund, "From fund", 120, 42, 75, 15},
                                      {kHelpButton, "?", 300, 20, 25, 25},
                                      {kDateLabel, "Date: ", 53, 83, 40, 20},
                                      {kDateBox, nullptr, 90, 80, 80, 20},
                                      {kCalendarButton, nullptr, 180, 80, 20, 20},
                                      {kNameBox, "", 90, 110, 240, 20},
                                      {kSuggestionBox, "", 90, 85, 240, 20},
                                      {kAmountBox, "", 90, 140, 75, 20},
                                      {kPaidBy, nullptr, 252, 140, 100, closedHeight},
                                      {173, "Add category: ", 290, 174, 100, 16},
                                      {kCategoryList, nullptr, 270, 190, 155, closedHeight},
                                      {kRemoveButton, "Remove", 270, 220, 70, 25},
                                      {kSplitList, nullptr, 10, 190, 240, 95},
                                      {kContinueButton, "Continue", 325, 280, 100, 30},
                                      {tk::IDCANCEL, "Cancel", 325, 315, 100, 30}});
        // The payment list was compared with its own height above, which holds for any value, so
        // the height gets its limits here.
        EXPECT_GT(closedHeight, 0);
        EXPECT_LT(closedHeight, 140);  // closed, the drop-down list is not counted
        // The two columns take 160 + 76 = 236 of the list's 240.
        layoutcheck::expectColumns(w, kSplitList,
                                   {{"Category", 160, tk::Align::Left}, {"Amount", 76, tk::Align::Center}});
    });
}
