// The entry dialog by keyboard alone: every key pressed where the focus is, no click anywhere.
#include "tests/entry/entry_test_support.h"

using namespace entrytest;

namespace {

// A category's id is its place in this list counted from 1: Clothes is 7, Fun 4 and Food 1, the
// ids read back at the end.
const std::vector<std::string> kEight = {"Food", "Rent", "Fuel", "Fun", "Phone", "Water", "Clothes", "Gifts"};

// Passing 0 as the control sends each key to whatever has the focus, so one wrong move misdirects
// the keys after it; hence the focus checks between the steps.
void keys(tk::Window w, std::initializer_list<int> vks) {
    for (int vk : vks) tk::testing::pressKey(w, 0, vk);
}

}  // namespace

TEST_F(EntryTest, AWholeTransactionWithThreeSplitsByKeyboardAloneIsSavedAndReadBack) {
    ledger = ledgerOf(kEight, {"Salary"}, {});
    deriveNamesAndFund(ledger);
    fillMainList();
    inDialog(0, [](tk::Window w) {
        ASSERT_EQ(tk::focusedControl(w), kNameBox);
        tk::testing::pressKey(w, 0, 'S', tk::FSHIFT);
        // The ledger has no transactions, so no name is suggested and this Enter moves on to the
        // amount.
        keys(w, {'H', 'O', 'P', tk::VK_RETURN});
        ASSERT_EQ(tk::focusedControl(w), kAmountBox);
        keys(w, {'6', '0', tk::VK_RETURN});
        ASSERT_EQ(tk::focusedControl(w), kPaidBy);
        keys(w, {tk::VK_DOWN, tk::VK_DOWN, tk::VK_TAB});  // Paid by: item 2
        ASSERT_EQ(tk::focusedControl(w), kCategoryList);

        // Arrows in the closed list only move the choice; Enter adds the one reached.
        keys(w, {tk::VK_DOWN, tk::VK_DOWN, tk::VK_DOWN, tk::VK_DOWN, tk::VK_DOWN, tk::VK_DOWN, tk::VK_DOWN});
        EXPECT_EQ(tk::listRowCount(w, kSplitList), 0);
        EXPECT_EQ(tk::comboSelected(w, kCategoryList), 7);
        keys(w, {tk::VK_RETURN});
        // The list keeps its choice after Enter, so three steps up from 7 reach 4, and three more
        // reach 1.
        keys(w, {tk::VK_UP, tk::VK_UP, tk::VK_UP, tk::VK_RETURN});
        keys(w, {tk::VK_UP, tk::VK_UP, tk::VK_UP, tk::VK_RETURN});
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 3);
        EXPECT_EQ(splitCell(w, 1, 1), "Clothes");
        EXPECT_EQ(splitCell(w, 2, 1), "Fun");
        EXPECT_EQ(splitCell(w, 3, 1), "Food");

        keys(w, {tk::VK_TAB, tk::VK_TAB});  // Remove, then the split list
        ASSERT_EQ(tk::focusedControl(w), kSplitList);
        // Down selects a row with its amount cell ready for digits. Enter commits but stays on the
        // row, so the next row needs its own Down.
        keys(w, {tk::VK_DOWN, '2', '5', tk::VK_RETURN});
        keys(w, {tk::VK_DOWN, '1', '2', tk::VK_OEM_PERIOD, '5', tk::VK_RETURN});
        keys(w, {tk::VK_DOWN, tk::VK_NUMPAD0 + 2, '3', tk::VK_BACK, tk::VK_DECIMAL, '5'});  // not committed
        EXPECT_EQ(splitCell(w, 1, 2), "   25.00   ");
        EXPECT_EQ(splitCell(w, 2, 2), "   12.50   ");
        EXPECT_EQ(splitCell(w, 3, 2), "2.5");
        keys(w, {tk::VK_RETURN});
        EXPECT_EQ(splitCell(w, 3, 2), "    2.50    ");

        keys(w, {tk::VK_TAB});
        ASSERT_EQ(tk::focusedControl(w), kContinueButton);
        // The answer has to be waiting before Enter is pressed, since the question comes up while
        // that key is handled.
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        keys(w, {tk::VK_RETURN});
        EXPECT_FALSE(tk::isWindow(w));
    });
    EXPECT_TRUE(tk::testing::problems().empty());

    // A fresh state shows what the file bytes carry, not what ledger still holds in memory.
    LedgerState back;
    const ReadReport report = readBudgetBuffer(back, budgetFileBytes(ledger));
    ASSERT_TRUE(report.opened);
    EXPECT_EQ(report.repairCount, 0u);
    ASSERT_EQ(back.transactionCount, 1);
    const TransactionRecord& t = back.transactions(1);
    EXPECT_EQ(t.name.trimmed(), "Shop");
    // 60, 25, 12.5 and 2.5 are exact as floats, so plain equality works here.
    EXPECT_EQ(t.amount, 60.0f);
    EXPECT_EQ(t.payment, 2);
    ASSERT_EQ(t.splitCount, 3);
    EXPECT_EQ(t.splitCat(1), 7);
    EXPECT_EQ(t.splitCat(2), 4);
    EXPECT_EQ(t.splitCat(3), 1);
    EXPECT_EQ(t.splitAmt(1), 25.0f);
    EXPECT_EQ(t.splitAmt(2), 12.5f);
    EXPECT_EQ(t.splitAmt(3), 2.5f);
}
