// A number per list row, kept in four bytes while each is a whole number of hundredths (money, or none),
// and as doubles from the first one that is not: a million balances then cost 4 MB instead of 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace tk {

class RowNumbers {
  public:
    // The hundredths that stand for "no number" (NaN).
    static constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min();

    RowNumbers() = default;
    RowNumbers(std::initializer_list<double> numbers);
    RowNumbers(const std::vector<double>& numbers);

    // Numbers given as hundredths (kNone for none), taken over with their room to grow.
    static RowNumbers ofHundredths(std::vector<std::int32_t> hundredths);
    // Hands the hundredths back (empty once the numbers are doubles), leaving no rows.
    std::vector<std::int32_t> takeHundredths();
    // The hundredths that read back as exactly v (kNone for NaN), or false when there are none.
    static bool hundredthsOf(double v, std::int32_t& out);
    static double fromHundredths(std::int32_t h) {
        return h == kNone ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(h) / 100.0;
    }

    std::size_t size() const { return wide_ ? doubles_.size() : hundredths_.size(); }
    bool empty() const { return size() == 0; }
    double operator[](std::size_t i) const { return wide_ ? doubles_[i] : fromHundredths(hundredths_[i]); }

    void reserve(std::size_t n);
    // n rows with no number.
    void assignNone(std::size_t n);
    void set(std::size_t i, double v);
    void setHundredths(std::size_t i, std::int32_t h);
    void insert(std::size_t i, double v);
    void erase(std::size_t i);
    // The first n numbers of from, into rows first, first + 1, ...
    void copyFrom(std::size_t first, const RowNumbers& from, std::size_t n);
    // Row i takes what row order[i] held.
    void permute(const std::vector<std::int32_t>& order);

  private:
    void widen();
    bool wide_ = false;
    std::vector<std::int32_t> hundredths_;  // while !wide_
    std::vector<double> doubles_;           // once wide_
};

}  // namespace tk
