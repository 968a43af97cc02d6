#include "report/report_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/pieces.h"
#include "ledger/csv.h"
#include "report/trimmed_name.h"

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
    for (const auto& block : blocks) {
        const std::size_t from = block.first, to = block.second;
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

// Each Windows-1252 byte in UTF-8, made once.
struct Utf8Bytes {
    char bytes[256][3];
    unsigned char length[256];
    Utf8Bytes() {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            const std::string u = utf8FromAnsi(std::string_view(&c, 1));
            length[b] = static_cast<unsigned char>(u.size());
            for (std::size_t i = 0; i < u.size() && i < 3; ++i) bytes[b][i] = u[i];
        }
    }
};
const Utf8Bytes& utf8Bytes() {
    static const Utf8Bytes table;
    return table;
}

// A line being made: either Windows-1252 bytes as they are, or each byte as UTF-8.
struct LineWriter {
    char* p;
    bool utf8;
    void put(std::string_view text) {
        if (text.empty()) return;
        if (!utf8) {
            std::memcpy(p, text.data(), text.size());
            p += text.size();
            return;
        }
        bool ascii = true;
        for (char c : text) ascii &= static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            std::memcpy(p, text.data(), text.size());
            p += text.size();
            return;
        }
        const Utf8Bytes& t = utf8Bytes();
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                *p++ = c;
                continue;
            }
            for (unsigned i = 0; i < t.length[b]; ++i) *p++ = t.bytes[b][i];
        }
    }
    void blanks(std::size_t n) {
        std::memset(p, ' ', n);
        p += n;
    }
    void padded(std::string_view text, std::size_t width, bool right) {
        if (text.size() > width) text = text.substr(0, width);
        if (right) blanks(width - text.size());
        put(text);
        if (!right) blanks(width - text.size());
    }
};

// moneyText's text without making a string: whole cents the usual way, moneyText itself past them.
template <class Number>
std::string_view moneyInto(Number value, char (&b)[32], std::string& other) {
    const std::optional<std::int64_t> cents = centsOf(value);
    if (!cents) {
        other = moneyText(value);
        return other;
    }
    char* p = b;
    const std::uint64_t magnitude =
        *cents < 0 ? 0 - static_cast<std::uint64_t>(*cents) : static_cast<std::uint64_t>(*cents);
    if (*cents < 0) *p++ = '-';
    p = std::to_chars(p, b + sizeof b, magnitude / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + magnitude % 100 / 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    return std::string_view(b, static_cast<std::size_t>(p - b));
}

// The kind and payment texts of every byte, made once per register.
struct RowNames {
    std::array<std::string, 256> kinds, payments;
    explicit RowNames(const LedgerState& state) {
        for (int k = 0; k < 256; ++k) {
            kinds[static_cast<std::size_t>(k)] = kindText(k);
            payments[static_cast<std::size_t>(k)] = paymentText(state, k);
        }
    }
};

struct RowTexts {
    char dateBuffer[10], amountBuffer[32], balanceBuffer[32];
    std::string otherDate, otherAmount, otherBalance;
    std::string_view date, name, amount, paid, type, balance;
};

// Two digits of each number below 100.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495"
    "0515253545556575859606162636465666768697071727374757677787980818283848586878889909192939495969798"
    "99";

// The digits of v written so that they end just before `end`; the first of them.
inline char* digitsBefore(char* end, std::uint64_t v) {
    while (v >= 100) {
        const std::uint64_t q = v / 100;
        end -= 2;
        std::memcpy(end, kPairs + 2 * (v - q * 100), 2);
        v = q;
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, kPairs + 2 * v, 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

// centsText of these cents, ending just before `end`; its first byte.
inline char* centsBefore(char* end, std::int64_t cents) {
    const std::uint64_t m = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    end -= 2;
    std::memcpy(end, kPairs + 2 * (m % 100), 2);
    *--end = '.';
    end = digitsBefore(end, m / 100);
    if (cents < 0) *--end = '-';
    return end;
}

void rowTexts(const LedgerState& state, const RowNames& names, const RegisterReport& report, std::size_t r,
              RowTexts& x) {
    const TransactionRecord& t = state.transactions(report.order[r]);
    if (t.date >= 10000000 && t.date <= 99999999) {
        // appendDateText's MM-DD-YYYY of the usual eight digits, two digits at a time.
        const auto pair = [&](int v, char* at) { std::memcpy(at, kPairs + 2 * v, 2); };
        const int d = t.date;
        pair(d / 100 % 100, x.dateBuffer);
        x.dateBuffer[2] = '-';
        pair(d % 100, x.dateBuffer + 3);
        x.dateBuffer[5] = '-';
        pair(d / 1000000, x.dateBuffer + 6);
        pair(d / 10000 % 100, x.dateBuffer + 8);
        x.date = std::string_view(x.dateBuffer, 10);
    } else {
        x.otherDate.clear();
        appendDateText(x.otherDate, t.date);
        x.date = x.otherDate;
    }
    x.name = trimmedName(t.name);
    x.amount = moneyInto(t.amount, x.amountBuffer, x.otherAmount);
    x.paid = names.payments[t.payment];
    x.type = names.kinds[t.kind];
    x.balance = r < report.balance.balances.size()
                    ? moneyInto(report.balance.balances[r], x.balanceBuffer, x.otherBalance)
                    : std::string_view();
}

// One register line into `out` (room for it made by the caller); the end of the line.
char* textLine(char* out, const RowTexts& x, const RegisterLayout& layout, bool utf8) {
    LineWriter w{out, utf8};
    w.padded(x.date, kDateWidth, false);
    w.blanks(1);
    w.padded(x.name, static_cast<std::size_t>(layout.nameWidth), false);
    w.blanks(1);
    w.padded(x.amount, static_cast<std::size_t>(layout.amountWidth), true);
    w.blanks(2);
    w.padded(x.paid, kPaidWidth, false);
    w.blanks(2);
    w.padded(x.type, kTypeWidth, false);
    w.blanks(2);
    w.padded(x.balance, static_cast<std::size_t>(layout.balanceWidth), true);
    while (w.p > out && w.p[-1] == ' ') --w.p;
    return w.p;
}

// Whether every byte is below 0x80, eight at a time.
bool isAscii(std::string_view text) {
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        high |= w;
    }
    for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// textLine's UTF-8 line for the register's text, with one fill of blanks for the whole line and each
// text placed at its column (shifted by what UTF-8 added before it). The caller makes room for at least
// kLineFill bytes past `out`.
constexpr std::size_t kLineFill = 128;
char* fastTextLine(char* out, const RowTexts& x, const RegisterLayout& layout) {
    const auto nameWidth = static_cast<std::size_t>(layout.nameWidth);
    const auto amountWidth = static_cast<std::size_t>(layout.amountWidth);
    const auto balanceWidth = static_cast<std::size_t>(layout.balanceWidth);
    const std::size_t total =
        kDateWidth + 1 + nameWidth + 1 + amountWidth + 2 + kPaidWidth + 2 + kTypeWidth + 2 + balanceWidth;
    static constexpr char kFill[kLineFill] = {
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (total <= kLineFill)
        std::memcpy(out, kFill, kLineFill);
    else
        std::memset(out, ' ', total);
    std::ptrdiff_t shift = 0;  // bytes UTF-8 added so far (a byte with no character takes some away)
    // Dates and money texts are ASCII by their making; names and the list texts may be anything.
    auto place = [&](std::string_view text, std::size_t column, std::size_t width, bool right, bool ascii)
        __attribute__((always_inline)) {
        if (text.empty()) return;  // an empty view may hold no pointer, which memcpy must not get
        if (text.size() > width) text = text.substr(0, width);
        char* at = out + static_cast<std::ptrdiff_t>(column + (right ? width - text.size() : 0)) + shift;
        if (ascii || isAscii(text)) {
            std::memcpy(at, text.data(), text.size());
            return;
        }
        const Utf8Bytes& utf8 = utf8Bytes();
        std::ptrdiff_t extra = 0;
        for (char c : text) extra += utf8.length[static_cast<unsigned char>(c)] - 1;
        // Everything after this text moves on by `extra`: the fill must reach that far.
        if (extra > 0)
            std::memset(out + static_cast<std::ptrdiff_t>(total) + shift, ' ', static_cast<std::size_t>(extra));
        LineWriter w{at, true};
        w.put(text);
        shift += extra;
    };
    std::size_t column = 0;
    place(x.date, column, kDateWidth, false, true);
    column += kDateWidth + 1;
    place(x.name, column, nameWidth, false, false);
    column += nameWidth + 1;
    place(x.amount, column, amountWidth, true, true);
    column += amountWidth + 2;
    place(x.paid, column, kPaidWidth, false, false);
    column += kPaidWidth + 2;
    place(x.type, column, kTypeWidth, false, false);
    column += kTypeWidth + 2;
    place(x.balance, column, balanceWidth, true, true);
    char* p = out + static_cast<std::ptrdiff_t>(total) + shift;
    while (p > out && p[-1] == ' ') --p;
    return p;
}

// A list text cut to its column and padded with blanks to 16 bytes, to be copied whole.
struct TextBlock {
    char bytes[16];
    unsigned char size = 0;    // the cut text's bytes
    unsigned char length = 0;  // without the blanks at its end
    bool plain = false;        // ASCII and no longer than the block
};
TextBlock textBlock(std::string_view text, std::size_t width) {
    TextBlock b;
    std::memset(b.bytes, ' ', sizeof b.bytes);
    const std::string_view cut = text.substr(0, std::min(width, text.size()));
    b.plain = cut.size() <= sizeof b.bytes && isAscii(cut);
    if (!b.plain) return b;
    std::memcpy(b.bytes, cut.data(), cut.size());
    b.size = static_cast<unsigned char>(cut.size());
    b.length = static_cast<unsigned char>(trimTrailingBlanks(cut).size());
    return b;
}

// What a thread formatting rows keeps from one row to the next: its texts for the slow way, and the
// texts of the last date (days hold several rows).
struct RowState {
    RowTexts x;
    std::int32_t date = -1;
    char dateText[16];  // MM-DD-YYYY, then blanks
    char isoText[16];   // YYYY-MM-DD, then blanks
    void setDate(std::int32_t d) {
        date = d;
        std::memset(dateText, ' ', sizeof dateText);
        std::memcpy(dateText, kPairs + 2 * (d / 100 % 100), 2);
        dateText[2] = '-';
        std::memcpy(dateText + 3, kPairs + 2 * (d % 100), 2);
        dateText[5] = '-';
        std::memcpy(dateText + 6, kPairs + 2 * (d / 1000000), 2);
        std::memcpy(dateText + 8, kPairs + 2 * (d / 10000 % 100), 2);
        std::memcpy(isoText, dateText + 6, 4);
        isoText[4] = '-';
        std::memcpy(isoText + 5, dateText, 2);
        isoText[7] = '-';
        std::memcpy(isoText + 8, dateText + 3, 2);
        std::memset(isoText + 10, ' ', 6);
    }
};

// Where the register's columns fall in a line.
struct TextColumns {
    std::size_t nameWidth, amountEnd, paid, type, total;
    explicit TextColumns(const RegisterLayout& layout)
        : nameWidth(static_cast<std::size_t>(layout.nameWidth)),
          amountEnd(kDateWidth + 1 + nameWidth + 1 + static_cast<std::size_t>(layout.amountWidth)),
          paid(amountEnd + 2),
          type(paid + kPaidWidth + 2),
          total(type + kTypeWidth + 2 + static_cast<std::size_t>(layout.balanceWidth)) {}
};

// centsOf for a balance, its usual case inline: a fraction of a cent clear of a half needs no more care.
inline std::optional<std::int64_t> balanceCents(double value) {
    const double cents = std::fabs(value) * 100.0;
    if (cents < 1e15) {  // also false for a value that is not a number
        const auto whole = static_cast<std::int64_t>(cents);
        const double fraction = cents - static_cast<double>(whole);
        if (std::fabs(fraction - 0.5) > 1e-6) {
            const std::int64_t c = whole + (fraction >= 0.5 ? 1 : 0);
            return value < 0 ? -c : c;
        }
    }
    return centsOf(value);
}

// What a plain row of either form takes from its record, or false when the row is not plain.
struct PlainParts {
    std::int64_t amount = 0;
    std::optional<std::int64_t> shown;
    const TextBlock* paid = nullptr;
    const TextBlock* type = nullptr;
};
inline bool plainParts(const TransactionRecord& t, const double* balance, const std::array<TextBlock, 256>& paid,
                       const std::array<TextBlock, 256>& type, PlainParts& out) {
    const std::optional<std::int64_t> amount = centsOf(t.amount);
    out.paid = &paid[t.payment];
    out.type = &type[t.kind];
    if (!amount || !out.paid->plain || !out.type->plain) return false;
    out.amount = *amount;
    if (balance && !(out.shown = balanceCents(*balance))) return false;
    return true;
}

// The usual text row, made straight from the record: a fill of blanks, then each text copied to its
// place whole (a name's 40 bytes, a list text's 16, the blanks of each spilling over what is written
// after it). Nothing when the row is not the usual kind (a text past ASCII or past its column, a date or
// an amount of another form): fastTextLine makes those. The caller makes room for kLineFill + 1 bytes.
char* plainTextLine(char* out, const TransactionRecord& t, const double* balance, const TextColumns& c,
                    const std::array<TextBlock, 256>& paid, const std::array<TextBlock, 256>& type, RowState& s) {
    if (t.date < 10000000 || t.date > 99999999) return nullptr;
    const NameSpan name = nameSpan(t.name);
    if (!name.ascii || name.end - name.begin > c.nameWidth) return nullptr;
    PlainParts parts;
    if (!plainParts(t, balance, paid, type, parts)) return nullptr;
    const std::int64_t amount = parts.amount;
    const std::optional<std::int64_t>& shown = parts.shown;
    const TextBlock &p = *parts.paid, &k = *parts.type;
    std::memset(out, ' ', kLineFill);
    if (t.date != s.date) s.setDate(t.date);
    std::memcpy(out, s.dateText, 16);
    char* const at = out + kDateWidth + 1;
    if (name.begin == 0)
        std::memcpy(at, t.name.bytes.data(), 40);  // past the name's end only blanks
    else
        std::memcpy(at, t.name.bytes.data() + name.begin, name.end - name.begin);
    if (static_cast<std::size_t>(out + c.amountEnd - centsBefore(out + c.amountEnd, amount)) >
        c.amountEnd - c.nameWidth - kDateWidth - 2)
        return nullptr;
    std::memcpy(out + c.paid, p.bytes, 16);
    std::memcpy(out + c.type, k.bytes, 16);
    char* end;
    if (shown) {
        end = out + c.total;
        if (static_cast<std::size_t>(end - centsBefore(end, *shown)) > c.total - c.type - kTypeWidth - 2)
            return nullptr;
    } else {
        end = out + (k.length ? c.type + k.length : p.length ? c.paid + p.length : c.amountEnd);
    }
    *end++ = '\n';
    return end;
}

// The usual CSV row the same way: nothing when a name needs quotes, the formula guard or UTF-8, or a
// date is no calendar date.
char* plainCsvLine(char* out, const TransactionRecord& t, const double* balance, const std::array<TextBlock, 256>& paid,
                   const std::array<TextBlock, 256>& type, RowState& s) {
    const std::int32_t d = t.date;
    if (d < 10000000 || d > 99999999 || d % 100 < 1 || d % 100 > 31 || d / 100 % 100 < 1 || d / 100 % 100 > 12)
        return nullptr;
    const NameSpan name = nameSpan(t.name);
    if (!name.ascii) return nullptr;
    const char* const text = t.name.bytes.data() + name.begin;
    const std::size_t length = name.end - name.begin;
    if (length > 0) {
        if (std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) return nullptr;
        for (std::size_t i = 0; i < length; ++i)
            if (text[i] == ',' || text[i] == '"' || text[i] == '\r' || text[i] == '\n') return nullptr;
    }
    PlainParts parts;
    if (!plainParts(t, balance, paid, type, parts)) return nullptr;
    const std::int64_t amount = parts.amount;
    const std::optional<std::int64_t>& shown = parts.shown;
    const TextBlock &p = *parts.paid, &k = *parts.type;
    if (d != s.date) s.setDate(d);
    char* o = out;
    std::memcpy(o, s.isoText, 16);
    o[10] = ',';
    o += 11;
    if (name.begin == 0)
        std::memcpy(o, text, 40);
    else
        std::memcpy(o, text, length);
    o += length;
    *o++ = ',';
    char digits[48];
    const char* first = centsBefore(digits + 24, amount);
    std::memcpy(o, first, 24);
    o += digits + 24 - first;
    *o++ = ',';
    std::memcpy(o, p.bytes, 16);
    o += p.size;
    *o++ = ',';
    std::memcpy(o, k.bytes, 16);
    o += k.size;
    *o++ = ',';
    if (shown) {
        first = centsBefore(digits + 24, *shown);
        std::memcpy(o, first, 24);
        o += digits + 24 - first;
    }
    *o++ = '\r';
    *o++ = '\n';
    return o;
}

// Any CSV row, the slow way.
char* csvLine(char* p, const LedgerState& state, const RowNames& names, const RegisterReport& report, std::size_t r,
              RowTexts& x) {
    rowTexts(state, names, report, r, x);
    LineWriter w{p, false};
    const std::int32_t date = state.transactions(report.order[r]).date;
    if (date >= 10000000 && date <= 99999999 && date % 100 >= 1 && date % 100 <= 31 && date / 100 % 100 >= 1 &&
        date / 100 % 100 <= 12) {
        // YYYY-MM-DD from the MM-DD-YYYY text of a calendar date.
        const char iso[10] = {x.date[6], x.date[7], x.date[8], x.date[9], '-',
                              x.date[0], x.date[1], '-',       x.date[3], x.date[4]};
        w.put(std::string_view(iso, 10));
    } else {
        w.put(isoDateText(date));
    }
    *w.p++ = ',';
    // Most names need neither quotes nor the formula guard, nor more than ASCII.
    bool plain = !x.name.empty() && std::string_view("=+-@\t\r").find(x.name[0]) == std::string_view::npos;
    for (char c : x.name)
        plain &= static_cast<unsigned char>(c) < 0x80 && c != ',' && c != '"' && c != '\r' && c != '\n';
    if (plain || x.name.empty()) {
        w.put(x.name);
    } else {
        std::string name;
        appendCsvField(name, x.name);
        w.put(name);
    }
    for (std::string_view cell : {x.amount, x.paid, x.type, x.balance}) {
        *w.p++ = ',';
        w.put(cell);
    }
    *w.p++ = '\r';
    *w.p++ = '\n';
    return w.p;
}

// The rows shown, formatted a chunk at a time into buffers that are used again, on this thread and on
// a helper for each further core, while this thread hands the finished chunks to the sink in order (and
// formats one itself whenever the next to write is not ready). False as soon as the sink fails. A helper
// that cannot start leaves its chunks to the others.
template <class Line>
bool formatRows(const LedgerState& state, const RegisterReport& report, std::size_t lineBytes, Line&& line,
                const RegisterSink& sink) {
    constexpr std::size_t kChunk = 4096;
    constexpr std::size_t kFree = SIZE_MAX;
    const std::size_t rows = report.endRow > report.firstRow ? report.endRow - report.firstRow : 0;
    const std::size_t chunks = (rows + kChunk - 1) / kChunk;
    const std::size_t helpers =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(usableCores() - 1, 0)), chunks / 2);
    struct Slot {
        char* bytes = nullptr;
        std::size_t size = 0;
        std::size_t chunk = kFree;  // the chunk it is given to
        bool ready = false;         // that chunk is formatted
        std::condition_variable freed;
    };
    // Chunk c goes to slot c % slotCount, once chunk c - slotCount is written: two a thread, so that
    // none waits on the writing.
    const std::size_t slotCount = 2 * (helpers + 1);
    const std::unique_ptr<Slot[]> slots(new Slot[slotCount]);
    // One block for them all, not filled in advance: only the pages written are ever touched, and no
    // thread maps memory of its own while the others take their pages' first faults.
    const std::unique_ptr<char[]> bytes(new char[slotCount * kChunk * lineBytes]);
    for (std::size_t k = 0; k < slotCount; ++k) slots[k].bytes = bytes.get() + k * kChunk * lineBytes;
    auto format = [&](std::size_t c, Slot& slot) {
        char* const begin = slot.bytes;
        char* p = begin;
        RowState s;
        const std::size_t from = report.firstRow + c * kChunk, to = std::min(report.endRow, from + kChunk);
        for (std::size_t r = from; r < to; ++r) {
            if (r + 16 < to) __builtin_prefetch(&state.transactions(report.order[r + 16]));
            p = line(p, r, s);
        }
        slot.size = static_cast<std::size_t>(p - begin);
    };
    std::mutex mutex;
    std::condition_variable written;  // the next chunk to write is ready
    std::size_t nextClaim = 0, nextWrite = 0;
    bool stop = false;
    auto help = [&] {
        std::unique_lock lock(mutex);
        while (!stop && nextClaim < chunks) {
            const std::size_t c = nextClaim++;
            Slot& slot = slots[c % slotCount];
            // Its turn comes when the chunk before it in this slot is written.
            slot.freed.wait(lock, [&] { return stop || c < nextWrite + slotCount; });
            if (stop) return;
            slot.chunk = c;
            slot.ready = false;
            lock.unlock();
            format(c, slot);
            lock.lock();
            slot.ready = true;
            if (c == nextWrite) written.notify_one();
        }
    };
    bool ok = true;
    auto writeInOrder = [&] {
        std::unique_lock lock(mutex);
        while (nextWrite < chunks) {
            Slot& slot = slots[nextWrite % slotCount];
            if (slot.chunk == nextWrite && slot.ready) {
                lock.unlock();
                ok = sink(std::string_view(slot.bytes, slot.size));
                lock.lock();
                slot.chunk = kFree;
                ++nextWrite;
                slot.freed.notify_all();
                if (!ok) break;
                continue;
            }
            Slot& free = slots[nextClaim % slotCount];
            if (nextClaim < chunks && nextClaim < nextWrite + slotCount) {
                const std::size_t c = nextClaim++;
                free.chunk = c;
                free.ready = false;
                lock.unlock();
                format(c, free);
                lock.lock();
                free.ready = true;
                continue;
            }
            written.wait(lock);
        }
        stop = true;
        for (std::size_t k = 0; k < slotCount; ++k) slots[k].freed.notify_all();
    };
    if (helpers == 0) {
        writeInOrder();
        return ok;
    }
    // The helpers kept from the passes before, else threads of its own.
    using Help = decltype(help);
    using Write = decltype(writeInOrder);
    if (pieces_detail::runOnKeptThreads(
            static_cast<int>(helpers), [](void* h, int) noexcept { (*static_cast<Help*>(h))(); }, &help,
            [](void* w) noexcept { (*static_cast<Write*>(w))(); }, &writeInOrder))
        return ok;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t w = 0; w < helpers; ++w) {
        try {
            threads.emplace_back(help);
        } catch (...) {
            break;
        }
    }
    writeInOrder();
    for (std::thread& t : threads) t.join();
    return ok;
}
}  // namespace

RegisterLayout registerLayout(const LedgerState&, const RegisterReport& report) {
    RegisterLayout layout;
    const std::size_t name = report.longestName;
    const double maxAmount = report.largestAmount, maxBalance = report.largestBalance;
    const bool negativeBalance = report.negativeBalance;
    // The widest text belongs to the largest magnitude; amounts may carry a sign too.
    layout.amountWidth = std::max<int>(6, static_cast<int>(moneyText(maxAmount).size() + 1));
    layout.balanceWidth = std::max<int>(7, static_cast<int>(moneyText(maxBalance).size() + (negativeBalance ? 1 : 0)));
    const int rest =
        kDateWidth + 1 + 1 + layout.amountWidth + 2 + kPaidWidth + 2 + kTypeWidth + 2 + layout.balanceWidth;
    layout.nameWidth = std::max(11, std::min(std::max(11, static_cast<int>(name)), kReportColumns - rest));
    RowTexts heads;
    heads.date = "Date";
    heads.name = "Transaction";
    heads.amount = "Amount";
    heads.paid = "Paid by";
    heads.type = "Type";
    heads.balance = "Balance";
    std::string h(kReportColumns * 2 + 64, ' ');
    h.resize(static_cast<std::size_t>(textLine(h.data(), heads, layout, false) - h.data()));
    layout.header = std::move(h);
    return layout;
}

std::string registerLine(const LedgerState& state, const RegisterReport& report, const RegisterLayout& layout,
                         std::size_t r) {
    const RowNames names(state);  // x's texts point into it
    RowTexts x;
    rowTexts(state, names, report, r, x);
    std::string l(static_cast<std::size_t>(layout.nameWidth + layout.amountWidth + layout.balanceWidth) + 64, ' ');
    l.resize(static_cast<std::size_t>(textLine(l.data(), x, layout, false) - l.data()));
    return l;
}

bool writeRegister(const LedgerState& state, const RegisterReport& report, bool csv, const RegisterSink& sink) {
    const RowNames names(state);
    const RegisterLayout layout = registerLayout(state, report);
    const std::size_t balances = report.balance.balances.size();
    if (csv) {
        if (!sink("Date,Transaction,Amount,Paid by,Type,Balance\r\n")) return false;
        // A name quoted in UTF-8 takes at most six bytes a character; the numbers as wide as the widest.
        const auto csvBytes = static_cast<std::size_t>(40 * 6 + 96 + layout.amountWidth + layout.balanceWidth);
        std::array<TextBlock, 256> paid, type;
        for (std::size_t k = 0; k < 256; ++k) {
            paid[k] = textBlock(names.payments[k], SIZE_MAX);
            type[k] = textBlock(names.kinds[k], SIZE_MAX);
        }
        return formatRows(
            state, report, csvBytes,
            [&](char* p, std::size_t r, RowState& s) {
                const TransactionRecord& t = state.transactions(report.order[r]);
                if (char* end = plainCsvLine(p, t, r < balances ? &report.balance.balances[r] : nullptr, paid, type, s))
                    return end;
                return csvLine(p, state, names, report, r, s.x);
            },
            sink);
    }
    if (!sink("Register, newest first, with the running balance\n\n" + layout.header + "\n")) return false;
    const std::size_t lineBytes = std::max(
        kLineFill, static_cast<std::size_t>(layout.nameWidth + layout.amountWidth + layout.balanceWidth) * 3 + 96);
    const TextColumns columns(layout);
    std::array<TextBlock, 256> paid, type;
    for (std::size_t k = 0; k < 256; ++k) {
        paid[k] = textBlock(names.payments[k], kPaidWidth);
        type[k] = textBlock(names.kinds[k], kTypeWidth);
    }
    const bool plain = columns.type + 16 <= kLineFill && columns.total <= kLineFill && kLineFill + 1 <= lineBytes;
    return formatRows(
        state, report, lineBytes,
        [&](char* p, std::size_t r, RowState& s) {
            const TransactionRecord& t = state.transactions(report.order[r]);
            if (plain) {
                if (char* end = plainTextLine(p, t, r < balances ? &report.balance.balances[r] : nullptr, columns, paid,
                                              type, s))
                    return end;
            }
            rowTexts(state, names, report, r, s.x);
            p = fastTextLine(p, s.x, layout);
            *p++ = '\n';
            return p;
        },
        sink);
}

std::string registerText(const LedgerState& state, const RegisterReport& report) {
    std::string out;
    writeRegister(state, report, false, [&](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}

std::string registerCsv(const LedgerState& state, const RegisterReport& report) {
    std::string out;
    writeRegister(state, report, true, [&](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}
