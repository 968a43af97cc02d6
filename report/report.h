// The figures of the three reports: the budget report (goals against spending over a span of months),
// the yearly summary and the register. No formatting here: report_text.h makes text and CSV of them and
// report_pdf.h a printed document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/running_balance.h"
#include "ledger/spending.h"

// A span of whole months: the first (a monthIndex) and how many.
struct MonthSpan {
    int first = 0;
    int months = 1;
};
// "YYYY-MM" as a monthIndex; nothing for any other text.
std::optional<int> parseMonth(std::string_view text);
// "YYYY"; nothing for any other text.
std::optional<int> parseYear(std::string_view text);
// "YYYY-MM-DD" or "YYYY-MM" as a date YYYYMMDD: the first day of the month, or its last when `last`.
std::optional<std::int32_t> parseDay(std::string_view text, bool last);
std::string monthKey(int monthIndex);     // "2025-12"
std::string monthTitle(int monthIndex);   // "December 2025"
std::string shortMonth(int monthIndex);   // "Dec"
std::string spanTitle(const MonthSpan&);  // "December 2025", "2025", "January 2025 to March 2025"

struct BudgetLine {
    std::string name;         // Windows-1252, trimmed
    bool hasGoal = true;      // the unsplit row has none
    std::int64_t goal = 0;    // cents, for the whole span
    std::int64_t amount = 0;  // cents spent (or received)
    bool over() const { return hasGoal && amount > goal; }
};

struct BudgetReport {
    MonthSpan span;
    std::vector<BudgetLine> expenses;  // the expense catalog in its order
    BudgetLine expenseUnsplit;
    BudgetLine essential, fixed, automatic, totalExpenses;
    std::vector<BudgetLine> incomes;
    BudgetLine incomeUnsplit;
    BudgetLine totalIncome;
    std::int64_t fundIn = 0, fundOut = 0, fundBalance = 0;  // the fund's balance at the end of the span
    std::vector<std::int64_t> monthIncome, monthExpenses;   // month by month, for the chart
    bool tooLarge = false;                                  // amounts past what the report can add up
};
BudgetReport budgetReport(const LedgerState& state, const MonthSpan& span);

struct SummaryRow {
    std::string name;
    std::vector<std::int64_t> months;  // cents, twelve
    std::int64_t total = 0;
};

struct SummaryReport {
    int year = 0;
    std::vector<SummaryRow> expenses;  // spending counted as in the budget report
    SummaryRow expenseUnsplit;
    std::vector<std::int64_t> expenseGoals;  // each category's goal for the year
    std::vector<SummaryRow> incomes;
    SummaryRow incomeUnsplit;
    SummaryRow income, spending, net, toFund, fromFund, fund;  // fund: the balance at each month's end
    bool tooLarge = false;
};
SummaryReport summaryReport(const LedgerState& state, int year);

// The register as the main window lists it: every transaction newest first with its running balance;
// the rows shown are those dated from..to (inclusive), the balances still counted over the whole ledger.
struct RegisterReport {
    FilledLater<std::int32_t> order;       // positions in state.transactions, newest first (all of them)
    RunningBalance balance;                // over `order`
    std::size_t firstRow = 0, endRow = 0;  // the rows shown: order[firstRow .. endRow)
    // Over the rows shown, for the widths of the columns: the longest name without its blanks, the largest
    // amount and balance (magnitudes), and whether a balance is below zero.
    std::size_t longestName = 0;
    double largestAmount = 0, largestBalance = 0;
    bool negativeBalance = false;
};
// from and to compare with the dates as the list orders them (YYYYMMDD for every well-formed date).
RegisterReport registerReport(const LedgerState& state, std::int32_t from = 0, std::int32_t to = 99999999);
