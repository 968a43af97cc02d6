// The Settings window's cell texts, apart from its window: the flag cells and the goal cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Four blanks, U+2713 CHECK MARK, four blanks: a set flag's cell.
inline constexpr std::u16string_view checkMarkText = u"    \u2713    ";
inline constexpr std::u16string_view clearFlagText = u"           ";  // eleven blanks

// A goal's cell: its digits with 8 - length blanks before and after (none from 8 digits on); 16 blanks for 0.
std::string goalCellText(std::int32_t goal);
// A typed goal: the text's leading number, 0 without one, rounded half to even (kept within 32 bits).
std::int32_t goalFromText(std::string_view text);
// The text centred as a committed goal shows it: trimmed, then 8 - length blanks each side.
std::string centredGoalText(std::string_view text);
