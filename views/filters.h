// The Transaction Filters window: a date range and boxes for flags, kinds and categories choose the
// transactions the main window lists, newest first.
#pragma once

#include <cstdint>
#include <vector>

#include "ledger/state.h"

inline constexpr const char* kFiltersTitle = "Transaction Filters";
inline constexpr const char* kFilteredTitle = "Filtered Budget Transactions";
inline constexpr const char* kFiltersHint = "Select option for dates, then check boxes for transactions to show";
inline constexpr const char* kFiltersClosedCaption = "Exit Program";

// Date options, "This month" .. "All time".
inline constexpr int kThisMonthOption = 251;
inline constexpr int kLastMonthOption = 252;
inline constexpr int kThreeMonthsOption = 253;
inline constexpr int kSixMonthsOption = 254;
inline constexpr int kOneYearOption = 255;
inline constexpr int kAllTimeOption = 256;
// Box kFirstFlagBox + b stands for bit b: Essential, Fixed, Automatic, the four kinds, then one box per
// expense category and one per income category.
inline constexpr int kFirstFlagBox = 200;
inline constexpr int kFirstCategoryBit = 7;
// The box of bit b: 200 + b up to the date options' ids (251 ..), past them 1000 + b, so that large
// catalogs never give a box the id of an option, a button or the status bar.
constexpr int filterBoxId(int bit) {
    return bit <= 50 ? kFirstFlagBox + bit : 1000 + bit;
}
inline constexpr int kClearButton = 291;
inline constexpr int kShowButton = 292;
inline constexpr int kFiltersStatusBar = 293;

// Opens a new Filters window (filtersWindow names it) and returns only once it has been destroyed; every
// other window keeps working meanwhile.
void openFiltersWindow();

// The first day of the range an option chooses, from today's month and year (any other option: this month).
std::int32_t filterStartDate(int option, std::int32_t today);

// One set of bits per transaction, as wide as the boxes need (7 + one per category box).
class TransactionFlags {
  public:
    // The window's boxes: expenseBoxes and incomeBoxes categories; a category past them sets no bit.
    void build(const LedgerState& state, int expenseBoxes, int incomeBoxes);
    // The same with a box for each category id given (box k: the category whose id is ids[k]).
    void build(const LedgerState& state, const std::vector<int>& expenseIds, const std::vector<int>& incomeIds);
    int bits() const { return bits_; }
    int words() const { return words_; }
    bool has(int record, int bit) const;
    // Positions, in array order, of the transactions dated on or after startDate that share a bit with mask
    // (words() words).
    std::vector<std::int32_t> select(const LedgerState& state, std::int32_t startDate,
                                     const std::vector<std::uint64_t>& mask) const;

  private:
    int bits_ = kFirstCategoryBit;
    int words_ = 1;
    int count_ = 0;
    std::vector<std::uint64_t> sets_;  // transaction i's words start at (i - 1) * words_
};
