// The ledger as CSV for spreadsheets: RFC 4180 quoting, UTF-8, ISO 8601 dates.
#pragma once

#include <string>
#include <string_view>

#include "ledger/ledger.h"

// Windows-1252 bytes as UTF-8.
std::string utf8FromAnsi(std::string_view text);
// One header line, then one line per transaction in date order (oldest first, file order within a day).
std::string ledgerCsv(const LedgerState& state);
