// The Search window: the transactions whose text holds what the user typed, listed in the main window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/state.h"

inline constexpr int kSearchTextBox = 295;
inline constexpr int kSearchButton = 296;
inline constexpr const char* kSearchTitle = "Search";
inline constexpr const char* kSearchResultsTitle = "Matching Transactions Found";

// Opens a new modeless Search window (searchWindow names it) and returns at once.
void openSearchWindow();

// The text a transaction is searched in, lower-cased, written over out (whose buffer is reused): date,
// trimmed name, amount, payment, then each split's stored category name (blanks kept) and amount.
void buildTransactionSearchText(const LedgerState& state, const TransactionRecord& t, std::string& out);
// Positions, in array order, of the transactions whose search text holds key (lower-cased already).
std::vector<std::int32_t> findMatchingTransactions(const LedgerState& state, std::string_view key);
