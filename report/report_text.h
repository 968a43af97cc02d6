// The reports as text tables that fit 100 columns and as CSV (UTF-8, plain numbers with a point and two
// decimals). Tables are made in Windows-1252 lines, so the printed report shows the same lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

#include "report/report.h"

inline constexpr int kReportColumns = 100;

std::string centsText(std::int64_t cents);  // "1234.56", "-0.50"
// The share of the goal spent in hundredths of a percent as "95.79"; empty without a goal.
std::string shareText(std::int64_t amount, std::int64_t goal);

// A table: a header row and rows of cells, the first column left-aligned and the others right-aligned.
// A row with no cells is a rule. Too wide for maxWidth, the first column's texts are cut first (not
// below 12 columns); then the other columns are laid out in blocks under one another, each block
// repeating the first column.
struct TextTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> lines(int maxWidth = kReportColumns) const;
};

// Windows-1252 lines of each report, titles and sections included.
std::vector<std::string> budgetLines(const BudgetReport& report);
std::vector<std::string> summaryLines(const SummaryReport& report);
std::string budgetCsv(const BudgetReport& report);
std::string summaryCsv(const SummaryReport& report);

// The register's column heads and one row's cells, as the text and the printed register show them.
struct RegisterLayout {
    int nameWidth = 40, amountWidth = 11, balanceWidth = 13;
    std::string header;  // "Date  Transaction ... Balance", the widths above
};
RegisterLayout registerLayout(const LedgerState& state, const RegisterReport& report);
// Row r (0-based in report.order), the line as Windows-1252 text.
std::string registerLine(const LedgerState& state, const RegisterReport& report, const RegisterLayout& layout,
                         std::size_t r);
// The whole register as UTF-8 text or CSV, handed to the sink piece by piece in order (the sink answers
// false to stop); big ledgers are formatted on several cores without being held whole.
using RegisterSink = std::function<bool(std::string_view piece)>;
bool writeRegister(const LedgerState& state, const RegisterReport& report, bool csv, const RegisterSink& sink);
// The same as one text.
std::string registerText(const LedgerState& state, const RegisterReport& report);
std::string registerCsv(const LedgerState& state, const RegisterReport& report);
