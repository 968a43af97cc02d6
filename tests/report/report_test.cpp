// The reports' figures: a small ledger counted by hand, random ledgers against plain sums, the text
// forms within 100 columns, and the command line's report command.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "base/ansi.h"
#include "base/pieces.h"
#include "ledger/csv.h"
#include "ledger/running_balance.h"
#include "report/report.h"
#include "report/report_text.h"
#include "report/request.h"
#include "tests/support/files.h"
#include "tests/support/ledger_builders.h"
#include "tests/support/run_command.h"

namespace {

// Food (goal 300, essential), Rent (1000, essential, fixed, automatic), Fun (50); Salary (2000).
LedgerState smallLedger() {
    LedgerState s = ledgerOf({"Food", "Rent", "Fun"}, {"Salary"},
                             {
                                 {20241220, "Savings", 50, ToFund, 1, {{3, 50}}},  // before the span: the fund only
                                 {20250105, "Groceries", 120.40f, Expense, 1, {{1, 100.40f}}},  // 20.00 unsplit
                                 {20250101, "Rent", 1000, Expense, 2, {{2, 1000}}},
                                 {20250115, "Salary", 2100, Income, 6, {{1, 2100}}},
                                 {20250120, "Savings", 200, ToFund, 6, {{3, 200}}},  // saving, not spending
                                 {20250210, "Concert", 80, FromFund, 1, {{3, 80}}},  // spending paid from the fund
                                 {20250212, "Market", 45.55f, Expense, 1, {{1, 45.55f}}},
                                 {20250301, "Later", 999, Expense, 1, {{1, 999}}},  // after the span
                             });
    const int goals[] = {300, 1000, 50};
    for (int p = 1; p <= 3; ++p) s.expenseCategories(p).goal = goals[p - 1];
    s.expenseCategories(1).essential = 1;
    s.expenseCategories(2).essential = s.expenseCategories(2).fixed = s.expenseCategories(2).automatic = 1;
    s.incomeCategories(1).goal = 2000;
    return s;
}

TEST(Report, BudgetOfTwoMonthsCountedByHand) {
    const LedgerState s = smallLedger();
    const BudgetReport r = budgetReport(s, {2025 * 12, 2});
    EXPECT_FALSE(r.tooLarge);
    EXPECT_EQ(budgetCsv(r),
              "Category,Goal,Spent,Left,Share\r\n"
              "Food,600.00,145.95,454.05,24.33\r\n"
              "Rent,2000.00,1000.00,1000.00,50.00\r\n"
              "Fun,100.00,80.00,20.00,80.00\r\n"
              "(unsplit),,20.00,,\r\n"
              "Essential categories,2600.00,1145.95,1454.05,44.08\r\n"
              "Fixed categories,2000.00,1000.00,1000.00,50.00\r\n"
              "Automatic categories,2000.00,1000.00,1000.00,50.00\r\n"
              "Total expenses,2700.00,1245.95,1454.05,46.15\r\n"
              "Salary,4000.00,2100.00,1900.00,52.50\r\n"
              "Total income,4000.00,2100.00,1900.00,52.50\r\n"
              "Fund in,,200.00,,\r\n"
              "Fund out,,80.00,,\r\n"
              "Fund balance,,170.00,,\r\n");
    EXPECT_EQ(r.monthIncome, (std::vector<std::int64_t>{210000, 0}));
    EXPECT_EQ(r.monthExpenses, (std::vector<std::int64_t>{112040, 12555}));

    // February alone: Fun spent 80 of its 50 and is marked; the text keeps within 100 columns.
    const BudgetReport feb = budgetReport(s, {2025 * 12 + 1, 1});
    const std::vector<std::string> lines = budgetLines(feb);
    std::string text;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 100u) << l;
        text += l + "\n";
    }
    EXPECT_NE(text.find("Budget report: February 2025\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Fun                     50.00   80.00   -30.00  160.00%  over\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Food                   300.00   45.55   254.45   15.18%\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Balance at the end  170.00"), std::string::npos) << text;
}

TEST(Report, YearlySummaryCountedByHand) {
    const SummaryReport r = summaryReport(smallLedger(), 2025);
    const std::string csv = summaryCsv(r);
    auto row = [](const char* name, const char* jan, const char* feb, const char* mar, const char* rest,
                  const char* total) {
        std::string out = std::string(name) + "," + jan + "," + feb + "," + mar;
        for (int m = 4; m <= 12; ++m) out += std::string(",") + rest;
        return out + "," + total + "\r\n";
    };
    std::string expected =
        "Category,2025-01,2025-02,2025-03,2025-04,2025-05,2025-06,2025-07,2025-08,2025-09,2025-10,"
        "2025-11,2025-12,Total\r\n";
    expected += row("Food", "100.40", "45.55", "999.00", "0.00", "1144.95");
    expected += row("Rent", "1000.00", "0.00", "0.00", "0.00", "1000.00");
    expected += row("Fun", "0.00", "80.00", "0.00", "0.00", "80.00");
    expected += row("(unsplit)", "20.00", "0.00", "0.00", "0.00", "20.00");
    expected += row("Salary", "2100.00", "0.00", "0.00", "0.00", "2100.00");
    expected += row("Income", "2100.00", "0.00", "0.00", "0.00", "2100.00");
    expected += row("Expenses", "1120.40", "125.55", "999.00", "0.00", "2244.95");
    expected += row("Net", "979.60", "-125.55", "-999.00", "0.00", "-144.95");
    expected += row("To fund", "200.00", "0.00", "0.00", "0.00", "200.00");
    expected += row("From fund", "0.00", "80.00", "0.00", "0.00", "80.00");
    expected += row("Fund balance", "250.00", "170.00", "170.00", "170.00", "170.00");
    EXPECT_EQ(csv, expected);
    for (const std::string& l : summaryLines(r)) EXPECT_LE(l.size(), 100u) << l;
}

// Over random ledgers: the spent column adds up to the span's spending (Expense and From fund amounts as
// shown), income likewise, and the register's balances are the running balance over the list's order.
TEST(Report, RandomLedgersAddUp) {
    std::mt19937 random(25);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Tx> txs;
        const int n = 1 + static_cast<int>(random() % 80);
        for (int i = 0; i < n; ++i) {
            Tx t{20240101 + static_cast<int>(random() % 3) * 10000 + static_cast<int>(random() % 12) * 100 +
                     static_cast<int>(random() % 28),
                 random() % 15 == 0 ? "Beginning balance" : "Item", static_cast<float>(random() % 500000) / 100.0f,
                 1 + static_cast<int>(random() % 4)};
            const int splits = static_cast<int>(random() % 5);
            for (int j = 0; j < splits; ++j)
                t.splits.push_back({static_cast<int>(random() % 5),  // 0 and 4 have no category
                                    static_cast<float>(random() % 100000) / 100.0f});
            txs.push_back(t);
        }
        LedgerState s = ledgerOf({"A", "B", "C"}, {"X", "Y", "Z"}, txs);
        const MonthSpan span{2025 * 12 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 14)};
        std::int64_t spending = 0, income = 0;
        for (const Tx& t : txs) {
            const int m = monthIndex(t.date);
            if (m < span.first || m >= span.first + span.months) continue;
            const auto cents = static_cast<std::int64_t>(std::llround(numberFromText(moneyText(t.amount)) * 100));
            if (t.kind == Expense || t.kind == FromFund) spending += cents;
            if (t.kind == Income) income += cents;
        }
        const BudgetReport r = budgetReport(s, span);
        std::int64_t spent = r.expenseUnsplit.amount, received = r.incomeUnsplit.amount;
        for (const BudgetLine& l : r.expenses) spent += l.amount;
        for (const BudgetLine& l : r.incomes) received += l.amount;
        EXPECT_EQ(spent, spending);
        EXPECT_EQ(r.totalExpenses.amount, spending);
        EXPECT_EQ(received, income);
        std::int64_t months = 0;
        for (std::int64_t m : r.monthExpenses) months += m;
        EXPECT_EQ(months, spending);

        const RegisterReport reg = registerReport(s);
        const RunningBalance window = runningBalance(s, newestFirstOrder(s));
        ASSERT_FALSE(reg.balance.balances.empty());
        EXPECT_EQ(reg.balance.anchor, window.anchor);
        EXPECT_EQ(moneyText(reg.balance.balances.front()), moneyText(window.balances.front()));
        // The balance of the newest row, by hand: the anchor's row and every newer one.
        double balance = 0;
        for (int row = window.anchor; row >= 1; --row) {
            const TransactionRecord& t = s.transactions(reg.order[static_cast<std::size_t>(row - 1)]);
            const double shown = numberFromText(moneyText(t.amount));
            balance += (t.kind == Expense || t.kind == ToFund) ? -shown : shown;
        }
        EXPECT_EQ(moneyText(reg.balance.balances.front()), moneyText(balance));
    }
}

TEST(Report, RegisterTextAndCsv) {
    LedgerState s = smallLedger();
    s.transactions(3).name.set("Beginning balance");  // the rent of 01-01, the anchor
    const RegisterReport all = registerReport(s);
    const std::string text = registerText(s, all);
    std::istringstream lines(text);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) {
        EXPECT_LE(l.size(), 100u) << l;
        got.push_back(l);
    }
    ASSERT_EQ(got.size(), 3u + 8u);
    // From the anchor -1000.00: -120.40, +2100.00, -200.00, +80.00, -45.55, -999.00.
    EXPECT_EQ(got[3], "03-01-2025 Later               999.00  Cash         Expense     -184.95");
    EXPECT_EQ(got[9], "01-01-2025 Beginning balance  1000.00  Check        Expense    -1000.00");
    EXPECT_EQ(got[10], "12-20-2024 Savings              50.00  Cash         To fund");
    // A span: the rows of February, the balances still those of the whole register.
    const RegisterReport feb = registerReport(s, 20250201, 20250228);
    EXPECT_EQ(registerCsv(s, feb),
              "Date,Transaction,Amount,Paid by,Type,Balance\r\n"
              "2025-02-12,Market,45.55,Cash,Expense,814.05\r\n"
              "2025-02-10,Concert,80.00,Cash,From fund,859.60\r\n");
}

// The register writes amounts and balances from whole cents; the texts must be moneyText's, halves,
// signs, zeros and what is past the cents included.
// Names that need quotes, the formula guard or UTF-8, and a date that is no calendar date.
TEST(Report, RegisterCsvFields) {
    const LedgerState s = ledgerOf({}, {},
                                   {{20250103, "=SUM(A1)", 1, Income},
                                    {20250102, "Smith, \"J\"", 2, Income},
                                    {20250101, "Caf\xE9", 3, Income},
                                    {20251300, "Odd", 4, Income},
                                    {2020102, "Short", 5, Income}});
    const RegisterReport r = registerReport(s);
    EXPECT_EQ(registerCsv(s, r),
              "Date,Transaction,Amount,Paid by,Type,Balance\r\n"
              "20251300,Odd,4.00,Cash,Income,15.00\r\n"
              "2025-01-03,'=SUM(A1),1.00,Cash,Income,11.00\r\n"
              "2025-01-02,\"Smith, \"\"J\"\"\",2.00,Cash,Income,10.00\r\n"
              "2025-01-01,Caf\xC3\xA9,3.00,Cash,Income,8.00\r\n"
              "2020102,Short,5.00,Cash,Income,5.00\r\n");
}

TEST(Report, RegisterMoneyTextsAreMoneyTexts) {
    std::vector<double> values = {0,       -0.0,   0.005, -0.004, 0.015,  2.675, 1234.565,
                                  -12.345, 99.995, 1e13,  2e14,   9.5e15, 1e30,  std::nan("")};
    std::mt19937 random(5);
    for (int i = 0; i < 3000; ++i) {
        values.push_back(static_cast<float>(static_cast<int>(random() % 2000000) - 1000000) / 100.0f);
        values.push_back(static_cast<double>(static_cast<long long>(random() % 200000000) - 100000000) / 100.0 +
                         (random() % 2 ? 0.005 : 0.0));
    }
    for (double v : values) {
        LedgerState s = ledgerOf({}, {}, {{20250101, "A", static_cast<float>(v), Income}});
        const RegisterReport r = registerReport(s);
        const std::string line = registerLine(s, r, registerLayout(s, r), 0);
        const std::string amount = moneyText(static_cast<float>(v));
        ASSERT_NE(line.find(" " + amount + "  "), std::string::npos) << v << ": " << line;
        const std::string balance = moneyText(r.balance.balances[0]);
        ASSERT_EQ(line.substr(line.size() - balance.size()), balance) << v << ": " << line;
        ASSERT_EQ(registerCsv(s, r), "Date,Transaction,Amount,Paid by,Type,Balance\r\n2025-01-01,A," + amount +
                                         ",Cash,Income," + balance + "\r\n");
    }
}

TEST(Report, CommandLine) {
    ScratchFolder scratch("pursely-report");
    LedgerState s = smallLedger();
    const std::string file = scratch.write("small.bgt", budgetFileBytes(s));
    const std::string cli = std::string(PURSELY_CLI) + " report ";
    const CommandResult budget = runCommand(cli + "budget " + file + " --from 2025-01 --to 2025-02 --format csv");
    EXPECT_EQ(budget.status, 0);
    EXPECT_EQ(budget.output, budgetCsv(budgetReport(s, {2025 * 12, 2})));
    const CommandResult summary = runCommand(cli + "summary " + file + " --year 2025");
    EXPECT_EQ(summary.status, 0);
    EXPECT_NE(summary.output.find("Yearly summary 2025\n"), std::string::npos) << summary.output;
    const CommandResult reg = runCommand(cli + "register " + file + " --from 2025-02 --to 2025-02 --format csv");
    EXPECT_EQ(reg.status, 0);
    EXPECT_EQ(std::count(reg.output.begin(), reg.output.end(), '\n'), 3) << reg.output;
    // Mistakes are told and end with 2.
    for (const char* wrong : {"budget FILE --month 2025-13", "budget FILE --month 2025-01 --year 2025", "summary FILE",
                              "register FILE --year 2025", "budget FILE --format pdf", "ledger FILE",
                              "budget FILE --from 2025-03 --to 2025-01", "summary FILE --year 2025 --to 2025-02",
                              "register FILE --from 2025-02-32", "budget FILE --month"}) {
        std::string args = wrong;
        args.replace(args.find("FILE"), 4, file);
        const CommandResult r = runCommand(cli + args + " 2>&1");
        EXPECT_EQ(r.status, 2) << wrong;
        EXPECT_NE(r.output.find("pursely-cli: "), std::string::npos) << r.output;
    }
    EXPECT_EQ(runCommand(cli + "budget " + scratch.path() + "/missing.bgt 2>/dev/null").status, 2);
    // An amount past what cents can add up is refused rather than added wrongly.
    s.transactions(2).amount = 3e30f;
    const std::string huge = scratch.write("huge.bgt", budgetFileBytes(s));
    const CommandResult r = runCommand(cli + "budget " + huge + " --month 2025-01 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("too large"), std::string::npos) << r.output;
}

}  // namespace

// A register long enough to be made in many chunks on helper threads: the same lines, in order, as made one
// by one; and the writing stops at the first piece the sink refuses.
TEST(Report, LongRegisterInOrder) {
    std::mt19937 random(7);
    std::vector<Tx> txs;
    for (int i = 0; i < 60000; ++i)
        txs.push_back(
            {20200101 + i / 3000 * 10000 + (i / 250 % 12) * 100 + i % 28,
             i % 97 == 0 ? "Caf\xE9 \x80\x81 " + std::string(static_cast<std::size_t>(i % 40), 'x') + std::to_string(i)
                         : "Item " + std::to_string(i),
             static_cast<float>(random() % 500000) / 100.0f, 1 + static_cast<int>(random() % 4),
             1 + static_cast<int>(random() % 5)});
    const LedgerState s = ledgerOf({"A"}, {"X"}, txs);
    const RegisterReport r = registerReport(s, 20200000, 20399999);
    ASSERT_GT(r.endRow - r.firstRow, 50000u);
    const RegisterLayout layout = registerLayout(s, r);
    std::string expected = "Register, newest first, with the running balance\n\n" + layout.header + "\n";
    for (std::size_t row = r.firstRow; row < r.endRow; ++row)
        expected += utf8FromAnsi(registerLine(s, r, layout, row)) + "\n";
    EXPECT_TRUE(registerText(s, r) == expected);

    int pieces = 0;
    EXPECT_FALSE(writeRegister(s, r, false, [&](std::string_view) { return ++pieces < 3; }));
    EXPECT_EQ(pieces, 3);
}

// Ledgers in date order, with days that run across where the cores' pieces meet, and one with a step back
// in date exactly there: newest first, each day in array order, as a stable sort gives it.
TEST(Report, RegisterOrderAcrossPieces) {
    const std::size_t n = 200000;
    const std::size_t pieces = std::min<std::size_t>(static_cast<std::size_t>(usableCores()), n / (1 << 16));
    if (pieces < 2) GTEST_SKIP() << "one core: the order is found in one piece";
    for (const bool stepBack : {false, true}) {
        SCOPED_TRACE(stepBack ? "a step back" : "in order");
        std::vector<Tx> txs;
        for (std::size_t i = 0; i < n; ++i) {
            const int day = static_cast<int>(i / 1000) - (stepBack && i >= n / pieces ? 20 : 0);
            txs.push_back({20000101 + day / 12 * 10000 + day % 12 * 100 + 1, "Item", 1.0f, Expense});
        }
        const LedgerState s = ledgerOf({"A"}, {"X"}, txs);
        std::vector<std::int32_t> expected(n);
        for (std::size_t i = 0; i < n; ++i) expected[i] = static_cast<std::int32_t>(i + 1);
        std::stable_sort(expected.begin(), expected.end(), [&](std::int32_t a, std::int32_t b) {
            return s.transactions(a).date > s.transactions(b).date;
        });
        EXPECT_TRUE(newestFirstOrder(s) == expected);
    }
}

// The name column holds the name without its blanks at either end, however they fall in its 40 bytes.
TEST(Report, RegisterNamesTrimmed) {
    const std::vector<std::string> names = {"",
                                            "   ",
                                            "  lead",
                                            "trail  ",
                                            std::string(40, 'x'),
                                            std::string(39, ' ') + "z",
                                            "a" + std::string(38, ' ') + "b",
                                            " mid dle ",
                                            std::string(8, ' ') + "w" + std::string(8, ' ')};
    std::vector<Tx> txs;
    for (const std::string& n : names) txs.push_back({20250101, n, 1.0f, Income});
    const LedgerState s = ledgerOf({}, {}, txs);
    const RegisterReport r = registerReport(s);
    const RegisterLayout layout = registerLayout(s, r);
    const auto width = static_cast<std::size_t>(layout.nameWidth);
    for (std::size_t row = r.firstRow; row < r.endRow; ++row) {
        std::string name(s.transactions(r.order[row]).name.trimmedView().substr(0, width));
        name.resize(width, ' ');
        EXPECT_EQ(registerLine(s, r, layout, row).substr(11, width), name) << "row " << row;
    }
}

// The usual rows are made straight from their records and the others one field at a time: both give the
// lines registerLine makes, and in CSV the fields as the export writes them, for every kind of row
// (names at either end of their bytes, cut, past ASCII or needing quotes; dates that are no calendar
// date or too short; amounts past whole cents or below zero; unknown kinds and payments; rows below the
// anchor), with a name column wider than the names' bytes, narrower, and cut by wide money columns.
TEST(Report, RegisterRowsOfEveryKindMadeAlike) {
    const std::vector<std::string> longNames = {"",
                                                "  lead",
                                                "trail  ",
                                                std::string(40, 'x'),
                                                std::string(39, ' ') + "z",
                                                "a" + std::string(38, ' ') + "b",
                                                "Caf\xE9 cr\xE8me",
                                                "=SUM(A1)",
                                                "Smith, \"J\"",
                                                "-minus"};
    const std::vector<std::string> shortNames = {"Rent", " Gas", "Shop 12", "B", "Bookshop", "+1"};
    const std::vector<int> dates = {20250101, 20251300, 2020102, 99991231, 10000100, 20250230};
    const std::vector<float> amounts = {0, 0.005f, 12.345f, -7.5f, 1234567.875f, 1e13f, 0.015f};
    struct Case {
        const char* what;
        const std::vector<std::string>* names;
        float huge;  // an amount on one row that widens the money columns, 0 for none
    };
    for (const Case& c : {Case{"long names", &longNames, 0}, Case{"short names", &shortNames, 0},
                          Case{"names cut", &longNames, 3e30f}}) {
        SCOPED_TRACE(c.what);
        std::vector<Tx> txs;
        for (int i = 0; i < 300; ++i)
            txs.push_back({dates[static_cast<std::size_t>(i) % dates.size()],
                           (*c.names)[static_cast<std::size_t>(i) % c.names->size()],
                           amounts[static_cast<std::size_t>(i) % amounts.size()], i % 6, i % 8});
        txs[150] = {20250101, "Beginning balance", 100, Income};
        if (c.huge != 0) txs[7].amount = c.huge;
        const LedgerState s = ledgerOf({"A"}, {"X"}, txs);
        for (const auto& [from, to] : {std::pair{0, 99999999}, std::pair{20250101, 20251300}}) {
            const RegisterReport r = registerReport(s, from, to);
            ASSERT_LT(r.balance.balances.size(), r.endRow);  // some rows shown have no balance
            const RegisterLayout layout = registerLayout(s, r);
            std::string text = "Register, newest first, with the running balance\n\n" + layout.header + "\n";
            std::string csv = "Date,Transaction,Amount,Paid by,Type,Balance\r\n";
            for (std::size_t row = r.firstRow; row < r.endRow; ++row) {
                text += utf8FromAnsi(registerLine(s, r, layout, row)) + "\n";
                const TransactionRecord& t = s.transactions(r.order[row]);
                csv += isoDateText(t.date) + ",";
                appendCsvField(csv, t.name.trimmed());
                csv += "," + moneyText(t.amount) + "," + paymentText(s, t.payment) + "," + kindText(t.kind) + ",";
                if (row < r.balance.balances.size()) csv += moneyText(r.balance.balances[row]);
                csv += "\r\n";
            }
            EXPECT_EQ(registerText(s, r), text);
            EXPECT_EQ(registerCsv(s, r), csv);
        }
    }
}
