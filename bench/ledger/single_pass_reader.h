// The single-pass budget reader of commit 886d3af, the yardstick of the reader benchmarks.
#pragma once

#include <string>

#include "ledger/ledger.h"

namespace single_pass {

ReadReport readBudgetFile(LedgerState& state, const std::string& path);

}  // namespace single_pass
