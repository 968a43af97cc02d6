/*
 * Computes the figures of the budget report, the yearly summary and the register, and converts
 * months and days between text and numbers. A month travels as one integer, year * 12 + month - 1,
 * so spans are plain additions and a division by 12 gives the year back. The budget and the
 * summary both start from monthlySpending, copy its cents into lines in catalog order and gather
 * overflows in tooLarge. The register takes its order and balances from newestFirstRows, finds the
 * dated rows by binary search and measures the widest texts in parallel pieces that are merged at
 * the end.
 */
#include "report/report.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/pieces.h"
#include "report/trimmed_name.h"

namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Takes digits only, so a sign or a blank gives nothing. There is no overflow check: the callers
// pass at most four characters, and a longer text would need one.
std::optional<int> digitsValue(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// On overflow the sum keeps the wrapped value and the result is true. Callers go on adding and
// collect the result in tooLarge, so the figures mean something only while that flag is false.
bool overflowingAdd(std::int64_t& sum, std::int64_t value) {
    return __builtin_add_overflow(sum, value, &sum);
}

// The goal is widened to 64 bits before it is multiplied. A monthly goal of 250 over 3 months
// gives 250 * 100 * 3 = 75000 cents.
std::int64_t goalCents(const CategoryRecord& c, int months) {
    return static_cast<std::int64_t>(c.goal) * 100 * months;
}

}  // namespace

std::optional<int> parseMonth(std::string_view text) {
    if (text.size() != 7 || text[4] != '-') return std::nullopt;
    const std::optional<int> year = digitsValue(text.substr(0, 4));
    const std::optional<int> month = digitsValue(text.substr(5, 2));
    if (!year || !month || *year < 1 || *month < 1 || *month > 12) return std::nullopt;
    // "2025-12" gives 2025 * 12 + 11 = 24311; dividing by 12 gives 2025 again, with remainder 11
    // for December.
    return *year * 12 + *month - 1;
}

std::optional<int> parseYear(std::string_view text) {
    if (text.size() != 4) return std::nullopt;
    const std::optional<int> year = digitsValue(text);
    if (!year || *year < 1) return std::nullopt;
    return year;
}

std::optional<std::int32_t> parseDay(std::string_view text, bool last) {
    // Only the first seven characters go to parseMonth; a shorter text is passed whole and fails
    // there on its length.
    const std::optional<int> month = parseMonth(text.substr(0, std::min<std::size_t>(text.size(), 7)));
    if (!month) return std::nullopt;
    const std::int32_t start = (*month / 12) * 10000 + (*month % 12 + 1) * 100;
    // The last day is 31 for every month, as an upper bound for comparing and not as a calendar
    // date: "2025-02" gives 20250231, which is still below 20250301.
    if (text.size() == 7) return start + (last ? 31 : 1);
    if (text.size() != 10 || text[7] != '-') return std::nullopt;
    const std::optional<int> day = digitsValue(text.substr(8, 2));
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    return start + *day;
}

// Writes exactly seven characters, the form parseMonth reads, with the year filled up by zeros:
// year 45 becomes "0045". The index must not be negative, as the digits come from remainders.
std::string monthKey(int m) {
    char b[16];
    const int year = m / 12, month = m % 12 + 1;
    b[0] = static_cast<char>('0' + year / 1000 % 10);
    b[1] = static_cast<char>('0' + year / 100 % 10);
    b[2] = static_cast<char>('0' + year / 10 % 10);
    b[3] = static_cast<char>('0' + year % 10);
    b[4] = '-';
    b[5] = static_cast<char>('0' + month / 10);
    b[6] = static_cast<char>('0' + month % 10);
    return std::string(b, 7);
}

std::string monthTitle(int m) {
    return std::string(kMonthNames[m % 12]) + " " + std::to_string(m / 12);
}

std::string shortMonth(int m) {
    return std::string(kMonthNames[m % 12], 3);
}

std::string spanTitle(const MonthSpan& span) {
    if (span.months == 1) return monthTitle(span.first);
    // Only twelve months that begin in January are named by the year alone. Twelve months from
    // March 2025 read "March 2025 to February 2026", the last month being first + 11.
    if (span.months == 12 && span.first % 12 == 0) return std::to_string(span.first / 12);
    return monthTitle(span.first) + " to " + monthTitle(span.first + span.months - 1);
}

BudgetReport budgetReport(const LedgerState& state, const MonthSpan& span) {
    BudgetReport r;
    r.span = span;
    const MonthlySpending monthly = monthlySpending(state, span.first, span.months);
    r.tooLarge = monthly.tooLarge;
    const CategoryCents total = totalOf(monthly, &r.tooLarge);
    r.essential.name = "Essential categories";
    r.fixed.name = "Fixed categories";
    r.automatic.name = "Automatic categories";
    r.totalExpenses.name = "Total expenses";
    r.totalIncome.name = "Total income";
    // Positions count from 1 and stop at the smaller of the ledger's count and the catalog's size,
    // so neither one alone can lead the loop past the other.
    const int expenseCount = std::min(state.expenseCount, state.expenseCategories.size());
    for (int p = 1; p <= expenseCount; ++p) {
        const CategoryRecord& c = state.expenseCategories(p);
        // Position p is index p - 1 in the totals; a category the totals do not reach gets an
        // amount of 0.
        BudgetLine line{
            c.name.trimmed(), true, goalCents(c, span.months),
            p <= static_cast<int>(total.expense.size()) ? total.expense[static_cast<std::size_t>(p - 1)] : 0};
        // A category may carry several flags and is then added to each of those sums, so the three
        // groups can overlap and need not add up to the total. The pairs must share one type,
        // hence the std::uint8_t{1} that makes the total unconditional.
        for (auto [flag, sum] : {std::pair{c.essential, &r.essential}, std::pair{c.fixed, &r.fixed},
                                 std::pair{c.automatic, &r.automatic}, std::pair{std::uint8_t{1}, &r.totalExpenses}}) {
            if (!flag) continue;
            r.tooLarge |= overflowingAdd(sum->goal, line.goal);
            r.tooLarge |= overflowingAdd(sum->amount, line.amount);
        }
        r.expenses.push_back(std::move(line));
    }
    r.expenseUnsplit = {"(unsplit)", false, 0, total.expenseUnsplit};
    // Unsplit spending belongs to no category, so it enters the total but none of the three
    // groups.
    r.tooLarge |= overflowingAdd(r.totalExpenses.amount, total.expenseUnsplit);
    const int incomeCount = std::min(state.incomeCount, state.incomeCategories.size());
    for (int p = 1; p <= incomeCount; ++p) {
        const CategoryRecord& c = state.incomeCategories(p);
        BudgetLine line{c.name.trimmed(), true, goalCents(c, span.months),
                        p <= static_cast<int>(total.income.size()) ? total.income[static_cast<std::size_t>(p - 1)] : 0};
        r.tooLarge |= overflowingAdd(r.totalIncome.goal, line.goal);
        r.tooLarge |= overflowingAdd(r.totalIncome.amount, line.amount);
        r.incomes.push_back(std::move(line));
    }
    r.incomeUnsplit = {"(unsplit)", false, 0, total.incomeUnsplit};
    r.tooLarge |= overflowingAdd(r.totalIncome.amount, total.incomeUnsplit);
    r.fundIn = total.toFund;
    r.fundOut = total.fromFund;
    // fundAfter takes the index of a month, here the last one of the span. The span needs at least
    // one month, since size() - 1 would wrap for none.
    r.fundBalance = monthly.fundAfter(monthly.months.size() - 1);
    for (const CategoryCents& m : monthly.months) {
        r.monthIncome.push_back(m.received);
        r.monthExpenses.push_back(m.spent);
    }
    return r;
}

SummaryReport summaryReport(const LedgerState& state, int year) {
    SummaryReport r;
    r.year = year;
    const MonthlySpending monthly = monthlySpending(state, year * 12, 12);
    r.tooLarge = monthly.tooLarge;
    // Builds one row by asking cents for months 0 to 11 and adding them up. It holds r by
    // reference, so an overflow in any row marks the whole report.
    auto row = [&](std::string name, auto&& cents) {
        SummaryRow s{std::move(name), {}, 0};
        for (std::size_t m = 0; m < 12; ++m) {
            s.months.push_back(cents(m));
            r.tooLarge |= overflowingAdd(s.total, s.months.back());
        }
        return s;
    };
    const int expenseCount = std::min(state.expenseCount, state.expenseCategories.size());
    for (int p = 1; p <= expenseCount; ++p) {
        const auto i = static_cast<std::size_t>(p - 1);
        r.expenses.push_back(row(state.expenseCategories(p).name.trimmed(),
                                 [&](std::size_t m) { return monthly.months[m].expense[i]; }));
        // Pushed in the same pass as the row above, so expenseGoals[i] belongs to expenses[i]; the
        // chart of the printed summary pairs them by index.
        r.expenseGoals.push_back(goalCents(state.expenseCategories(p), 12));
    }
    r.expenseUnsplit = row("(unsplit)", [&](std::size_t m) { return monthly.months[m].expenseUnsplit; });
    const int incomeCount = std::min(state.incomeCount, state.incomeCategories.size());
    for (int p = 1; p <= incomeCount; ++p) {
        const auto i = static_cast<std::size_t>(p - 1);
        r.incomes.push_back(
            row(state.incomeCategories(p).name.trimmed(), [&](std::size_t m) { return monthly.months[m].income[i]; }));
    }
    r.incomeUnsplit = row("(unsplit)", [&](std::size_t m) { return monthly.months[m].incomeUnsplit; });
    r.income = row("Income", [&](std::size_t m) { return monthly.months[m].received; });
    r.spending = row("Expenses", [&](std::size_t m) { return monthly.months[m].spent; });
    r.net = row("Net", [&](std::size_t m) { return monthly.months[m].received - monthly.months[m].spent; });
    r.toFund = row("To fund", [&](std::size_t m) { return monthly.months[m].toFund; });
    r.fromFund = row("From fund", [&](std::size_t m) { return monthly.months[m].fromFund; });
    // Balances are not added up, so this row does not go through the helper: its total is
    // December's balance. Balances ending in 100 and 150 give 150, not 250.
    r.fund = SummaryRow{"Fund balance", {}, 0};
    for (std::size_t m = 0; m < 12; ++m) r.fund.months.push_back(monthly.fundAfter(m));
    r.fund.total = r.fund.months.back();
    return r;
}

RegisterReport registerReport(const LedgerState& state, std::int32_t from, std::int32_t to) {
    RegisterReport r;
    const TransactionRecord* records = state.transactions.raw().data();
    // The names and amounts of the rows shown (those dated from..to, in any order) are measured while the
    // order and the balance read the records; each piece in its own line of the cache.
    struct alignas(64) Widest {
        std::size_t name = 0;
        double amount = 0, balance = 0;
        bool negative = false;
    };
    // One entry for each usable core, indexed by piece number in both passes below; a piece number
    // at or above that count would write outside the vector.
    std::vector<Widest> pieces(static_cast<std::size_t>(usableCores()));
    NewestFirstRows rows = newestFirstRows(state, [&](int piece, std::size_t b, std::size_t e) {
        Widest& w = pieces[static_cast<std::size_t>(piece)];
        for (std::size_t i = b; i < e; ++i) {
            const TransactionRecord& t = records[i];
            const std::int32_t d = t.date;  // a date of eight digits is its own key
            // The same key decides here and in the search below, so the widths are measured over
            // just the rows that will be shown.
            const std::int64_t key = d >= 10000000 && d <= 99999999 ? d : listDateKeyOf(d);
            if (key < from || key > to) continue;
            // A value that is not a number leaves the maximum as it was, because std::max keeps
            // its first argument when the comparison is false.
            w.amount = std::max(w.amount, std::fabs(static_cast<double>(t.amount)));
            const NameSpan name = nameSpan(t.name);
            w.name = std::max(w.name, name.end - name.begin);
        }
    });
    r.order = std::move(rows.order);
    r.balance = std::move(rows.balance);
    // Newest first: the keys fall along the order, so the rows of a span are one run of it.
    auto key = [&](std::int32_t p) { return static_cast<std::int64_t>(listDateKeyOf(records[p - 1].date)); };
    // The first search skips the rows newer than to, the second runs on to the first row older
    // than from. Keys 20250401, 20250315, 20250302, 20250228 with March 2025 as the span give rows
    // 1 up to but not including 3. When from is later than to, both searches stop at the same
    // place and no row is shown.
    const auto begin =
        std::partition_point(r.order.begin(), r.order.end(), [&](std::int32_t p) { return key(p) > to; });
    const auto end = std::partition_point(begin, r.order.end(), [&](std::int32_t p) { return key(p) >= from; });
    r.firstRow = static_cast<std::size_t>(begin - r.order.begin());
    r.endRow = static_cast<std::size_t>(end - r.order.begin());
    // There may be fewer balances than rows. The test that follows also keeps the unsigned
    // subtraction from wrapping when the balances end before the first row shown.
    const std::size_t balanced = std::min(r.endRow, r.balance.balances.size());
    if (balanced > r.firstRow) {
        forEachPiece(balanced - r.firstRow, 1 << 17, [&](int piece, std::size_t b, std::size_t e) {
            Widest& w = pieces[static_cast<std::size_t>(piece)];
            double largest = 0;
            bool negative = false;
            // b and e count from the first row shown, not from the start of the order.
            for (std::size_t row = r.firstRow + b; row < r.firstRow + e; ++row) {
                const double v = r.balance.balances[row];
                largest = std::max(largest, std::fabs(v));
                negative |= v < 0;
            }
            w.balance = largest;
            w.negative = negative;
        });
    }
    // Entries that no piece used still hold zeros and change nothing here.
    for (const Widest& w : pieces) {
        r.longestName = std::max(r.longestName, w.name);
        r.largestAmount = std::max(r.largestAmount, w.amount);
        r.largestBalance = std::max(r.largestBalance, w.balance);
        r.negativeBalance |= w.negative;
    }
    return r;
}
