// The catalog editor's rules over the ledger, apart from its window: cell texts, names, goals, Reset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/state.h"

// Four blanks, U+2713 CHECK MARK, four blanks: a set flag's cell.
inline constexpr std::u16string_view checkMarkText = u"    \u2713    ";
inline constexpr std::u16string_view clearFlagText = u"           ";  // eleven blanks

// A split's category id is one byte, so a catalog holds at most this many categories a split can name.
inline constexpr int kMaxCategories = 255;

// The catalog in view: 1 expenses, 2 incomes.
Array1<CategoryRecord>& catalogOf(LedgerState& state, int catalog);
std::int32_t& catalogCount(LedgerState& state, int catalog);

// A goal's cell: its digits with 8 - length blanks before and after (none from 8 digits on); 16 blanks for 0.
std::string goalCellText(std::int32_t goal);
// A typed goal: the text's leading number, 0 without one, rounded half to even (kept within 32 bits).
std::int32_t goalFromText(std::string_view text);
// The text centred as a committed goal shows it: trimmed, then 8 - length blanks each side.
std::string centredGoalText(std::string_view text);

// Trimmed and lower-cased, as names are compared.
std::string categoryKey(std::string_view name);
// A position of the catalog whose name has this key, 0 for none.
int findCategoryByKey(LedgerState& state, int catalog, std::string_view key);
// Inserts a category at position (1..count+1) with the name as typed (cut or filled to 29 bytes) and
// id count + 1; the later ones move down, keeping their ids.
void insertCategory(LedgerState& state, int catalog, int position, std::string_view name);

// After the template replaced the catalogs: drops every split whose id is above 21 (above 7 for an
// Income) or above the count of the catalog it refers to; the others keep their order.
void dropSplitsBeyondCatalogs(LedgerState& state);
