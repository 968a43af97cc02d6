#include "report/report_text.h"

#include <algorithm>
#include <charconv>
#include <thread>

#include "ledger/csv.h"

namespace {

std::string pad(std::string_view text, std::size_t width, bool right) {
    std::string out;
    if (text.size() >= width) return std::string(text.substr(0, width));
    if (right) out.append(width - text.size(), ' ');
    out.append(text);
    if (!right) out.append(width - text.size(), ' ');
    return out;
}

std::string moneyCell(const BudgetLine& line, bool goal) {
    if (!line.hasGoal) return "";
    return centsText(goal ? line.goal : line.goal - line.amount);
}

std::vector<std::string> budgetRow(const BudgetLine& line) {
    const std::string share = line.hasGoal ? shareText(line.amount, line.goal) : "";
    return {line.name,
            moneyCell(line, true),
            centsText(line.amount),
            moneyCell(line, false),
            share.empty() ? "" : share + "%",
            line.over() ? "over" : ""};
}

void csvRow(std::string& out, const std::string& name, const std::vector<std::string>& cells) {
    appendCsvField(out, name);
    for (const std::string& c : cells) {
        out += ',';
        out += c;
    }
    out += "\r\n";
}

void csvBudgetLine(std::string& out, const BudgetLine& line) {
    csvRow(out, line.name,
           {line.hasGoal ? centsText(line.goal) : "", centsText(line.amount),
            line.hasGoal ? centsText(line.goal - line.amount) : "",
            line.hasGoal ? shareText(line.amount, line.goal) : ""});
}

std::vector<std::string> summaryCells(const SummaryRow& row) {
    std::vector<std::string> cells = {row.name};
    for (std::int64_t m : row.months) cells.push_back(centsText(m));
    cells.push_back(centsText(row.total));
    return cells;
}

}  // namespace

std::string centsText(std::int64_t cents) {
    char b[32];
    char* p = b;
    std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    if (cents < 0) *p++ = '-';
    p = std::to_chars(p, b + sizeof b, magnitude / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + magnitude % 100 / 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    return std::string(b, p);
}

std::string shareText(std::int64_t amount, std::int64_t goal) {
    if (goal == 0) return "";
    // Hundredths of a percent, rounded half away from zero.
    const __int128 scaled = static_cast<__int128>(amount) * 10000;
    __int128 q = scaled / goal, rem = scaled % goal;
    if (rem < 0) rem = -rem;
    const __int128 g = goal < 0 ? -static_cast<__int128>(goal) : goal;
    if (2 * rem >= g) q += ((scaled < 0) != (goal < 0)) ? -1 : 1;
    if (q > INT64_MAX / 2 || q < INT64_MIN / 2) return "";
    return centsText(static_cast<std::int64_t>(q));
}

std::vector<std::string> TextTable::lines(int maxWidth) const {
    const std::size_t columns = header.size();
    std::vector<std::size_t> widths(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) widths[c] = header[c].size();
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size() && c < columns; ++c) widths[c] = std::max(widths[c], row[c].size());
    // The first column as wide as its texts while the widest other column still fits beside it (names
    // are cut only then), and the others in blocks that fit beside it, each block repeating it.
    const auto limit = static_cast<std::size_t>(maxWidth);
    std::size_t widestOther = 0;
    for (std::size_t c = 1; c < columns; ++c) widestOther = std::max(widestOther, 2 + widths[c]);
    const std::size_t first =
        std::max<std::size_t>(12, std::min(widths[0], limit > widestOther ? limit - widestOther : 0));
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    std::size_t rest = 0, start = 1;
    for (std::size_t c = 1; c < columns; ++c) {
        if (c > start && first + rest + 2 + widths[c] > limit) {
            blocks.push_back({start, c});
            start = c;
            rest = 0;
        }
        rest += 2 + widths[c];
    }
    blocks.push_back({start, columns});
    std::vector<std::string> out;
    for (auto [from, to] : blocks) {
        if (!out.empty()) out.push_back("");
        auto line = [&](const std::vector<std::string>& cells) {
            std::string l = pad(cells.empty() ? "" : cells[0], first, false);
            for (std::size_t c = from; c < to; ++c) {
                l += "  ";
                l += pad(c < cells.size() ? cells[c] : "", widths[c], true);
            }
            while (!l.empty() && l.back() == ' ') l.pop_back();
            return l;
        };
        const std::string head = line(header);
        out.push_back(head);
        for (const auto& row : rows) {
            if (row.empty()) {
                out.push_back(std::string(head.size(), '-'));
                continue;
            }
            out.push_back(line(row));
        }
    }
    return out;
}

std::vector<std::string> budgetLines(const BudgetReport& r) {
    std::vector<std::string> out = {"Budget report: " + spanTitle(r.span),
                                    "Goals are monthly amounts; the goal of a span is the monthly goal times " +
                                        std::to_string(r.span.months) + (r.span.months == 1 ? " month." : " months."),
                                    ""};
    TextTable expenses{{"Expense category", "Goal", "Spent", "Left", "Share", ""}, {}};
    for (const BudgetLine& l : r.expenses) expenses.rows.push_back(budgetRow(l));
    if (r.expenseUnsplit.amount != 0) expenses.rows.push_back(budgetRow(r.expenseUnsplit));
    expenses.rows.push_back({});
    for (const BudgetLine* l : {&r.essential, &r.fixed, &r.automatic, &r.totalExpenses})
        expenses.rows.push_back(budgetRow(*l));
    for (std::string& l : expenses.lines()) out.push_back(std::move(l));
    out.push_back("");
    TextTable incomes{{"Income category", "Goal", "Received", "Left", "Share", ""}, {}};
    for (const BudgetLine& l : r.incomes) {
        std::vector<std::string> row = budgetRow(l);
        row[5] = "";  // more income than planned is no overspending
        incomes.rows.push_back(std::move(row));
    }
    if (r.incomeUnsplit.amount != 0) incomes.rows.push_back(budgetRow(r.incomeUnsplit));
    incomes.rows.push_back({});
    std::vector<std::string> total = budgetRow(r.totalIncome);
    total[5] = "";
    incomes.rows.push_back(std::move(total));
    for (std::string& l : incomes.lines()) out.push_back(std::move(l));
    out.push_back("");
    TextTable fund{{"Fund", "Amount"},
                   {{"In (to fund)", centsText(r.fundIn)},
                    {"Out (from fund)", centsText(r.fundOut)},
                    {"Balance at the end", centsText(r.fundBalance)}}};
    for (std::string& l : fund.lines()) out.push_back(std::move(l));
    return out;
}

std::vector<std::string> summaryLines(const SummaryReport& r) {
    std::vector<std::string> out = {"Yearly summary " + std::to_string(r.year), ""};
    std::vector<std::string> months;
    for (int m = 0; m < 12; ++m) months.push_back(shortMonth(r.year * 12 + m));
    auto table = [&](const char* first) {
        TextTable t{{first}, {}};
        t.header.insert(t.header.end(), months.begin(), months.end());
        t.header.push_back("Total");
        return t;
    };
    TextTable expenses = table("Expense category");
    for (const SummaryRow& row : r.expenses) expenses.rows.push_back(summaryCells(row));
    if (r.expenseUnsplit.total != 0) expenses.rows.push_back(summaryCells(r.expenseUnsplit));
    for (std::string& l : expenses.lines()) out.push_back(std::move(l));
    out.push_back("");
    TextTable incomes = table("Income category");
    for (const SummaryRow& row : r.incomes) incomes.rows.push_back(summaryCells(row));
    if (r.incomeUnsplit.total != 0) incomes.rows.push_back(summaryCells(r.incomeUnsplit));
    for (std::string& l : incomes.lines()) out.push_back(std::move(l));
    out.push_back("");
    TextTable totals = table("Month by month");
    for (const SummaryRow* row : {&r.income, &r.spending, &r.net, &r.toFund, &r.fromFund, &r.fund})
        totals.rows.push_back(summaryCells(*row));
    for (std::string& l : totals.lines()) out.push_back(std::move(l));
    out.push_back("The fund balance is the balance at the end of each month; its total, at the end of the year.");
    return out;
}

std::string budgetCsv(const BudgetReport& r) {
    std::string out = "Category,Goal,Spent,Left,Share\r\n";
    for (const BudgetLine& l : r.expenses) csvBudgetLine(out, l);
    if (r.expenseUnsplit.amount != 0) csvBudgetLine(out, r.expenseUnsplit);
    for (const BudgetLine* l : {&r.essential, &r.fixed, &r.automatic, &r.totalExpenses}) csvBudgetLine(out, *l);
    for (const BudgetLine& l : r.incomes) csvBudgetLine(out, l);
    if (r.incomeUnsplit.amount != 0) csvBudgetLine(out, r.incomeUnsplit);
    csvBudgetLine(out, r.totalIncome);
    csvRow(out, "Fund in", {"", centsText(r.fundIn), "", ""});
    csvRow(out, "Fund out", {"", centsText(r.fundOut), "", ""});
    csvRow(out, "Fund balance", {"", centsText(r.fundBalance), "", ""});
    return out;
}

std::string summaryCsv(const SummaryReport& r) {
    std::string out = "Category";
    for (int m = 0; m < 12; ++m) out += "," + monthKey(r.year * 12 + m);
    out += ",Total\r\n";
    auto row = [&](const SummaryRow& s) {
        std::vector<std::string> cells = summaryCells(s);
        const std::string name = cells[0];
        cells.erase(cells.begin());
        csvRow(out, name, cells);
    };
    for (const SummaryRow& s : r.expenses) row(s);
    if (r.expenseUnsplit.total != 0) row(r.expenseUnsplit);
    for (const SummaryRow& s : r.incomes) row(s);
    if (r.incomeUnsplit.total != 0) row(r.incomeUnsplit);
    for (const SummaryRow* s : {&r.income, &r.spending, &r.net, &r.toFund, &r.fromFund, &r.fund}) row(*s);
    return out;
}

// ---- The register -----------------------------------------------------------------------------------

namespace {

constexpr int kDateWidth = 10, kPaidWidth = 11, kTypeWidth = 9;

struct RowTexts {
    std::string date, amount, paid, type, balance;
    std::string_view name;
};

RowTexts rowTexts(const LedgerState& state, const RegisterReport& report, std::size_t r) {
    const TransactionRecord& t = state.transactions(report.order[r]);
    RowTexts x;
    x.date = dateText(t.date);
    x.name = trimBlanksView(std::string_view(t.name.bytes.data(), t.name.bytes.size()));
    x.amount = moneyText(t.amount);
    x.paid = paymentText(state, t.payment);
    x.type = kindText(t.kind);
    if (r < report.balance.balances.size()) x.balance = moneyText(report.balance.balances[r]);
    return x;
}

void padInto(std::string& out, std::string_view text, std::size_t width, bool right) {
    if (text.size() > width) text = text.substr(0, width);
    if (right) out.append(width - text.size(), ' ');
    out.append(text);
    if (!right) out.append(width - text.size(), ' ');
}

// The same lines in pieces on several cores, joined in order.
template <class Line>
std::string formatRows(const RegisterReport& report, Line&& line) {
    const std::size_t n = report.endRow - report.firstRow;
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const std::size_t pieces = n < 20000 ? 1 : cores;
    std::vector<std::string> parts(pieces);
    auto work = [&](std::size_t k) {
        const std::size_t from = report.firstRow + n * k / pieces, to = report.firstRow + n * (k + 1) / pieces;
        std::string& out = parts[k];
        out.reserve((to - from) * 96);
        for (std::size_t r = from; r < to; ++r) line(out, r);
    };
    std::vector<std::thread> threads;
    try {
        for (std::size_t k = 1; k < pieces; ++k) threads.emplace_back(work, k);
    } catch (const std::system_error&) {
        // No thread to be had: the rest in this one.
        for (std::size_t k = threads.size() + 1; k < pieces; ++k) work(k);
    }
    work(0);
    for (std::thread& t : threads) t.join();
    std::size_t total = 0;
    for (const std::string& p : parts) total += p.size();
    std::string out;
    out.reserve(total);
    for (const std::string& p : parts) out += p;
    return out;
}

}  // namespace

RegisterLayout registerLayout(const LedgerState& state, const RegisterReport& report) {
    RegisterLayout layout;
    std::size_t amount = 0, balance = 0, name = 0;
    double maxAmount = 0, maxBalance = 0;
    bool negativeBalance = false;
    for (std::size_t r = report.firstRow; r < report.endRow; ++r) {
        const TransactionRecord& t = state.transactions(report.order[r]);
        maxAmount = std::max(maxAmount, std::fabs(static_cast<double>(t.amount)));
        name = std::max(name, trimBlanksView(std::string_view(t.name.bytes.data(), t.name.bytes.size())).size());
        if (r < report.balance.balances.size()) {
            const double b = report.balance.balances[r];
            maxBalance = std::max(maxBalance, std::fabs(b));
            negativeBalance |= b < 0;
        }
    }
    // The widest text belongs to the largest magnitude.
    amount = moneyText(maxAmount).size() + 1;
    balance = moneyText(maxBalance).size() + (negativeBalance ? 1 : 0);
    layout.amountWidth = std::max<int>(6, static_cast<int>(amount));
    layout.balanceWidth = std::max<int>(7, static_cast<int>(balance));
    const int rest =
        kDateWidth + 1 + 1 + layout.amountWidth + 2 + kPaidWidth + 1 + kTypeWidth + 1 + layout.balanceWidth;
    layout.nameWidth = std::max(11, std::min(std::max(11, static_cast<int>(name)), kReportColumns - rest));
    std::string& h = layout.header;
    padInto(h, "Date", kDateWidth, false);
    h += ' ';
    padInto(h, "Transaction", static_cast<std::size_t>(layout.nameWidth), false);
    h += ' ';
    padInto(h, "Amount", static_cast<std::size_t>(layout.amountWidth), true);
    h += "  ";
    padInto(h, "Paid by", kPaidWidth, false);
    h += ' ';
    padInto(h, "Type", kTypeWidth, false);
    h += ' ';
    padInto(h, "Balance", static_cast<std::size_t>(layout.balanceWidth), true);
    return layout;
}

std::string registerLine(const LedgerState& state, const RegisterReport& report, const RegisterLayout& layout,
                         std::size_t r) {
    const RowTexts x = rowTexts(state, report, r);
    std::string l;
    l.reserve(100);
    padInto(l, x.date, kDateWidth, false);
    l += ' ';
    padInto(l, x.name, static_cast<std::size_t>(layout.nameWidth), false);
    l += ' ';
    padInto(l, x.amount, static_cast<std::size_t>(layout.amountWidth), true);
    l += "  ";
    padInto(l, x.paid, kPaidWidth, false);
    l += ' ';
    padInto(l, x.type, kTypeWidth, false);
    l += ' ';
    padInto(l, x.balance, static_cast<std::size_t>(layout.balanceWidth), true);
    while (!l.empty() && l.back() == ' ') l.pop_back();
    return l;
}

std::string registerText(const LedgerState& state, const RegisterReport& report) {
    const RegisterLayout layout = registerLayout(state, report);
    std::string out = "Register, newest first, with the running balance\n\n" + layout.header + "\n";
    out += formatRows(report, [&](std::string& o, std::size_t r) {
        o += utf8FromAnsi(registerLine(state, report, layout, r));
        o += '\n';
    });
    return out;
}

std::string registerCsv(const LedgerState& state, const RegisterReport& report) {
    std::string out = "Date,Transaction,Amount,Paid by,Type,Balance\r\n";
    out += formatRows(report, [&](std::string& o, std::size_t r) {
        const RowTexts x = rowTexts(state, report, r);
        o += isoDateText(state.transactions(report.order[r]).date);
        o += ',';
        appendCsvField(o, x.name);
        o += ',';
        o += x.amount;
        o += ',';
        o += x.paid;
        o += ',';
        o += x.type;
        o += ',';
        o += x.balance;
        o += "\r\n";
    });
    return out;
}
