// The category view, opened the ways a user opens it, and what it lists.
#include "tests/support/layout_check.h"
#include "tests/views/views_test_support.h"
#include "views/category_view.h"

using namespace viewtest;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class CategoryViewTest : public ViewTest {};

// Each entry brings one case: a split of zero, the same ids under an income, no splits, a fund
// transfer, an id outside the catalog, and a negative split. Where several splits are given they
// add up to the amount: 12.5 + 0 + 17.5 = 30, and 8 - 3 = 5.
const std::vector<Tx> kLedger = {
    {20240110, "Groceries", 30.0f, ::Expense, 1, {{1, 12.5f}, {2, 0.0f}, {4, 17.5f}}},
    {20240301, "Pay", 1000.0f, ::Income, 1, {{2, 600.0f}, {1, 400.0f}}},
    {20240205, "No splits", 5.0f, ::Expense},
    {20240210, "Put away", 80.0f, ::ToFund, 1, {{3, 80.0f}}},
    {20240212, "Unknown id", 9.0f, ::Expense, 1, {{9, 9.0f}}},
    {20240214, "Correction", 5.0f, ::Expense, 1, {{1, 8.0f}, {2, -3.0f}}},
};

}  // namespace

TEST_F(CategoryViewTest, ListsEachSplitFromTheCatalogOfItsKind) {
    loadLedger(kLedger);
    struct Case {
        const char* transaction;
        Rows rows;
    };
    const Case cases[] = {
        // Split order; a zero amount leaves its cell empty; 12.5 shows with two decimals.
        {"Groceries", {{"Food", "12.50"}, {"Rent", ""}, {"savings", "17.50"}}},
        // The same ids name income categories for an income.
        {"Pay", {{"Gifts", "600.00"}, {"Salary", "400.00"}}},
        {"No splits", {}},
        {"Put away", {{"Savings", "80.00"}}},
        {"Unknown id", {{"", "9.00"}}},
        // A negative split shows with its sign.
        {"Correction", {{"Food", "8.00"}, {"Rent", "-3.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transaction);
        // The row is looked up by name because the list's order is not the order of the ledger
        // above.
        tk::listSelectRow(mainWindow, kMainList, rowShowing(c.transaction));
        const bool opened = inWindow(
            kCategoryViewTitle, [] { give(kShowCatgsButton); },
            [&](tk::Window w) {
                EXPECT_EQ(rowsOf(w, kCategoryViewList), c.rows);
                int cw, ch;
                tk::clientSize(w, cw, ch);
                // The size is checked for each case, so it must not depend on the number of rows,
                // be it none or three.
                EXPECT_EQ(cw, 206);
                EXPECT_EQ(ch, 136);
            });
        // Checked after the window has gone: had it not opened, the row checks in the callback
        // would have been skipped.
        EXPECT_TRUE(opened);
    }
}

TEST_F(CategoryViewTest, OpensFromTheButtonTheMenuAndADoubleClickOnlyForASelectedRow) {
    loadLedger(kLedger);
    const int row = rowShowing("Pay");
    // The casts give the braced list a single element type, which the loop needs to deduce it, and
    // int is what give takes.
    for (int command : {int(kShowCatgsButton), int(kCmdShowCategories)}) {
        SCOPED_TRACE(command);
        // Row 0 means that no row is selected; the command must then open nothing, which inWindow
        // reports as false.
        tk::listSelectRow(mainWindow, kMainList, 0);
        EXPECT_FALSE(inWindow(
            kCategoryViewTitle, [&] { give(command); }, [](tk::Window) {}));
        tk::listSelectRow(mainWindow, kMainList, row);
        EXPECT_TRUE(inWindow(
            kCategoryViewTitle, [&] { give(command); },
            [](tk::Window w) { EXPECT_EQ(tk::listCellText(w, kCategoryViewList, 1, 1), "Gifts"); }));
    }
    // The selection still stands on Pay, which has two splits. Three rows show that the view
    // follows the row double-clicked.
    EXPECT_TRUE(inWindow(
        kCategoryViewTitle, [&] { tk::testing::listDoubleClick(mainWindow, kMainList, rowShowing("Groceries")); },
        [](tk::Window w) { EXPECT_EQ(tk::listRowCount(w, kCategoryViewList), 3); }));
}

TEST_F(CategoryViewTest, ADoubleClickInAResultsViewShowsTheTransactionOfThatRow) {
    loadLedger(kLedger);
    // A results view of two rows: row 1 shows transaction 2, row 2 transaction 1.
    const std::vector<int> records = {2, 1};
    // Builds the two rows by hand in the order of records: the callback gets row numbers from 1,
    // hence the r - 1. The balance cell stays empty.
    tk::listSetRows(mainWindow, kMainList, 2, [&](int r, std::vector<tk::Cell>& cells, long long&) {
        const TransactionRecord& t = ledger.transactions(records[static_cast<std::size_t>(r - 1)]);
        cells = {{dateText(t.date)}, {t.name.trimmed()}, {moneyText(t.amount)}, {""}, {kindText(t.kind)}, {""}};
    });
    // The map has to agree with the rows just listed. Row 2 then leads to transaction 1, whose
    // first split is Food; taking the row number for the transaction number would reach Pay and
    // show Gifts.
    ledger.rowToRecord(1) = 2;
    ledger.rowToRecord(2) = 1;
    EXPECT_TRUE(inWindow(
        kCategoryViewTitle, [] { tk::testing::listDoubleClick(mainWindow, kMainList, 2); },
        [](tk::Window w) { EXPECT_EQ(tk::listCellText(w, kCategoryViewList, 1, 1), "Food"); }));
}

TEST_F(CategoryViewTest, OpensOverTheMainWindowWithItsListAndColumns) {
    loadLedger(kLedger);
    tk::listSelectRow(mainWindow, kMainList, rowShowing("Pay"));
    EXPECT_TRUE(inWindow(
        kCategoryViewTitle, [] { give(kShowCatgsButton); },
        [](tk::Window w) {
            EXPECT_EQ(tk::title(w), "Categories");
            expectPlacedOverMainWindow(w, 100, 75);
            layoutcheck::expectPlaced(w, {{kCategoryViewList, nullptr, 2, 0, 206, 136}});
            // The columns take 142 + 60 = 202 of the list's 206 pixels.
            layoutcheck::expectColumns(w, kCategoryViewList,
                                       {{"Category", 142, tk::Align::Left}, {"Amount", 60, tk::Align::Center}});
        }));
}

TEST_F(CategoryViewTest, EnterEscapeAndTheCloseBoxCloseIt) {
    loadLedger(kLedger);
    tk::listSelectRow(mainWindow, kMainList, rowShowing("Pay"));
    // Three separate ways out, each tried on a freshly opened view. The two keys are sent to the
    // list, so the list must not keep them to itself.
    const std::function<void(tk::Window)> ways[] = {
        [](tk::Window w) { tk::testing::pressKey(w, kCategoryViewList, tk::VK_RETURN); },
        [](tk::Window w) { tk::testing::pressKey(w, kCategoryViewList, tk::VK_ESCAPE); },
        [](tk::Window w) { tk::testing::closeBox(w); },
    };
    for (const auto& close : ways) {
        // The handle is kept outside the callback so that it can be checked again once inWindow
        // has returned.
        tk::Window view = 0;
        EXPECT_TRUE(inWindow(
            kCategoryViewTitle, [] { give(kShowCatgsButton); },
            [&](tk::Window w) {
                view = w;
                close(w);
                EXPECT_FALSE(tk::isWindow(w));
            }));
        EXPECT_FALSE(tk::isWindow(view));
    }
    // Nothing in the ledger changed.
    EXPECT_EQ(ledger.dirty, 0);
}
