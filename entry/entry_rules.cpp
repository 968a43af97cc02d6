/*
 * Turns typed dates and amounts, and clicks on the month grid, into values to store and text to
 * show. The functions keep no state of their own, and readEntryDate takes today's date as an
 * argument instead of asking the clock. pickedDay and dayCellOrigin both place the first of the
 * month through weekdayOf, so the two must change together.
 */
#include "entry/entry_rules.h"
#include "ledger/conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

std::string todayText() {
    return dateText(todayDate());
}

namespace {

std::vector<std::string> splitDateFields(std::string_view text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '-' || c == '/')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// An empty field gives "0" alone (there is no second character to keep).
std::string lastTwoWithZero(const std::string& field) {
    std::string s = "0" + field;
    return s.size() <= 2 ? s : s.substr(s.size() - 2);
}

}  // namespace

// "3/7/24" gives 20240307 and "03-07-2024"; missing fields count as empty and those past the third
// are ignored.
EntryDate readEntryDate(std::string_view boxText, std::string_view today) {
    std::string text = boxText.empty() ? std::string(today) : std::string(boxText);
    std::vector<std::string> fields = splitDateFields(text);
    fields.resize(std::max<std::size_t>(fields.size(), 3));
    std::string month = lastTwoWithZero(fields[0]);
    std::string day = lastTwoWithZero(fields[1]);
    std::string year = trimBlanks(fields[2]);
    if (year.size() == 2)
        year = "20" + year;
    else if (year.empty())
        year = std::string(today.substr(today.size() >= 4 ? today.size() - 4 : 0));
    double v = std::trunc(numberFromText(year + month + day));
    // A typed year can make the number far larger than a date field holds; keep it in range.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // The negated test also catches NaN, which would pass both plain comparisons and leave the
    // cast undefined.
    if (!(v >= lo)) v = (v != v) ? 0 : lo;
    if (v > hi) v = hi;
    return {static_cast<std::int32_t>(v), month + "-" + day + "-" + year};
}

int weekdayOf(int day, int month, int year) {
    const double k285 = static_cast<double>(2.85f);
    const double k001 = static_cast<double>(0.01f);
    // January and February put t below the year, so floor(t) counts them with the year before,
    // after its December.
    double t = year + (month - k285) / 12.0;
    double n =
        std::floor(std::floor(std::floor(367.0 * t) - 1.75 * std::floor(t) + day) - 0.75 * std::floor(k001 * t)) +
        1721119.0;
    long long w = (static_cast<long long>(n) - 3) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

int daysInMonth(int month, int year) {
    if (month == 2) return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    if (month >= 1 && month <= 7) return 30 + month % 2;
    // From August on it is the even months that have 31 days.
    return 30 + (month + 1) % 2;
}

int pickedDay(int x, int y, int month, int year) {
    int c = static_cast<int>(roundHalfEven((x - 2) / 21.0));
    int r = static_cast<int>(roundHalfEven((y - 38) / 15.0));
    if (r <= 0) return 0;
    // Rows and columns count from 1: (149, 53) is column 7 of row 1, day 1 if the month starts on
    // a Saturday.
    int day = (r - 1) * 7 + c - weekdayOf(1, month, year);
    return (day >= 1 && day <= daysInMonth(month, year)) ? day : 0;
}

void dayCellOrigin(int day, int month, int year, int& x, int& y) {
    // Cells count from 0: in a month starting on a Saturday, day 2 has index 7 and opens the
    // second row at (2, 58).
    int index = weekdayOf(1, month, year) + day - 1;
    x = 21 * (index % 7) + 2;
    y = 15 * (index / 7) + 43;
}

float singleAmount(double value) {
    if (value != value) return 0.0f;
    constexpr double top = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -top, top));
}

std::string committedAmountText(std::string_view cellText) {
    std::string t = moneyText(numberFromText(cellText));
    // Each side gets the full difference: five characters get three blanks before and three after.
    int p = 8 - static_cast<int>(t.size());
    if (p <= 0) return t;
    std::string pad(static_cast<std::size_t>(p), ' ');
    return pad + t + pad;
}
