/*
 * Turns goals into centred cell text and typed text back into goals, so that every stored goal is
 * a 32-bit whole number.
 */
#include "views/settings_rules.h"

#include <cmath>
#include <limits>

#include "ledger/conversions.h"

std::string centredGoalText(std::string_view text) {
    std::string digits = trimBlanks(text);
    // "250" has 3 characters, so 5 blanks go on each side, 13 characters in all.
    const std::size_t side = digits.size() < 8 ? 8 - digits.size() : 0;
    return std::string(side, ' ') + digits + std::string(side, ' ');
}

std::string goalCellText(std::int32_t goal) {
    if (goal == 0) return std::string(16, ' ');
    return centredGoalText(std::to_string(goal));
}

std::int32_t goalFromText(std::string_view text) {
    const double value = roundHalfEven(numberFromText(trimBlanks(text)));
    // A typed 1e12 must not wrap around to some other goal.
    if (!(value == value)) return 0;
    // Clamping comes before the cast, because casting a double outside the 32-bit range is
    // undefined in C++.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
