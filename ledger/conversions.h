// The shared conversions: name order, numbers read from text, and the texts of dates, money, kinds and
// payments, one implementation each.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "base/ansi.h"
#include "base/numbers.h"
#include "ledger/state.h"

// Name order: lower-cased, byte by byte as unsigned over the common length, then shorter first.
// Returns <0, 0, >0.
int compareNames(std::string_view a, std::string_view b);

// Leading blanks, TAB, CR, LF skipped; "&H" hex, "&B" binary, "&O"/"&Q"/"&digits" octal; otherwise sign,
// digits, point, fraction, exponent. The rest is ignored; no number reads as 0.
double numberFromText(std::string_view text);
// The same, telling whether the text held a number at all ("abc", "" and "&H" hold none and read as 0).
double numberFromText(std::string_view text, bool& found);

std::string dateText(std::int32_t date);                         // 20240315 -> "03-15-2024"
std::string moneyText(double value);                             // picture "0.00"
std::string kindText(int kind);                                  // "Expense", "Income", "To fund", "From fund", or ""
std::string paymentText(const LedgerState& state, int payment);  // names 1..5, "" otherwise
// The category of split j (1-based) of a transaction, or nullptr when its id has no map entry.
const CategoryRecord* splitCategoryRecord(const LedgerState& state, const TransactionRecord& t, int j);
// The budget file's amount field: seven significant digits, shortest plain form or exponent form.
std::string amountFieldText(float value);

// Today's local date as YYYYMMDD (tests fix it, see ledger/testing.h).
std::int32_t todayDate();
// The time now (seconds since the epoch), as backups are named and kept by it (tests set it, see
// ledger/testing.h); todayDate follows it unless that is fixed itself.
std::time_t nowTime();
