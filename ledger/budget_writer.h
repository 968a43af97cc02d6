// Inside ledger/ only: the budget file formatted through a sink, for the save and for budgetFileBytes.
#pragma once

#include <cstddef>
#include <functional>

#include "ledger/ledger.h"

namespace ledger_detail {

// Takes the next chunk of the file; false stops the formatting.
using ByteSink = std::function<bool(const char*, std::size_t)>;
// Formats the whole file through `sink`; false when the sink refused a chunk.
bool formatBudgetFile(const LedgerState& state, const ByteSink& sink);

}  // namespace ledger_detail
