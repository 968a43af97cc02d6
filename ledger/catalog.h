// The catalogs as the catalog editor changes them: finding a name, inserting a category, and the splits
// dropped when the template replaces both catalogs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/state.h"

// A split's category id is one byte, so a catalog holds at most this many categories a split can name.
inline constexpr int kMaxCategories = 255;

// The catalog in view: 1 expenses, 2 incomes.
Array1<CategoryRecord>& catalogOf(LedgerState& state, int catalog);
std::int32_t& catalogCount(LedgerState& state, int catalog);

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
