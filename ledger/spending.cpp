/*
 * Adds up the ledger's transactions as whole cents, by month and category, along with the balance
 * of the fund. monthlySpending sends the transactions of the asked months through book, which
 * fills that month's CategoryCents; fund moves from before them go into `fundBefore`. Amounts
 * become integers in centsOf, and a shared Adder raises `tooLarge` instead of stopping, so the
 * figures hold only while that flag is unset. fundAfter and totalOf then work on the finished
 * result.
 */
#include "ledger/spending.h"

#include <algorithm>
#include <cmath>

#include "ledger/conversions.h"

namespace {

// Below 2^53, so a double still holds each whole cent exactly up to here.
constexpr double kMaxCents = 1e15;

struct Adder {
    bool& tooLarge;
    void add(std::int64_t& sum, std::int64_t value) {
        // The builtin stores the wrapped sum even on overflow; only the flag tells it from a real
        // one.
        if (__builtin_add_overflow(sum, value, &sum)) tooLarge = true;
    }
    std::int64_t cents(float value) {
        const std::optional<std::int64_t> c = centsOf(value);
        if (!c) tooLarge = true;
        return c.value_or(0);
    }
};

CategoryCents emptyCents(const LedgerState& state) {
    CategoryCents c;
    c.expense.assign(static_cast<std::size_t>(std::max(state.expenseCount, 0)), 0);
    c.income.assign(static_cast<std::size_t>(std::max(state.incomeCount, 0)), 0);
    return c;
}

// The catalog position of split j, 0 when its id has no category.
int splitPosition(const LedgerState& state, const TransactionRecord& t, int j) {
    const CategoryRecord* c = splitCategoryRecord(state, t, j);
    if (!c) return 0;
    const Array1<CategoryRecord>& catalog = t.kind == Income ? state.incomeCategories : state.expenseCategories;
    // The record must lie in the catalog picked above, as its distance from the first entry gives
    // the position: the third is 2 away, plus 1 makes 3.
    return static_cast<int>(c - &catalog(1)) + 1;
}

void book(const LedgerState& state, const TransactionRecord& t, CategoryCents& into, Adder& adder) {
    if (t.kind == ToFund) {
        adder.add(into.toFund, adder.cents(t.amount));
        return;
    }
    const bool income = t.kind == Income;
    if (!income && !isSpending(t.kind)) return;
    const std::int64_t amount = adder.cents(t.amount);
    std::int64_t covered = 0;
    std::vector<std::int64_t>& byCategory = income ? into.income : into.expense;
    const int splits = std::min<int>(t.splitCount, 4);
    for (int j = 1; j <= splits; ++j) {
        const int p = splitPosition(state, t, j);
        // A split without a category is not counted as covered, so its money ends up in the
        // unsplit sum.
        if (p < 1 || p > static_cast<int>(byCategory.size())) continue;
        const std::int64_t part = adder.cents(t.splitAmt(j));
        adder.add(byCategory[static_cast<std::size_t>(p - 1)], part);
        adder.add(covered, part);
    }
    // An expense of 50.00 with splits of 20.00 and 12.50 has 3250 covered and leaves 1750 unsplit,
    // while `spent` gets the full 5000. Splits above the amount make this negative.
    std::int64_t unsplit = amount;
    if (__builtin_sub_overflow(amount, covered, &unsplit)) adder.tooLarge = true;
    adder.add(income ? into.incomeUnsplit : into.expenseUnsplit, unsplit);
    adder.add(income ? into.received : into.spent, amount);
    if (t.kind == FromFund) adder.add(into.fromFund, amount);
}

void addInto(CategoryCents& sum, const CategoryCents& c, Adder& adder) {
    for (std::size_t i = 0; i < sum.expense.size(); ++i) adder.add(sum.expense[i], c.expense[i]);
    for (std::size_t i = 0; i < sum.income.size(); ++i) adder.add(sum.income[i], c.income[i]);
    adder.add(sum.expenseUnsplit, c.expenseUnsplit);
    adder.add(sum.incomeUnsplit, c.incomeUnsplit);
    adder.add(sum.spent, c.spent);
    adder.add(sum.received, c.received);
    adder.add(sum.toFund, c.toFund);
    adder.add(sum.fromFund, c.fromFund);
}

}  // namespace

std::optional<std::int64_t> centsOf(double value) {
    if (std::isnan(value)) return std::nullopt;
    const double magnitude = std::fabs(value);
    if (magnitude * 100.0 >= kMaxCents) return std::nullopt;
    // moneyText's rounding: a float's product is exact, so halves round away from zero.
    const double cents = magnitude * 100.0;
    const double below = std::floor(cents);
    const double frac = cents - below;
    std::int64_t c;
    // fma gives the product's rounding error. With none, or with a fraction clear of one half,
    // `frac` decides: 0.125 makes 12.5 and so 13. An inexact product near a half, such as that of
    // 1.005, goes through moneyText instead.
    if (std::fma(magnitude, 100.0, -cents) == 0.0 || std::fabs(frac - 0.5) > 1e-6)
        c = static_cast<std::int64_t>(below) + (frac >= 0.5 ? 1 : 0);
    else
        c = static_cast<std::int64_t>(numberFromText(moneyText(magnitude)) * 100.0 + 0.5);
    return value < 0 ? -c : c;
}

std::int64_t MonthlySpending::fundAfter(std::size_t i) const {
    std::int64_t fund = fundBefore;
    // Month `i` is included, and an `i` past the end gives the last balance. From 10000 with 2500
    // in and 4000 out, month 0 ends at 8500.
    for (std::size_t m = 0; m <= i && m < months.size(); ++m) fund += months[m].toFund - months[m].fromFund;
    return fund;
}

MonthlySpending monthlySpending(const LedgerState& state, int firstMonth, int monthCount) {
    MonthlySpending result;
    result.firstMonth = firstMonth;
    result.months.assign(static_cast<std::size_t>(std::max(monthCount, 0)), emptyCents(state));
    Adder adder{result.tooLarge};
    const int count = std::min(state.transactionCount, state.transactions.size());
    const TransactionRecord* records = state.transactions.raw().data();
    for (int i = 0; i < count; ++i) {
        const TransactionRecord& t = records[i];
        const int m = monthIndex(t.date);
        if (m >= firstMonth && m < firstMonth + monthCount) {
            book(state, t, result.months[static_cast<std::size_t>(m - firstMonth)], adder);
        } else if (m >= 0 && m < firstMonth && (t.kind == ToFund || t.kind == FromFund)) {
            const std::int64_t c = adder.cents(t.amount);
            adder.add(result.fundBefore, t.kind == ToFund ? c : -c);
        }
    }
    // The running fund balances must fit as well.
    std::int64_t fund = result.fundBefore;
    // The sum itself is dropped: fundAfter adds without a check, so its balances are tried here
    // for the flag.
    for (const CategoryCents& c : result.months) {
        adder.add(fund, c.toFund);
        adder.add(fund, -c.fromFund);
    }
    return result;
}

CategoryCents totalOf(const MonthlySpending& spending, bool* tooLargeOut) {
    CategoryCents sum;
    if (spending.months.empty()) return sum;
    sum.expense.assign(spending.months[0].expense.size(), 0);
    sum.income.assign(spending.months[0].income.size(), 0);
    bool tooLarge = false;
    Adder adder{tooLarge};
    for (const CategoryCents& c : spending.months) addInto(sum, c, adder);
    // Set but not cleared, so one flag can gather several totals; the caller starts it at false.
    if (tooLargeOut && tooLarge) *tooLargeOut = true;
    return sum;
}
