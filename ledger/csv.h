// The ledger as CSV for spreadsheets: RFC 4180 quoting, UTF-8, ISO 8601 dates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"

// One field in UTF-8, quoted when it holds a comma, a quote or a line break; a text that starts like
// a formula (= + - @ TAB CR) gets a leading apostrophe.
void appendCsvField(std::string& out, std::string_view ansi);
// A date as YYYY-MM-DD; a date that is no calendar date as its digits.
std::string isoDateText(std::int32_t date);
// The transactions' positions by date, oldest first and in file order within a day, as both exports list them.
std::vector<int> oldestFirstOrder(const LedgerState& state);
// One header line, then one line per transaction in date order (oldest first, file order within a day).
std::string ledgerCsv(const LedgerState& state);
