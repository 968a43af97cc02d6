// The funds view: its rows, the two orders with their totals, the fund balance, and closing.
#include "tests/support/layout_check.h"
#include "tests/views/views_test_support.h"
#include "views/funds_view.h"

using namespace viewtest;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Fixture for the funds view tests. Each test fills the shared ledger, opens the view through
// inFunds or inWindow, and makes its checks in a callback while the window is up. Opening the view
// also rewrites ledger.fundBalance, so tests can check the ledger as well as the rows.
class FundsViewTest : public ViewTest {
  protected:
    // Opens the view with the Show funds button and runs act in it once it is filled and ordered by date.
    void inFunds(const std::function<void(tk::Window)>& act) {
        // A false result from inWindow is recorded as a failure here, but the calling test still
        // runs on to its later checks.
        EXPECT_TRUE(inWindow(
            kFundsViewTitle, [] { give(kShowFundsButton); }, act));
    }
};

// The columns as the user reads them, padding blanks dropped.
Rows trimmedRows(tk::Window w) {
    // List rows and columns count from 1, so both loops start there and include their upper bound.
    // An empty list gives an empty Rows.
    Rows rows;
    for (int r = 1; r <= tk::listRowCount(w, kFundsList); ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= 5; ++c) row.push_back(trimBlanks(tk::listCellShown(w, kFundsList, r, c)));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// Income and expense entries must be left out, and the input is deliberately not in date order.
// The total runs from the oldest row up: 100.00 put away gives 100.00, then 30.00 taken out gives
// 70.00, which ends on the top row.
TEST_F(FundsViewTest, ByDateListsTheFundTransactionsNewestFirstWithTheRunningBalance) {
    loadLedger({
        {20240105, "Put away", 100.0f, ::ToFund, 1, {{3, 100.0f}}},
        {20240301, "Pay", 1000.0f, ::Income, 1, {{1, 1000.0f}}},
        {20240210, "Taken out", 30.0f, ::FromFund, 1, {{3, 30.0f}}},
        {20240220, "Food", 12.0f, ::Expense, 1, {{1, 12.0f}}},
    });
    // A wrong balance set beforehand shows that opening the view recomputes it from the
    // transactions: 999 must become 70.
    ledger.fundBalance = 999;
    inFunds([](tk::Window w) {
        EXPECT_EQ(trimmedRows(w), (Rows{{"02-10-2024", "Savings", "From fund", "30.00", "70.00"},
                                        {"01-05-2024", "Savings", "To fund", "100.00", "100.00"}}));
        EXPECT_FLOAT_EQ(ledger.fundBalance, 70.0f);
        int cw, ch;
        tk::clientSize(w, cw, ch);
        EXPECT_EQ(cw, 500);
        EXPECT_EQ(ch, 345);
    });
}

// A transfer split over several categories shows its first split's category.
TEST_F(FundsViewTest, ATransferShowsItsFirstSplitsCategory) {
    // The amount stays the whole 50.00, not the 20.00 of the first split; only the category name
    // comes from that split.
    loadLedger({{20240105, "Put away", 50.0f, ::ToFund, 1, {{1, 20.0f}, {3, 30.0f}}}});
    inFunds([](tk::Window w) {
        EXPECT_EQ(trimmedRows(w), (Rows{{"01-05-2024", "Food", "To fund", "50.00", "50.00"}}));
    });
}

TEST_F(FundsViewTest, OpensOverTheMainWindowWithItsListColumnsAndButtons) {
    inFunds([](tk::Window w) {
        EXPECT_EQ(tk::title(w), "Funds for Pursely");
        expectPlacedOverMainWindow(w, 100, 75);
        layoutcheck::expectPlaced(w, {{kFundsList, nullptr, 5, 5, 492, 275},
                                      {kByDateButton, "By Date", 100, 290, 90, 30},
                                      {kByCategoryButton, "By Catg", 200, 290, 90, 30},
                                      {tk::IDCANCEL, "Cancel", 330, 290, 90, 30}});
        // The column widths add up to 475, which fits inside the list's 492.
        layoutcheck::expectColumns(w, kFundsList,
                                   {{"Date", 80, tk::Align::Left},
                                    {"Category", 150, tk::Align::Center},
                                    {"ToFrom", 75, tk::Align::Center},
                                    {"Amount", 80, tk::Align::Center},
                                    {"Total", 90, tk::Align::Center}});
    });
}

TEST_F(FundsViewTest, ALedgerWithoutFundTransactionsShowsNothingAndZeroesTheBalance) {
    loadLedger({{20240220, "Food", 12.0f, ::Expense, 1, {{1, 12.0f}}}});
    // Starting from 55 proves that the zero is written even when there is no row to total.
    ledger.fundBalance = 55;
    inFunds([](tk::Window w) { EXPECT_EQ(tk::listRowCount(w, kFundsList), 0); });
    EXPECT_FLOAT_EQ(ledger.fundBalance, 0.0f);
}

// Totals restart for each category. Savings runs 100.00, then 60.00 after taking out 40.00, then
// 110.00 after adding 50.00. Names differing only in case are separate groups, and transfers
// without a category form their own group, which comes first.
TEST_F(FundsViewTest, ByCatgTotalsEachCategoryAndLeavesTheFundBalance) {
    loadLedger({
        {20240105, "A", 100.0f, ::ToFund, 1, {{3, 100.0f}}},
        {20240110, "B", 20.0f, ::ToFund},  // no split: no category
        {20240115, "C", 40.0f, ::FromFund, 1, {{3, 40.0f}}},
        {20240120, "D", 5.0f, ::ToFund, 1, {{4, 5.0f}}},  // "savings", a case twin of "Savings"
        {20240125, "E", 7.0f, ::FromFund},
        {20240130, "F", 50.0f, ::ToFund, 1, {{3, 50.0f}}},
        {20240204, "G", 3.0f, ::ToFund, 1, {{4, 3.0f}}},
    });
    inFunds([](tk::Window w) {
        // Over all categories: 100 + 20 - 40 + 5 - 7 + 50 + 3 = 131. The group totals 13, 110 and
        // 8 add up to the same figure.
        EXPECT_FLOAT_EQ(ledger.fundBalance, 131.0f);
        tk::testing::click(w, kByCategoryButton);
        // Rows of one category stand together, each group's top row holds its net amount; rows keep
        // their date order within a group.
        EXPECT_EQ(trimmedRows(w), (Rows{{"01-25-2024", "", "From fund", "7.00", "13.00"},
                                        {"01-10-2024", "", "To fund", "20.00", "20.00"},
                                        {"01-30-2024", "Savings", "To fund", "50.00", "110.00"},
                                        {"01-15-2024", "Savings", "From fund", "40.00", "60.00"},
                                        {"01-05-2024", "Savings", "To fund", "100.00", "100.00"},
                                        {"02-04-2024", "savings", "To fund", "3.00", "8.00"},
                                        {"01-20-2024", "savings", "To fund", "5.00", "5.00"}}));
        // Regrouping must not store the last group's total, here 8.00, as the fund balance.
        EXPECT_FLOAT_EQ(ledger.fundBalance, 131.0f);
        // And back by date.
        tk::testing::click(w, kByDateButton);
        // Going back must restore both the order and the overall running total, so the newest row
        // holds 131.00 again and the oldest its own 100.00.
        EXPECT_EQ(trimBlanks(tk::listCellShown(w, kFundsList, 1, 1)), "02-04-2024");
        EXPECT_EQ(trimBlanks(tk::listCellShown(w, kFundsList, 1, 5)), "131.00");
        EXPECT_EQ(trimBlanks(tk::listCellShown(w, kFundsList, 7, 5)), "100.00");
    });
}

TEST_F(FundsViewTest, CellsArePaddedInTheFundsWindow) {
    loadLedger(
        {{20240105, "A", 100.0f, ::ToFund, 1, {{3, 100.0f}}}, {20240110, "B", 2.5f, ::FromFund, 1, {{1, 2.5f}}}});
    // The raw cell text is padded again with tk::padText and compared with what is shown, so the
    // test holds no literal count of blanks.
    inFunds([](tk::Window w) {
        for (int r = 1; r <= 2; ++r) {
            SCOPED_TRACE(r);
            const std::string name = tk::listCellText(w, kFundsList, r, 2);
            EXPECT_EQ(tk::listCellShown(w, kFundsList, r, 2), tk::padText(w, 0, name, 128));
            EXPECT_EQ(tk::listCellShown(w, kFundsList, r, 4),
                      tk::padText(w, 0, tk::listCellText(w, kFundsList, r, 4), -70));
            EXPECT_EQ(tk::listCellShown(w, kFundsList, r, 5),
                      tk::padText(w, 0, tk::listCellText(w, kFundsList, r, 5), -80));
        }
        // Without this check the comparisons above would also pass if padding left the text
        // unchanged.
        EXPECT_NE(tk::listCellShown(w, kFundsList, 1, 2), "Food");  // blanks were added
        // The Total column is padded to a different width in category order: -65 in place of -80.
        tk::testing::click(w, kByCategoryButton);
        for (int r = 1; r <= 2; ++r)
            EXPECT_EQ(tk::listCellShown(w, kFundsList, r, 5),
                      tk::padText(w, 0, tk::listCellText(w, kFundsList, r, 5), -65));
    });
}

TEST_F(FundsViewTest, TheSampleFilesTopTotalIsTheFundBalanceTheEntryDialogUses) {
    // Starts from an empty ledger so that only the sample file's entries count.
    ledger = LedgerState{};
    const ReadReport report = readBudgetFile(ledger, PURSELY_SAMPLE_FILE);
    ASSERT_TRUE(report.opened);
    deriveNamesAndFund(ledger);
    fillMainList();
    // Taken before the view opens, since opening it recomputes the balance. Comparing as money
    // text checks the figure the user sees rather than exact float bits.
    const std::string derived = moneyText(ledger.fundBalance);
    inFunds([&](tk::Window w) {
        // At least two rows are required, so the top total is a real running sum and row 1 exists
        // before it is read.
        ASSERT_GT(tk::listRowCount(w, kFundsList), 1);
        EXPECT_EQ(trimBlanks(tk::listCellShown(w, kFundsList, 1, 5)), derived);
    });
    EXPECT_EQ(moneyText(ledger.fundBalance), derived);
}

TEST_F(FundsViewTest, OpensFromTheMenuAndClosesWithEnterEscapeCancelAndTheCloseBox) {
    loadLedger({{20240105, "A", 100.0f, ::ToFund, 1, {{3, 100.0f}}}});
    // The keys are sent to the list, so Enter and Escape must close the view while they go to that
    // control rather than to a button.
    const std::function<void(tk::Window)> ways[] = {
        [](tk::Window w) { tk::testing::pressKey(w, kFundsList, tk::VK_RETURN); },
        [](tk::Window w) { tk::testing::pressKey(w, kFundsList, tk::VK_ESCAPE); },
        [](tk::Window w) { tk::testing::click(w, tk::IDCANCEL); },
        [](tk::Window w) { tk::testing::closeBox(w); },
    };
    for (const auto& close : ways) {
        // Calls inWindow directly because inFunds opens the view with the button, and here the
        // menu command must do it.
        EXPECT_TRUE(inWindow(
            kFundsViewTitle, [] { give(kCmdShowFunds); },
            [&](tk::Window w) {
                // The same ledger is shown four times, so a count of one each time also shows that
                // rows do not pile up between openings.
                EXPECT_EQ(tk::listRowCount(w, kFundsList), 1);
                close(w);
                // The window must be gone as soon as the closing action returns, while the
                // callback is still running.
                EXPECT_FALSE(tk::isWindow(w));
            }));
    }
}
