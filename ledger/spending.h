// Spending per category: what the transactions booked to each category, month by month, in whole cents
// of the amounts as the lists show them. Expense and From fund transactions spend (From fund pays from
// the savings fund); To fund transfers are saving, not spending, and count only as money into the fund;
// Income is received into the income catalog. The part of an amount that its splits do not cover (splits
// whose category is unknown included) is booked as unsplit.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ledger/state.h"

inline bool isSpending(int kind) {
    return kind == Expense || kind == FromFund;
}

// An amount in whole cents, rounded as moneyText shows it; nothing for an amount past ten trillion
// (and for a value that is not a number), which no sum could hold exactly.
std::optional<std::int64_t> centsOf(double value);
// The same for a record's amount, faster: a float times 100 is exact in a double, so no check is needed.
inline std::optional<std::int64_t> centsOf(float amount) {
    const double cents = (amount < 0 ? -static_cast<double>(amount) : static_cast<double>(amount)) * 100.0;
    if (!(cents < 1e15)) return std::nullopt;  // also a value that is not a number
    const auto whole = static_cast<std::int64_t>(cents);
    const std::int64_t c = whole + (cents - static_cast<double>(whole) >= 0.5 ? 1 : 0);
    return amount < 0 ? -c : c;
}

// Months are counted as year * 12 + month - 1, so spans cross years by plain arithmetic.
inline int monthIndex(std::int32_t date) {
    const int month = date / 100 % 100;
    return month >= 1 && month <= 12 && date > 0 ? date / 10000 * 12 + month - 1 : -1;
}

struct CategoryCents {
    std::vector<std::int64_t> expense;  // by position in expenseCategories (element position - 1)
    std::vector<std::int64_t> income;   // by position in incomeCategories
    std::int64_t expenseUnsplit = 0, incomeUnsplit = 0;
    std::int64_t spent = 0, received = 0;  // whole amounts of spending and of income
    std::int64_t toFund = 0, fromFund = 0;
};

struct MonthlySpending {
    int firstMonth = 0;                 // a monthIndex
    std::vector<CategoryCents> months;  // the span's months in order
    std::int64_t fundBefore = 0;        // the fund's balance before the first month
    bool tooLarge = false;              // some amount or sum was too large to count in cents
    // The fund's balance at the end of month i of the span.
    std::int64_t fundAfter(std::size_t i) const;
};

// One pass over the ledger; transactions outside the months only move the fund's opening balance (when
// older) or are left out (when newer, or with a date of no month).
MonthlySpending monthlySpending(const LedgerState& state, int firstMonth, int monthCount);
// The months of a span added up; *tooLarge (when given) is set when a sum overflows.
CategoryCents totalOf(const MonthlySpending& spending, bool* tooLarge = nullptr);
