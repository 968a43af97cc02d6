// The ledger as CSV for spreadsheets: RFC 4180 quoting, UTF-8, ISO 8601 dates.
#pragma once

#include <string>
#include <string_view>

#include "ledger/ledger.h"

// One header line, then one line per transaction in date order (oldest first, file order within a day).
std::string ledgerCsv(const LedgerState& state);
