// Generates realistic budget ledgers: large ones for the benchmarks, and one household's year for the
// sample file. Deterministic for a given seed.
#pragma once

#include <cstdint>

#include "ledger/ledger.h"

struct GeneratorOptions {
    int transactions = 10000;
    int distinctNames = 0;  // 0: a tenth of the transactions (at least 50)
    std::uint32_t seed = 1;
    std::int32_t firstDate = 20100101;
};

// The default template's catalogs (21 expense, 7 income categories, ids = positions).
void fillDefaultCatalogs(LedgerState& state);
// A ledger of many transactions over the years from firstDate, in date order.
LedgerState generateLedger(const GeneratorOptions& options);
// One household's year: a beginning balance, salaries, rent, groceries, bills, fund transfers, splits.
LedgerState generateHouseholdYear(int year, std::uint32_t seed);
