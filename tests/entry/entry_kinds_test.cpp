// The kind options and their catalogs: loading, choosing, accepting a suggestion; the new row's pads.
#include "entry_test_support.h"

using namespace entrytest;
using ::testing::ElementsAre;

namespace {

// Checks how the entry dialog ties a transaction's kind to one of two category catalogs, and how a
// stored record fills the dialog and comes back from it. Each test loads a small ledger and opens
// the dialog through inDialog, which acts inside the dialog's own loop. It then looks at the
// controls there or, once Continue has been clicked, at the ledger or the main list. The catalog
// tests compare the whole category box, so a wrong order or a leftover entry fails as surely as a
// missing one.
std::vector<std::string> categories(tk::Window w) {
    std::vector<std::string> out;
    for (int i = 1; i <= tk::comboCount(w, kCategoryList); ++i) out.push_back(tk::comboItem(w, kCategoryList, i));
    return out;
}

// Must match the names and order loadLedger gives the ledger, because a split's category id is the
// 1-based place in its catalog: 3 is Fuel here, and 2 is Gifts among the incomes.
const std::vector<std::string> kExpenseCatalog = {"Food", "Rent", "Fuel", "Fun"};
const std::vector<std::string> kIncomeCatalog = {"Salary", "Gifts"};

TEST_F(EntryTest, AnEditedTransactionKeepsItsKindAndCatalog) {
    struct Case {
        int kind;
        int categoryId;
        const char* category;
        std::vector<std::string> catalog;
    };
    const Case cases[] = {
        {::Income, 2, "Gifts", kIncomeCatalog},
        {::ToFund, 3, "Fuel", kExpenseCatalog},
        {::FromFund, 4, "Fun", kExpenseCatalog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        loadLedger({{20240101, "Savings", 100.0f, ::ToFund, 1, {{3, 100.0f}}},
                    {20240110, "Moved", 25.0f, c.kind, 2, {{c.categoryId, 25.0f}}}});
        inDialog(rowShowing("Moved"), [&](tk::Window w) {
            // Relies on the four option ids running on from kOptExpense in the order of the kinds,
            // which count from 1.
            for (int k = 1; k <= 4; ++k) EXPECT_EQ(tk::isChecked(w, kOptExpense + k - 1), k == c.kind) << k;
            EXPECT_EQ(categories(w), c.catalog);
            ASSERT_EQ(tk::listRowCount(w, kSplitList), 1);
            // An id looked up in the wrong catalog would show here: income id 2 is Gifts, but 2
            // among the expenses is Rent.
            EXPECT_EQ(splitCell(w, 1, 1), c.category);
            tk::testing::click(w, kContinueButton);
        });
        ASSERT_EQ(ledger.transactionCount, 2);
        const TransactionRecord& t = ledger.transactions(2);
        EXPECT_EQ(t.name.trimmed(), "Moved");
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.splitCat(1), c.categoryId);  // found again in the same catalog
        EXPECT_FLOAT_EQ(t.splitAmt(1), 25.0f);
    }
}

TEST_F(EntryTest, OnlyIncomeTakesTheIncomeCatalog) {
    loadLedger({});
    inDialog(0, [](tk::Window w) {
        EXPECT_EQ(categories(w), kExpenseCatalog);
        tk::testing::click(w, kOptIncome);
        EXPECT_EQ(categories(w), kIncomeCatalog);
        tk::testing::click(w, kOptToFund);
        EXPECT_EQ(categories(w), kExpenseCatalog);
        // Back to Income first, since going straight from To fund to From fund would show the
        // expense catalog even if the click refilled nothing.
        tk::testing::click(w, kOptIncome);
        tk::testing::click(w, kOptFromFund);
        EXPECT_EQ(categories(w), kExpenseCatalog);
    });
}

TEST_F(EntryTest, AcceptingASuggestionRefillsTheCategoriesOfItsKind) {
    // The second split counts although its amount is 0, so the record has two and accepting it
    // copies no split rows.
    loadLedger({{20240101, "Wages", 900.0f, ::Income, 4, {{1, 900.0f}, {2, 0.0f}}}});
    inDialog(0, [](tk::Window w) {
        ASSERT_EQ(categories(w), kExpenseCatalog);
        tk::testing::typeText(w, kNameBox, "wag");
        tk::testing::pressKey(w, kNameBox, tk::VK_RETURN);
        EXPECT_EQ(tk::text(w, kNameBox), "Wages");
        EXPECT_TRUE(tk::isChecked(w, kOptIncome));
        EXPECT_EQ(categories(w), kIncomeCatalog);
        EXPECT_EQ(tk::listRowCount(w, kSplitList), 0);  // two splits: none copied
    });
}

TEST_F(EntryTest, AZeroSplitAndNoPaymentLoadEmpty) {
    loadLedger({{20240101, "Odd", 5.0f, ::Expense, 0, {{1, 0.0f}, {2, 5.0f}}}});
    inDialog(1, [](tk::Window w) {
        EXPECT_EQ(tk::comboSelected(w, kPaidBy), 0);
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 2);
        EXPECT_EQ(splitCell(w, 1, 1), "Food");
        // A zero amount shows as an empty cell, not as 0.00, yet the split keeps its row.
        EXPECT_EQ(splitCell(w, 1, 2), "");
        EXPECT_EQ(splitCell(w, 2, 2), "5.00");
    });
}

TEST_F(EntryTest, ANewRowPadsItsNameTo220AndItsAmountTo68) {
    loadLedger({{20240101, "Pay", 1000.0f, ::Income, 1, {{1, 1000.0f}}}});
    inDialog(0, [](tk::Window w) {
        replaceText(w, kDateBox, "3/5/24");
        tk::testing::typeText(w, kNameBox, "Hardware");
        tk::testing::typeText(w, kAmountBox, "7");
        tk::testing::queueMessageBoxAnswer(tk::IDYES);  // a new name
        tk::testing::click(w, kContinueButton);
    });
    const int row = rowShowing("Hardware");
    ASSERT_GT(row, 0);
    // Compared untrimmed, so the pad itself is under test.
    EXPECT_EQ(mainCell(row, 2), tk::padText(mainWindow, kMainList, "Hardware", 220));
    // The filled rows pad to 70; the new one to 68, which shows one blank fewer here.
    ASSERT_NE(tk::padText(mainWindow, kMainList, "7.00", -68), tk::padText(mainWindow, kMainList, "7.00", -70));
    EXPECT_EQ(mainCell(row, 3), tk::padText(mainWindow, kMainList, "7.00", -68));
}

}  // namespace
