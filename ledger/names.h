// The transaction name list and the fund balance, derived from the transactions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/state.h"

// Halving search with prefix matching: position when found, minus the insertion position when not,
// 0 for an empty list.
std::int32_t findTransactionName(const LedgerState& state, std::string_view key);
// Inserts a name at position pos (1..count+1) of transactionNames and counts it.
void insertTransactionName(LedgerState& state, int pos, const std::string& name);
void deriveNamesAndFund(LedgerState& state);
// The same in two steps, so the work can run beside other readers of the state: what it derives (it
// only reads the state), then the result put into the state.
struct DerivedNames {
    bool namesMade = false;  // false with no transactions: the list is left as it was
    Array1<std::string> names;
    std::int32_t nameCount = 0;
    float fundBalance = 0;
};
DerivedNames deriveNamesAndFundOf(const LedgerState& state);
void applyNamesAndFund(LedgerState& state, DerivedNames&& derived);
