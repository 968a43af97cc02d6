// The entry dialog from the keyboard and at a glance: the type group, Tab, the split list's four rows
// and the name box's length.
#include "tests/entry/entry_test_support.h"

using namespace entrytest;

TEST_F(EntryTest, DownInTheTypeGroupMakesAnIncomeWithTheIncomeCatalog) {
    inDialog(0, [](tk::Window w) {
        tk::setFocus(w, kOptExpense);
        tk::testing::pressKey(w, 0, tk::VK_DOWN);
        EXPECT_TRUE(tk::isChecked(w, kOptIncome));
        EXPECT_FALSE(tk::isChecked(w, kOptExpense));
        EXPECT_EQ(tk::focusedControl(w), kOptIncome);
        ASSERT_EQ(tk::comboCount(w, kCategoryList), 2);
        EXPECT_EQ(tk::comboItem(w, kCategoryList, 1), "Salary");
        tk::testing::pressKey(w, 0, tk::VK_DOWN);  // To fund: the expense catalog again
        EXPECT_TRUE(tk::isChecked(w, kOptToFund));
        EXPECT_EQ(tk::comboCount(w, kCategoryList), 4);
        tk::testing::pressKey(w, 0, tk::VK_UP);
        tk::testing::typeText(w, kNameBox, "Pay");
        tk::testing::typeText(w, kAmountBox, "50");
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kContinueButton);
    });
    ASSERT_EQ(ledger.transactionCount, 1);
    EXPECT_EQ(ledger.transactions(1).kind, ::Income);
}

TEST_F(EntryTest, TabEntersTheTypeGroupAtTheCheckedOptionAndLeavesItWithTheNext) {
    inDialog(0, [](tk::Window w) {
        tk::testing::click(w, kOptFromFund);
        tk::setFocus(w, kCategoryList);
        // Remove, the split list, Continue, Cancel, then the group at its checked option, then "?".
        std::vector<int> seen;
        for (int i = 0; i < 7; ++i) {
            tk::testing::pressKey(w, 0, tk::VK_TAB);
            seen.push_back(tk::focusedControl(w));
        }
        EXPECT_EQ(seen, (std::vector<int>{kRemoveButton, kSplitList, kContinueButton, tk::IDCANCEL, kOptFromFund,
                                          kHelpButton, kDateBox}));
        tk::setFocus(w, kDateBox);
        tk::testing::pressKey(w, 0, tk::VK_TAB, tk::FSHIFT);
        tk::testing::pressKey(w, 0, tk::VK_TAB, tk::FSHIFT);
        EXPECT_EQ(tk::focusedControl(w), kOptFromFund);
        // From the name box Tab skips the hidden suggestion box.
        tk::setFocus(w, kNameBox);
        tk::testing::pressKey(w, 0, tk::VK_TAB);
        EXPECT_EQ(tk::focusedControl(w), kAmountBox);
    });
}

TEST_F(EntryTest, TheSplitListShowsFourRowsWithoutScrollBars) {
    inDialog(0, [](tk::Window w) {
        for (int item : {1, 2, 3, 4}) tk::testing::chooseComboItem(w, kCategoryList, item);
        for (int row = 1; row <= 4; ++row) {
            tk::testing::listClick(w, kSplitList, row, 2);
            for (int key : {int('1'), int('2'), int('3'), tk::VK_OEM_PERIOD, int('4'), int('5'), tk::VK_RETURN})
                tk::testing::pressKey(w, kSplitList, key);
        }
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 4);
        const tk::testing::ListLayout layout = tk::testing::listLayout(w, kSplitList);
        EXPECT_FALSE(layout.vertical);
        EXPECT_FALSE(layout.horizontal);
        // Rows and header follow the font: a row one pixel more than a line.
        EXPECT_EQ(layout.rowHeight, tk::lineHeight(w, kSplitList) + 1);
        EXPECT_LE(layout.headerHeight + 4 * layout.rowHeight, layout.clientHeight);
        EXPECT_GE(tk::listRowsPerPage(w, kSplitList), 4);
        for (int row = 1; row <= 4; ++row) {
            EXPECT_EQ(trimBlanks(tk::testing::listCellDrawn(w, kSplitList, row, 2)), "123.45") << row;
            int hitRow = 0, hitColumn = 0;
            tk::listHitTest(w, kSplitList, 230, layout.headerHeight + row * layout.rowHeight - 2, hitRow, hitColumn);
            EXPECT_EQ(hitRow, row);
            EXPECT_EQ(hitColumn, 2);
        }
    });
}

TEST_F(EntryTest, TheNameBoxHoldsFortyCharacters) {
    const std::string fifty(50, 'n');
    inDialog(0, [&](tk::Window w) {
        tk::testing::typeText(w, kNameBox, fifty);
        EXPECT_EQ(tk::text(w, kNameBox), std::string(40, 'n'));
        tk::setText(w, kNameBox, "x" + fifty);  // as a paste
        EXPECT_EQ(tk::text(w, kNameBox), "x" + std::string(39, 'n'));
        tk::testing::typeText(w, kAmountBox, "5");
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kContinueButton);
    });
    // The list, the name list and the record show the same name.
    const std::string shown = "x" + std::string(39, 'n');
    ASSERT_EQ(ledger.transactionCount, 1);
    EXPECT_EQ(ledger.transactions(1).name.trimmed(), shown);
    EXPECT_EQ(trimBlanks(mainCell(1, 2)), shown);
    EXPECT_EQ(ledger.transactionNames(1), shown);
}
