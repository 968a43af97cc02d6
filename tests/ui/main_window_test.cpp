// The main window as the user sees it after start-up: the list, its padded cells, the running
// balance, the menus and accelerators, and the start-up with its command line.
#include <functional>
#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

#include "print/printer.h"
#include "tests/support/layout_check.h"
#include "ui_test_support.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// An empty string counts as all blanks, so callers that need at least one blank compare the
// lengths first. Only the space character passes; a tab does not.
bool allBlanks(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// The file is written out of date order, with one date used twice, so the row order, the cells and
// the balances all depend on the sort. rowMap gives 1-based positions in the array: the row of
// 20240215 was written fifth and comes first.
TEST_F(UiTest, ListShowsNewestFirstWithPaddedCellsAndCarriedPositions) {
    const std::string file = writeBudget("small.bgt", {
                                                          {20231231, "Rent", 800, Expense, Check},
                                                          {20240102, "Pay", 1500, Income, 0},
                                                          {20240102, "Gift", 20, Income, NoPayment},
                                                          {20230601, "Beginning Balance", 1000, Income, Cash},
                                                          {20240215, "Savings", 100, ToFund, DebitCard},
                                                      });
    run(file, [&](tk::Window w) {
        EXPECT_EQ(tk::title(w), "Pursely - Ver 1.11");
        EXPECT_EQ(tk::text(w, kExitButton), "Exit program");
        EXPECT_EQ(tk::statusText(w, kStatusBar, 1), file);
        // ASSERT leaves the lambda, not the test function, so the cell checks below are skipped
        // when rows are missing but control still goes back to run.
        ASSERT_EQ(rowCount(), 5);
        // Same dates keep their array order (2 before 3).
        EXPECT_THAT(rowMap(), ElementsAre(5, 2, 3, 1, 4));
        struct Row {
            const char *date, *name, *amount, *paidBy, *type, *balance;
        };
        // Read the balances from the bottom up: 1000, less 800 is 200, plus 20 is 220, plus 1500
        // is 1720, less the 100 moved to a fund is 1620. Payment 0 and NoPayment both show an
        // empty "Paid by" cell.
        const Row expected[] = {
            {"02-15-2024", "Savings", "100.00", "Debit card", "To fund", "1620.00"},
            {"01-02-2024", "Pay", "1500.00", "", "Income", "1720.00"},
            {"01-02-2024", "Gift", "20.00", "", "Income", "220.00"},
            {"12-31-2023", "Rent", "800.00", "Check", "Expense", "200.00"},
            {"06-01-2023", "Beginning Balance", "1000.00", "Cash", "Income", "1000.00"},
        };
        // Padding is made of whole blanks, so a padded name can miss 220 pixels by up to the width
        // of one blank.
        const int blank = tk::textWidth(w, kMainList, " ");
        // Amounts and balances are padded in the 9-point face of the default font.
        tk::FontSpec nine;
        nine.face = "Arial";
        nine.points = 9;
        // The padded width may miss its target by half a blank in this font, plus one pixel for
        // rounding. The text is measured with the font itself because the list control draws in
        // another size.
        const double nineSlack = tk::textWidth(nine, " ") / 2.0 + 1;
        for (int r = 1; r <= 5; ++r) {
            const Row& e = expected[r - 1];
            SCOPED_TRACE(r);
            EXPECT_EQ(mainCell(r, 1), e.date);
            EXPECT_EQ(rawCell(r, 2), e.name);
            EXPECT_EQ(rawCell(r, 3), e.amount);
            EXPECT_EQ(mainCell(r, 4), e.paidBy);
            EXPECT_EQ(mainCell(r, 5), e.type);
            EXPECT_EQ(rawCell(r, 6), e.balance);
            // Names are followed by blanks up to 220 pixels; amounts and balances are preceded by blanks.
            const std::string name = mainCell(r, 2);
            // A longer cell proves that some padding is there, which allBlanks alone would not, as
            // it accepts an empty rest.
            ASSERT_GT(name.size(), std::string(e.name).size());
            EXPECT_EQ(name.substr(0, std::string(e.name).size()), e.name);
            EXPECT_TRUE(allBlanks(name.substr(std::string(e.name).size())));
            EXPECT_NEAR(tk::textWidth(w, kMainList, name), 220, blank);
            for (int column : {3, 6}) {
                const std::string shown = mainCell(r, column), raw = rawCell(r, column);
                // The lengths are unsigned. If the shown text were shorter than the raw one, the
                // subtraction below would wrap round and substr would throw.
                ASSERT_GT(shown.size(), raw.size());
                EXPECT_EQ(shown.substr(shown.size() - raw.size()), raw);
                EXPECT_TRUE(allBlanks(shown.substr(0, shown.size() - raw.size())));
                EXPECT_NEAR(tk::textWidth(nine, shown), column == 3 ? 70 : 75, nineSlack) << column;
            }
        }
    });
}

// Newest first with equal dates in array order, whether the array is in date order already or not.
TEST_F(UiTest, ListIsNewestFirstWhateverTheArrayOrder) {
    const std::vector<std::vector<int>> arrays = {
        {20240101, 20240101, 20240102, 20240105, 20240105, 20240105, 20240201},  // in date order, with ties
        {20240101, 20240101, 20240101},                                          // one date
        {20240301, 20240201, 20240201, 20240101},                                // the reverse
        {20240201, 20240101, 20240301, 20240101, 20240201, 20240102},            // neither
        {20240101},
    };
    run("", [&](tk::Window) {
        // The cases share one window, so each fill must also replace the rows of the case before.
        // rowMap is compared whole, and a row left over from a longer array would fail it.
        for (const std::vector<int>& dates : arrays) {
            SCOPED_TRACE(::testing::PrintToString(dates));
            std::vector<Tx> txs;
            for (int d : dates) txs.push_back({d, "Shop", 1, Expense});
            const LedgerState s = ledgerOf(txs);
            // Only the transactions and their count are taken over; the rest of the global ledger
            // stays as start-up left it.
            ledger.transactions = s.transactions;
            ledger.transactionCount = s.transactionCount;
            fillMainList();
            std::vector<int> expected(dates.size());
            for (std::size_t i = 0; i < dates.size(); ++i) expected[i] = static_cast<int>(i + 1);
            // The stable sort with a strict comparison keeps equal dates in array order. For the
            // fourth array the result is 3, 1, 5, 6, 2, 4: the two rows of 20240201 stay as 1
            // before 5, and those of 20240101 as 2 before 4.
            std::stable_sort(expected.begin(), expected.end(),
                             [&](int a, int b) { return dates[a - 1] > dates[b - 1]; });
            EXPECT_EQ(rowMap(), expected);
        }
    });
}

TEST_F(UiTest, LongNameGetsNoBlanks) {
    const std::string longName(40, 'W');
    run(writeBudget("long.bgt", {{20240101, longName, 1, Expense}}), [&](tk::Window w) {
        // A precondition of the test: if the name were narrower than the column's 220 pixels, it
        // would rightly get blanks and the next check would mean nothing.
        ASSERT_GT(tk::textWidth(w, kMainList, longName), 220);
        EXPECT_EQ(mainCell(1, 2), longName);
        // With a width of 0 the text itself is dropped, not just its padding.
        EXPECT_EQ(padCell("abc", 0, w, kMainList), "");
    });
}

// Rows and expected balances run in the same order, newest first, as the list shows them. The
// dates are left 0 here and are given out in the loop that runs the cases.
struct BalanceCase {
    const char* what;
    std::vector<Tx> rowsNewestFirst;
    std::vector<std::string> balances;
};

// The balance adds each row's amount as displayed; the numbers kept for the rows must be those texts' values.
TEST(ShownMoneyValue, IsTheValueOfTheShownText) {
    // The fixed values cover negative zero, half cents on both sides of a rounding step, amounts
    // that round to nothing, very large numbers and NaN.
    std::vector<double> values = {0,    -0.0,   0.005,  0.015, 0.125,  2.675,     1234.565, -12.345,
                                  1e-9, 0.0049, 99.995, 1e15,  9.2e13, 123456789, 1e300,    std::nan("")};
    // A fixed seed gives the same sequence on each run, so a failing value can be found again.
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i) {
        // The mask clears the sign bit and two exponent bits. The exponent field then reaches at
        // most 159, so the float is never infinite or NaN: it is either below 2^-95, or from 2 up
        // to just under 2^33.
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()) & 0x4FFFFFFFu);
        values.push_back(f);
        // Whole cents from -10000.00 to 9999.99, the usual shape of an amount, which the random
        // bit patterns above would seldom hit.
        values.push_back(static_cast<float>(static_cast<int>(random() % 2000000) - 1000000) / 100.0f);
    }
    for (double v : values) {
        const double expected = numberFromText(moneyText(v));
        const double got = shownMoneyValue(v);
        // The bits are compared because == would take -0.0 for 0 and would never find a NaN equal
        // to itself. ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << v;
        // Narrowing can change the value, so the expected number comes from the text of f, not
        // from that of v.
        const auto f = static_cast<float>(v);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(shownAmountValue(f)),
                  std::bit_cast<std::uint64_t>(numberFromText(moneyText(f))))
            << f;
    }
}

TEST_F(UiTest, RunningBalanceCases) {
    // The newest row named "beginning balance" or "new balance" is the anchor; without one it is
    // the oldest row. The anchor's balance is its own signed amount, newer rows add theirs
    // upwards, and older rows stay empty. In the first case 500 less 30 is 470, plus 100 is 570.
    // In the last, 1.005f is shown as 1.00, so two rows give 2.00, while the unrounded sum would
    // show 2.01.
    const BalanceCase cases[] = {
        {"anchor named beginning balance",
         {{0, "Pay", 100, Income}, {0, "Food", 30, Expense}, {0, "Beginning Balance", 500, Income}},
         {"570.00", "470.00", "500.00"}},
        {"no anchor: the oldest row",
         {{0, "Pay", 100, Income}, {0, "Food", 30, Expense}, {0, "Rent", 500, Income}},
         {"570.00", "470.00", "500.00"}},
        {"an expense anchor starts negative",
         {{0, "Pay", 10, Income}, {0, "new balance", 50, Expense}},
         {"-40.00", "-50.00"}},
        {"the newer of two anchors; older rows empty",
         {{0, "A", 10, Income},
          {0, "beginning balance", 100, Income},
          {0, "B", 5, Expense},
          {0, "Beginning balance", 1000, Income}},
         {"110.00", "100.00", "", ""}},
        {"case and end blanks do not matter",
         {{0, "X", 10, Income}, {0, "  NEW Balance ", 5, Income}, {0, "Y", 7, Income}},
         {"15.00", "5.00", ""}},
        {"inner differences do",
         {{0, "X", 10, Income}, {0, "newbalance", 5, Income}, {0, "Y", 7, Income}},
         {"22.00", "12.00", "7.00"}},
        {"one row", {{0, "Lunch", 12.5f, Expense}}, {"-12.50"}},
        {"to fund lowers, from fund raises",
         {{0, "Out", 20, FromFund}, {0, "In", 20, ToFund}, {0, "Beginning balance", 100, Income}},
         {"100.00", "80.00", "100.00"}},
        {"amounts count as displayed", {{0, "A", 1.005f, Income}, {0, "B", 1.005f, Income}}, {"2.00", "1.00"}},
    };
    run("", [&](tk::Window) {
        for (const BalanceCase& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<Tx> txs = c.rowsNewestFirst;
            // Oldest first in the array, so the sort has work to do.
            std::reverse(txs.begin(), txs.end());
            // The oldest row gets 20240101 and each later one the next day. With equal dates the
            // list would keep array order and show the rows upside down against the expected
            // balances.
            for (std::size_t i = 0; i < txs.size(); ++i) txs[i].date = 20240101 + static_cast<int>(i);
            const LedgerState s = ledgerOf(txs);
            ledger.transactions = s.transactions;
            ledger.transactionCount = s.transactionCount;
            fillMainList();
            EXPECT_THAT(balances(), ElementsAreArray(c.balances));
        }

        // A later anchor (the entry dialog renames a row) rewrites only its own row and the newer ones.
        const LedgerState s =
            ledgerOf({{20240101, "Rent", 100, Income}, {20240102, "Food", 5, Expense}, {20240103, "Pay", 10, Income}});
        ledger.transactions = s.transactions;
        ledger.transactionCount = s.transactionCount;
        fillMainList();
        EXPECT_THAT(balances(), ElementsAre("105.00", "95.00", "100.00"));
        // Only the list cell is renamed; the ledger still says "Food". The balance is therefore
        // worked out from the name in the list, and the recomputation is called directly, without
        // filling the list again.
        tk::listSetCell(mainWindow, kMainList, 2, 2, "New balance", kNamePad);
        computeRunningBalance();
        // Row 2 is now the anchor and starts at -5, and the 10 above it gives 5. The older row 3
        // keeps its "100.00", unlike after a fresh fill, where rows below an anchor are empty.
        EXPECT_THAT(balances(), ElementsAre("5.00", "-5.00", "100.00"));
    });
}

TEST_F(UiTest, MenusAndAccelerators) {
    using E = tk::MenuEntry;
    // Menu headings and separators carry command 0, and a separator also has an empty caption.
    // Order counts, since the entries are compared by index.
    const std::vector<E> expected = {
        {"File",
         0,
         {{"New", 901, {}},
          {"Open", 902, {}},
          {"Save", 903, {}},
          {"SaveAs", 904, {}},
          {"", 0, {}},
          {"Print", 905, {}},
          {"Settings", 906, {}},
          {"Truncate", 907, {}},
          {"Exit\tALT+F4", 908, {}},
          {"", 0, {}}}},
        {"TransX", 0, {{"Add TransX", 921, {}}, {"Edit TransX", 922, {}}, {"Del TransX", kCmdDeleteTransaction, {}}}},
        {"Tasks",
         0,
         {{"Show TrxCatgs", 931, {}},
          {"Show Funds", 932, {}},
          {"", 0, {}},
          {"Search", 933, {}},
          {"Filters", 934, {}},
          {"Analysis", 935, {}},
          {"Yearly summary", 936, {}}}},
        {"Help", 0, {{"Help\tF1", 951, {}}, {"About", 952, {}}}},
    };
    run("", [&](tk::Window w) {
        const std::vector<E> bar = tk::menuEntries(tk::windowMenu(w));
        ASSERT_EQ(bar.size(), expected.size());
        for (std::size_t i = 0; i < bar.size(); ++i) {
            EXPECT_EQ(bar[i].caption, expected[i].caption);
            // The sizes must match before the loop below indexes both lists with the same j.
            ASSERT_EQ(bar[i].children.size(), expected[i].children.size()) << bar[i].caption;
            for (std::size_t j = 0; j < bar[i].children.size(); ++j) {
                EXPECT_EQ(bar[i].children[j].caption, expected[i].children[j].caption);
                EXPECT_EQ(bar[i].children[j].command, expected[i].children[j].command);
            }
        }
        // F10 opens File from the list, drawn with its separator after "Exit"; Escape closes it.
        tk::testing::pressKey(w, kMainList, tk::VK_F10);
        const tk::testing::OpenMenu open = tk::testing::openMenu(w);
        EXPECT_EQ(open.caption, "File");
        ASSERT_EQ(open.shown.size(), 10u);
        EXPECT_EQ(open.shown[8], "Exit\tALT+F4");
        EXPECT_EQ(open.shown[9], "");
        tk::testing::pressKey(w, 0, tk::VK_ESCAPE);
        // Two Escapes are sent from the open menu. The checks after them make sure that no menu is
        // left open and that neither key closed the main window.
        tk::testing::pressKey(w, 0, tk::VK_ESCAPE);
        EXPECT_EQ(tk::testing::openMenu(w).caption, "");
        EXPECT_TRUE(tk::isWindow(w));
        // Every menu item, the Enter accelerator and every control have a number of their own, so no
        // command is taken for another ("Del TransX" once shared one).
        std::vector<int> numbers = {kCmdEnter,     kMainList,        kStatusBar,       kAddButton,      kEditButton,
                                    kDeleteButton, kShowCatgsButton, kShowFundsButton, kAnalysisButton, kExitButton};
        // A lambda that calls itself needs a name with a declared type, so it is held in a
        // std::function and captured by reference.
        std::function<void(const std::vector<tk::MenuEntry>&)> collect = [&](const std::vector<tk::MenuEntry>& es) {
            for (const tk::MenuEntry& e : es) {
                // Headings and separators share 0, which would otherwise be reported as a number
                // used twice.
                if (e.command != 0) numbers.push_back(e.command);
                collect(e.children);
            }
        };
        collect(tk::menuEntries(tk::windowMenu(w)));
        // The count guards the check for duplicates: an item the walk missed could not be found as
        // a clash. The menus give 8 + 3 + 6 + 2 = 19.
        EXPECT_EQ(numbers.size(), 10u + 19u);  // 19 menu items
        std::vector<int> sorted = numbers;
        std::sort(sorted.begin(), sorted.end());
        // adjacent_find compares neighbours only, so it finds equal numbers just because the copy
        // is sorted.
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a number is used twice";
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), kCmdDeleteTransaction), numbers.end());

        // Enter becomes command 299, which presses Search in an open search window.
        std::vector<int> searchCommands;
        // A plain dialog with the caption "Search" takes the place of the real search window and
        // records the commands it gets. It shows that Enter goes by the handle in searchWindow,
        // not by the caption.
        const tk::Window search = tk::createDialog(w, "Search", tk::kDefaultPosition, tk::kDefaultPosition, 250, 120,
                                                   tk::WS_SYSMENU | tk::DS_MODALFRAME);
        tk::showModeless(search, [&](tk::Window, const tk::Message& m) {
            if (m.message == tk::WM_COMMAND) searchCommands.push_back(m.id);
            return 0;
        });
        tk::testing::pressKey(w, kMainList, tk::VK_RETURN);
        EXPECT_THAT(searchCommands, ::testing::IsEmpty());  // not ours until it is the search window
        searchWindow = search;
        tk::testing::pressKey(w, kMainList, tk::VK_RETURN);
        EXPECT_THAT(searchCommands, ElementsAre(296));
        // searchWindow deliberately keeps the handle of the closed dialog, so the next Enter tests
        // what a stale handle does.
        tk::endDialog(search);
        tk::testing::pressKey(w, kMainList, tk::VK_RETURN);  // gone: nothing happens
        EXPECT_THAT(searchCommands, ElementsAre(296));
        searchWindow = 0;
    });
}

// F1 alone gives the Help command; with a modifier held it is not the accelerator.
TEST_F(UiTest, F1GivesTheHelpCommand) {
    // The window is built by hand instead of through run, so that the handler below receives the
    // commands and can record them.
    const tk::Window w = buildMainWindow();
    buildMenus();
    std::vector<int> commands;
    tk::showModeless(w, [&](tk::Window, const tk::Message& m) {
        if (m.message == tk::WM_COMMAND) commands.push_back(m.id);
        return 0;
    });
    // The shifted key comes first. ElementsAre wants exactly one command, so an extra one from
    // this press would fail the test.
    tk::testing::pressKey(w, kMainList, tk::VK_F1, tk::FSHIFT);
    tk::testing::pressKey(w, kMainList, tk::VK_F1);
    EXPECT_THAT(commands, ElementsAre(kCmdHelp));
    tk::endDialog(w);
}

TEST_F(UiTest, WindowLayout) {
    run("", [&](tk::Window w) {
        int cw = 0, ch = 0;
        tk::clientSize(w, cw, ch);
        EXPECT_EQ(cw, 800);
        EXPECT_EQ(ch, 578);
        // Fixed size: dragging the frame changes nothing.
        int ow = 0, oh = 0;
        tk::outerSize(w, ow, oh);
        // The attempt is made from the outer size, frame included; reading the client size again
        // shows whether any of it took effect.
        tk::testing::resizeWindow(w, ow + 100, oh + 60);
        tk::clientSize(w, cw, ch);
        EXPECT_EQ(cw, 800);
        EXPECT_EQ(ch, 578);
        layoutcheck::expectPlaced(w, {{kMainList, nullptr, 20, 20, 640, 503},
                                      {kAddButton, "Add transX", 695, 30, 90, 40},
                                      {kEditButton, "Edit transX", 695, 80, 90, 40},
                                      {kDeleteButton, "Delete transX", 695, 130, 90, 40},
                                      {kShowCatgsButton, "Show catgs", 695, 330, 90, 40},
                                      {kShowFundsButton, "Show funds", 695, 380, 90, 40},
                                      {kAnalysisButton, "Analysis ", 695, 430, 90, 40},
                                      {kExitButton, "Exit program", 695, 480, 90, 40}});
        ASSERT_EQ(tk::listColumnCount(w, kMainList), 6);
        const char* captions[] = {"Date", "Transaction", "Amount", "Paid by", "Type", "Balance"};
        for (int c = 1; c <= 6; ++c) EXPECT_EQ(tk::listColumnCaption(w, kMainList, c), captions[c - 1]) << c;
        // The dialog font, set before the window was built, is the list's font.
        tk::FontSpec arial10;
        arial10.face = "Arial";
        arial10.points = 10;
        const std::string sample = "Beginning Balance 12-31-2024 Credit card";
        // The font is compared by the width of a sample text with letters, digits and signs: a
        // different face or size would almost surely give another width.
        EXPECT_EQ(tk::textWidth(w, kMainList, sample), tk::textWidth(arial10, sample));
        EXPECT_EQ(tk::textWidth(w, kAddButton, sample), tk::textWidth(arial10, sample));

        // Column widths, read back by where each column ends on a row.
        LedgerState one = ledgerOf({{20240101, "Pay", 1, Income}});
        ledger.transactions = one.transactions;
        ledger.transactionCount = 1;
        fillMainList();
        int rowY = -1;
        // Goes down the list at x = 5, past the header, until the hit test reports row 1. Two
        // pixels are added to get clear of the row's upper edge.
        for (int y = 0; y < 80 && rowY < 0; ++y) {
            int row = 0, column = 0;
            tk::listHitTest(w, kMainList, 5, y, row, column);
            if (row == 1) rowY = y + 2;
        }
        ASSERT_GE(rowY, 0);
        int columnEnd = 0;
        const int widths[] = {80, 240, 80, 75, 70, 90};
        for (int c = 1; c <= 6; ++c) {
            columnEnd += widths[c - 1];
            int row = 0, column = 0;
            // Each column owns the pixels from its start up to, but not including, its end. The
            // first is 80 wide, so pixel 79 is in column 1 and pixel 80 in column 2. The widths
            // add up to 635 of the list's 640 pixels, and a hit at 635 gives column 0, meaning
            // none.
            tk::listHitTest(w, kMainList, columnEnd - 1, rowY, row, column);
            EXPECT_EQ(column, c) << "last pixel of column " << c;
            tk::listHitTest(w, kMainList, columnEnd, rowY, row, column);
            EXPECT_EQ(column, c == 6 ? 0 : c + 1) << "first pixel after column " << c;
        }
        // Alignment, from where a one-letter cell is drawn: Date at its left edge, the others centred.
        for (int c = 1; c <= 6; ++c) tk::listSetCell(w, kMainList, 1, c, "X");
        // rowY is already two pixels into the row, so the height is cut by two to keep the band
        // from reaching the next row.
        const int bandHeight = tk::lineHeight(w, kMainList) - 2;
        // The list sits at 20, 20 in the window, so adding these turns list positions into window
        // positions. An x in the band is then the same as an x in the list.
        const std::vector<std::uint32_t> band = tk::testing::pixelBlock(w, 20, 20 + rowY, 640, bandHeight);
        int columnStart = 0;
        for (int c = 1; c <= 6; ++c) {
            const int width = widths[c - 1];
            int first = -1, last = -1;
            // Two pixels are left out at each side so that a line drawn at a column's edge is not
            // taken for text.
            for (int x = columnStart + 2; x < columnStart + width - 2; ++x)
                for (int y = 0; y < bandHeight; ++y) {
                    const std::uint32_t rgb = band[static_cast<std::size_t>(y * 640 + x)];
                    // A pixel counts as text when the mean of its red, green and blue is below
                    // 100. The block is stored line by line, 640 pixels to a line.
                    if (((rgb >> 16 & 0xff) + (rgb >> 8 & 0xff) + (rgb & 0xff)) / 3 < 100) {
                        if (first < 0) first = x;
                        last = x;
                    }
                }
            ASSERT_GE(first, 0) << "column " << c << " draws its text";
            // The middle of the letter's dark pixels, measured from the column's own left edge. In
            // the 240-pixel column it must lie within 5 of 120.
            const int middle = (first + last) / 2 - columnStart;
            if (c == 1)
                EXPECT_LT(middle, 15) << "column 1 is left-aligned";
            else
                EXPECT_NEAR(middle, width / 2, 5) << "column " << c << " is centred";
            columnStart += width;
        }

        // More rows than a page: the list makes room for its scroll bar, so Balance stays in view.
        auto listWidth = [&] {
            int x = 0, y = 0, width = 0, height = 0;
            tk::controlRect(w, kMainList, x, y, width, height);
            return width;
        };
        const int page = tk::listRowsPerPage(w, kMainList);
        ASSERT_GT(page, 5);
        std::vector<Tx> many;
        // The loop includes i == page, which makes one row more than fits.
        for (int i = 0; i <= page; ++i) many.push_back({20240101 + i, "Row", 1, Income});
        LedgerState s = ledgerOf(many);
        ledger.transactions = s.transactions;
        ledger.transactionCount = s.transactionCount;
        fillMainList();
        // The list grows from 640 to 656, so the 16 pixels for the scroll bar are not taken from
        // the columns.
        EXPECT_EQ(listWidth(), 656);
        // Lowering the count alone is enough to drop the last row from the list; exactly one full
        // page needs no scroll bar.
        ledger.transactionCount = page;
        fillMainList();
        EXPECT_EQ(listWidth(), 640);
        // And after a delete that leaves a page or less.
        ledger.transactionCount = page + 1;
        fillMainList();
        ASSERT_EQ(listWidth(), 656);
        tk::listSelectRow(w, kMainList, 1);
        // The answer has to be queued before the click, because the delete asks its question while
        // the click is being handled.
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kDeleteButton);
        EXPECT_EQ(rowCount(), page);
        EXPECT_EQ(listWidth(), 640);
    });
}

// One start of the program: the command line it gets, and the path, row count and message box
// expected from it.
struct StartCase {
    const char* what;
    std::string tail;  // $ stands for the scratch folder
    std::string budgetPath;
    int rows;
    bool told = false;  // an "Open File" box says why the file was not read
};

std::string expand(std::string s, const std::string& dir) {
    // The search starts again from the beginning after each replacement, so the folder's own name
    // must not contain "$", or the loop would not end.
    for (std::size_t p; (p = s.find('$')) != std::string::npos;) s.replace(p, 1, dir);
    return s;
}

TEST_F(UiTest, StartUpWithTheCommandLine) {
    writeBudget("my budget.bgt", {{20240101, "Pay", 10, Income}, {20240102, "Food", 4, Expense}});
    const StartCase cases[] = {
        {"quoted path with blanks", "\"$/my budget.bgt\"", "$/my budget.bgt", 2},
        {"only the first argument counts", "\"$/my budget.bgt\" $/other.bgt", "$/my budget.bgt", 2},
        {"an empty pair of quotes is skipped", "\"\" \"$/my budget.bgt\"", "$/my budget.bgt", 2},
        {"a missing file loads nothing", "$/missing.bgt", "$/missing.bgt", 0},
        {"a folder is told and loads nothing", "$", "", 0, true},
        {"no argument", "", "", 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run the program several times in one process, so the global ledger is emptied
        // first; otherwise the rows and path of one case could pass for those of the next.
        ledger = LedgerState{};
        tk::testing::reset();
        tk::testing::enableScripting();
        // The box comes up during start-up, before the lambda runs, so its answer must already be
        // waiting.
        if (c.told) tk::testing::queueMessageBoxAnswer(tk::IDOK);
        run(expand(c.tail, dir), [&](tk::Window w) {
            ASSERT_EQ(tk::testing::messageBoxes().size(), c.told ? 1u : 0u);
            if (c.told) {
                EXPECT_EQ(tk::testing::messageBoxes()[0].caption, "Open File");
            }
            // A missing file still becomes the current budget path, with no rows and no box, while
            // a folder leaves the path empty.
            EXPECT_EQ(ledger.budgetPath, expand(c.budgetPath, dir));
            EXPECT_EQ(tk::statusText(w, kStatusBar, 1), expand(c.budgetPath, dir));
            EXPECT_EQ(rowCount(), c.rows);
            EXPECT_EQ(ledger.transactionCount, c.rows);
            EXPECT_EQ(ledger.dataFolder, dir + "/");
            EXPECT_EQ(ledger.templatePath, dir + "/Pursely.ini");
            EXPECT_EQ(ledger.helpPath, dir + "/Pursely.ahp");
            EXPECT_EQ(ledger.paymentNames.size(), 6);
            if (c.rows == 2) {
                EXPECT_EQ(ledger.transactionNameCount, 2);
            }
        });
    }
}

TEST_F(UiTest, RelativeArgumentIsTakenFromTheCurrentFolder) {
    writeBudget("rel.bgt", {{20240101, "Pay", 10, Income}});
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    // The current folder belongs to the whole process, so it is saved above and put back at the
    // end for the tests that follow.
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    run("rel.bgt", [&](tk::Window) {
        EXPECT_EQ(ledger.budgetPath, dir + "/rel.bgt");
        EXPECT_EQ(rowCount(), 1);
    });
    ASSERT_EQ(::chdir(old), 0);
}

TEST_F(UiTest, MissingDataFolderIsCreatedWithItsParents) {
    const std::string program = dir + "/a/b/pursely";
    // The window is closed as soon as it opens, which lets runProgram return. The callback must be
    // registered before the call.
    tk::testing::onWindowOpen(kMainTitle, [](tk::Window w) { tk::endDialog(w); });
    runProgram("", program);
    EXPECT_EQ(ledger.dataFolder, dir + "/a/b/");
    EXPECT_TRUE(isExistingFolder(dir + "/a/b"));
}

// The program's arguments come back as they were given, blanks and all.
TEST(StartUpRules, ArgumentsWithBlanksAreQuotedInTheTail) {
    // The program's own name is left out, and only arguments with blanks get quotes. A tab counts
    // as a blank here. Reading the tail back with commandLineArgument must give the same
    // arguments.
    const std::string tail = tk::commandLineTailOf({"pursely", "/x y/a b.bgt", "plain", "tab\there"});
    EXPECT_EQ(tail, "\"/x y/a b.bgt\" plain \"tab\there\"");
    EXPECT_EQ(commandLineArgument(tail, 1), "/x y/a b.bgt");
    EXPECT_EQ(commandLineArgument(tail, 2), "plain");
    EXPECT_EQ(tk::commandLineTailOf({"pursely"}), "");
}

TEST(StartUpRules, CommandLineArguments) {
    struct Case {
        std::string tail;
        int n;
        std::string expected;
    };
    // Arguments are numbered from 1, and a number past the last gives an empty string. An empty
    // pair of quotes takes no number, and a quote that is never closed runs to the end of the
    // line.
    const Case cases[] = {
        {"", 1, ""},
        {"a.bgt", 1, "a.bgt"},
        {"  a.bgt   b.bgt ", 2, "b.bgt"},
        {"a.bgt", 2, ""},
        {"\"/x y/a b.bgt\" c", 1, "/x y/a b.bgt"},
        {"\"/x y/a b.bgt\" c", 2, "c"},
        {"\"\" a", 1, "a"},
        {"\"/open ended", 1, "/open ended"},
    };
    for (const Case& c : cases) EXPECT_EQ(commandLineArgument(c.tail, c.n), c.expected) << c.tail << " #" << c.n;
}

TEST(StartUpRules, DataFolder) {
    EXPECT_EQ(specialFolderPath(CSIDL_PROGRAM_FILES), "/opt");
    EXPECT_EQ(specialFolderPath(CSIDL_COMMON_APPDATA), "/var/opt");
    EXPECT_EQ(specialFolderPath(5), "");
    struct Case {
        std::string exeFolder, expected;
    };
    // The install folder is matched without regard to case, and the result has the fixed spelling,
    // not the one passed in. A folder below it, or anywhere else, is returned unchanged and so
    // holds its own data.
    const Case cases[] = {
        {"/opt/Tamsoria/Pursely/", "/var/opt/Tamsoria/Pursely/"},
        {"/OPT/tamsoria/PURSELY/", "/var/opt/Tamsoria/Pursely/"},
        {"/opt/Tamsoria/Pursely/bin/", "/opt/Tamsoria/Pursely/bin/"},
        {"/home/me/build/bin/", "/home/me/build/bin/"},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseDataFolder(c.exeFolder, "/opt", "/var/opt"), c.expected) << c.exeFolder;
    // Only the whole install folder counts, not a folder of the same name elsewhere.
    EXPECT_EQ(chooseDataFolder("/home/me/Tamsoria/Pursely/", "/opt", "/var/opt"), "/home/me/Tamsoria/Pursely/");
    EXPECT_EQ(folderOf("/opt/Tamsoria/Pursely/pursely"), "/opt/Tamsoria/Pursely/");
}

TEST(Program, WithoutADisplaySaysHowToRunIt) {
    // The display variables are removed for the child only. popen reads just standard output, so
    // standard error is sent there too and the message is caught on either. The single quotes keep
    // a program path with blanks in one piece.
    FILE* out = ::popen("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" PURSELY_EXE "' 2>&1", "r");
    ASSERT_NE(out, nullptr);
    std::string said;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) said.append(buffer, n);
    const int status = ::pclose(out);
    // pclose returns a wait status, and WEXITSTATUS has a meaning only when WIFEXITED is true.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_THAT(said, ::testing::HasSubstr("xvfb-run"));
}

TEST_F(UiTest, PrinterErrorsAreShownInTheToolkitsMessageBox) {
    showPrinterErrorsInMessageBoxes();
    tk::testing::queueMessageBoxAnswer(tk::IDOK);
    reportPrinterError(1);
    // The report function is global. It is taken out before the checks, as a failing ASSERT would
    // leave the test early and keep it in place for later ones.
    setPrinterErrorReport({});
    ASSERT_EQ(tk::testing::messageBoxes().size(), 1u);
    EXPECT_EQ(tk::testing::messageBoxes()[0].text, "Document printing error");
    EXPECT_EQ(tk::testing::messageBoxes()[0].caption, "Printer Error");
    EXPECT_EQ(tk::testing::messageBoxes()[0].style, tk::MB_ICONERROR | tk::MB_OK);
}

TEST_F(UiTest, ExistingFilesAndFolders) {
    // Names with "?" or "*", or ending in ":", are refused even though this system lets them exist.
    for (const char* name : {"f.bgt", "f?.bgt", "*.bgt", "f.bgt:"}) writeFile(path(name), "x");
    struct Case {
        std::string path;
        bool file, folder;
    };
    // A file is not a folder nor a folder a file, and an empty path is neither. The name ending in
    // ":" was written too, and is refused although it exists.
    const Case cases[] = {
        {path("f.bgt"), true, false},        {dir, false, true},
        {path("none"), false, false},        {"", false, false},
        {path("f?.bgt"), false, false},      {path("*.bgt"), false, false},
        {path("f.bgt") + ":", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isExistingFile(c.path), c.file) << c.path;
        EXPECT_EQ(isExistingFolder(c.path), c.folder) << c.path;
    }
}

}  // namespace
