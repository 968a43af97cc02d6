// The fields statements share: amounts, dates, text encodings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "import/statement.h"

// An amount as banks write it: optional sign (or parentheses, or a trailing minus), an optional currency
// sign, digits with thousands separators, a decimal mark. Point/Comma fix the decimal mark; Auto takes the
// last of "." and "," as the mark when both appear and the one that appears otherwise. False when the text
// is anything else.
bool parseAmount(std::string_view text, DecimalMark mark, double& value);
// Whether the text reads as an amount with this mark only (so a file's mark can be told from its amounts).
bool amountNeedsMark(std::string_view text, DecimalMark mark);

bool validDate(int year, int month, int day);
// The usual date forms: 2025-12-31, 20251231, 12/31/2025, 12/31'25, 31.12.2025, 31/12/2025 (with Dmy).
// A dotted date is day first. Auto reads slashes as month first. 0 when it is not a date.
std::int32_t parseDate(std::string_view text, DateOrder order);
// Which order the slash dates of a file need: Dmy when some first field is above 12, Mdy when some second
// one is, Auto when neither (or both) is seen. Feed it every date text.
struct DateOrderGuess {
    bool dayFirstSeen = false, monthFirstSeen = false;
    void see(std::string_view text);
    DateOrder order() const;
};
// strftime-like: %Y four-digit year, %y two digits, %m month, %d or %e day, %b or %B an English month
// name, %% a percent sign; blanks in the format match any blanks. 0 when the text does not fit.
std::int32_t parseDateFormat(std::string_view text, std::string_view format);

// Bytes as UTF-8: kept when they are valid UTF-8 (a byte-order mark dropped), read as Windows-1252
// otherwise.
std::string asUtf8(std::string_view bytes);
bool validUtf8(std::string_view bytes);

// A UTF-8 text as a ledger name: control characters and runs of white space become one blank, the ends
// are trimmed, a double quote becomes ' (the budget file cannot hold one), characters Windows-1252 has
// no byte for become '?', and the result is cut to `limit` bytes. `replaced` counts the '?'.
std::string ledgerText(std::string_view utf8, std::size_t limit, int& replaced);

// Trimmed of blanks, TABs, CR and LF.
std::string_view trimSpace(std::string_view text);
