// The shared conversions: name order, numbers read from text, and the texts of dates, money, kinds and
// payments, one implementation each.
#pragma once

#include <cmath>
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

std::string dateText(std::int32_t date);                   // 20240315 -> "03-15-2024"
void appendDateText(std::string& out, std::int32_t date);  // dateText(date) added to out
std::string moneyText(double value);                       // picture "0.00"
// The whole cents moneyText shows for a value (its magnitude), or -1 where it shows the value's own
// digits instead (a product it cannot round with confidence, or past 9e15 cents). NaN shows 0.
long long moneyCents(double value);
// The same for a record's amount, without the fused multiply-add: a float times 100 is exact in a double.
// Inline: the running balance takes it for every row.
inline long long amountCents(float amount) {
    const double cents = std::fabs(static_cast<double>(amount)) * 100.0;
    if (!std::isfinite(cents) || cents >= 9e15) return moneyCents(amount);
    // Truncation is the floor here (0 <= cents < 9e15), without a call into the maths library.
    const auto below = static_cast<long long>(cents);
    return below + (cents - static_cast<double>(below) >= 0.5 ? 1 : 0);
}
std::string kindText(int kind);                                  // "Expense", "Income", "To fund", "From fund", or ""
std::string paymentText(const LedgerState& state, int payment);  // names 1..5, "" otherwise
// The name of payment method 1..6 ("None" included, which the list leaves blank), "" otherwise.
std::string_view paymentName(int payment);
// The category with an id in the income or the expense catalog, or nullptr when the id has no map entry.
const CategoryRecord* categoryById(const LedgerState& state, bool income, int id);
// The category of split j (1-based) of a transaction, or nullptr when its id has no map entry.
const CategoryRecord* splitCategoryRecord(const LedgerState& state, const TransactionRecord& t, int j);
// The budget file's amount field: seven significant digits, shortest plain form or exponent form.
std::string amountFieldText(float value);

// Today's local date as YYYYMMDD (tests fix it, see ledger/testing.h).
std::int32_t todayDate();
// The time now (seconds since the epoch), as backups are named and kept by it (tests set it, see
// ledger/testing.h); todayDate follows it unless that is fixed itself.
std::time_t nowTime();
