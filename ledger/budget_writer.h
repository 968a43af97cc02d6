// Inside ledger/ only: the budget file formatted through a sink, for the save and for budgetFileBytes.
#pragma once

#include <cstddef>
#include <functional>

#include "ledger/ledger.h"

namespace ledger_detail {

// Takes the next chunk of the file; false stops the formatting.
using ByteSink = std::function<bool(const char*, std::size_t)>;
// Sees the chunks of the file too, in order.
using ByteTap = std::function<void(const char*, std::size_t)>;
// Formats the whole file through `sink`; false when the sink refused a chunk. Where the file is formatted
// on several threads, `tap` may see a chunk on another thread while the sink takes another one, and may
// see a chunk the sink goes on to refuse.
bool formatBudgetFile(const LedgerState& state, const ByteSink& sink, const ByteTap* tap = nullptr);

}  // namespace ledger_detail
