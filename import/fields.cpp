// Amounts, dates and text encodings of statements.
#include "import/fields.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/ansi.h"

// Turns the loose field texts of bank statements into checked values: amounts as doubles, dates as
// packed yyyymmdd integers, and text as UTF-8 or single-byte names. parseAmount peels signs and
// currency off a shrinking view before judging the digits. parseDate and DateOrderGuess share
// datePart and splitDate, so the guess sees the same fields that are later parsed, and its order()
// is meant to be asked once the texts have been seen. Both date parsers end in validDate and give
// 0 on failure. Validation and name conversion share one UTF-8 decoder.
std::string_view trimSpace(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

namespace {

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The view changes only on a match, so callers can try one prefix after another. A text shorter
// than the prefix just compares unequal, since substr clamps its length.
bool stripPrefix(std::string_view& s, std::string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
}

bool stripSuffix(std::string_view& s, std::string_view suffix) {
    // The size test must come first: the unsigned subtraction would wrap for a short text and
    // substr would throw.
    if (s.size() < suffix.size() || s.substr(s.size() - suffix.size()) != suffix) return false;
    s.remove_suffix(suffix.size());
    return true;
}

// Takes off one sign, at either end. parseAmount calls it both before and after the sign step, so
// "$-5" and "-$5" both come down to "5".
void stripCurrency(std::string_view& s) {
    for (std::string_view sign : {"$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5"}) {
        if (stripPrefix(s, sign) || stripSuffix(s, sign)) {
            s = trimSpace(s);
            return;
        }
    }
}

// Digits with an optional grouping character between groups of three; the first group 1..3 digits.
bool groupedDigits(std::string_view s, char group, std::string& digits) {
    // Without a grouping character the run of digits may have any length, so "1234567" passes as
    // well as "1,234,567".
    if (s.find(group) == std::string_view::npos) {
        if (!allDigits(s)) return false;
        digits.append(s);
        return true;
    }
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t end = s.find(group, start);
        const std::string_view part = s.substr(start, end == std::string_view::npos ? s.npos : end - start);
        // An empty part fails allDigits, which refuses a leading, trailing or doubled grouping
        // character. "12,34" fails because its second part has two digits. Digits of earlier parts
        // may already be appended on failure, so the caller must drop them.
        if (!allDigits(part) || (first ? part.size() > 3 : part.size() != 3)) return false;
        digits.append(part);
        first = false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace

bool parseAmount(std::string_view text, DecimalMark mark, double& value) {
    std::string_view s = trimSpace(text);
    bool negative = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = trimSpace(s.substr(1, s.size() - 2));
    }
    stripCurrency(s);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        // Signs combine rather than overwrite: "(-5)" is negated twice and comes out as 5.
        negative = negative != (s.front() == '-');
        s = trimSpace(s.substr(1));
    } else if (!s.empty() && s.back() == '-') {
        negative = !negative;
        s = trimSpace(s.substr(0, s.size() - 1));
    }
    stripCurrency(s);
    if (s.empty() || s.size() > 24) return false;
    const std::size_t lastPoint = s.rfind('.'), lastComma = s.rfind(',');
    char decimal = '.';
    if (mark == DecimalMark::Comma)
        decimal = ',';
    else if (mark == DecimalMark::Auto) {
        // With both characters present the later one is the decimal mark: "1.234,56" has its comma
        // last. With one kind only, a single occurrence is the mark, so "1,234" reads as 1.234,
        // while a repeated one must be grouping, so "1,234,567" keeps its commas as separators.
        if (lastPoint != s.npos && lastComma != s.npos)
            decimal = lastPoint > lastComma ? '.' : ',';
        else if (lastComma != s.npos)
            decimal = s.find(',') == lastComma ? ',' : '.';
        else
            decimal = s.find('.') == lastPoint ? '.' : ',';
    }
    const char group = decimal == '.' ? ',' : '.';
    const std::size_t at = s.rfind(decimal);
    std::string digits;
    const std::string_view whole = at == s.npos ? s : s.substr(0, at);
    // An empty whole part is accepted only before a decimal mark, so ".5" passes.
    if (!(whole.empty() && at != s.npos) && !groupedDigits(whole, group, digits)) return false;
    if (at != s.npos) {
        const std::string_view fraction = s.substr(at + 1);
        // `at` is the last mark, so an earlier one means there are two, and the text is refused.
        if (s.find(decimal) != at || (!fraction.empty() && !allDigits(fraction))) return false;
        if (whole.empty() && fraction.empty()) return false;
        digits += '.';
        digits.append(fraction);
    }
    if (digits.size() > 18) return false;
    // `value` is written only from here on; a refused text leaves the caller's variable as it was.
    value = std::strtod(digits.c_str(), nullptr);
    if (negative) value = -value;
    return true;
}

// "12,5" needs Comma, because as a grouped number its last part is too short. "1,234" needs
// neither mark: it reads as 1.234 with one and 1234 with the other.
bool amountNeedsMark(std::string_view text, DecimalMark mark) {
    double v = 0;
    const DecimalMark other = mark == DecimalMark::Comma ? DecimalMark::Point : DecimalMark::Comma;
    return parseAmount(text, mark, v) && !parseAmount(text, other, v);
}

bool validDate(int year, int month, int day) {
    // The month is checked before it indexes the table, and the year range keeps packed dates at
    // eight digits.
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {

// The date part of a text: blanks after a separator dropped (" 1/ 2/25"), then cut at a time of day.
std::string datePart(std::string_view text) {
    std::string s;
    const std::string_view t = trimSpace(text);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == ' ' && !s.empty() && std::strchr("/-.'", s.back())) continue;
        // The T counts as the start of a time only after eight characters, enough for
        // "20251231T1200" to leave "20251231".
        if (c == ' ' || (c == 'T' && s.size() >= 8)) break;
        s += c;
    }
    return s;
}

// The three digit runs in the order written. `separator` keeps the first one that is not an
// apostrophe, so "12/31'25" has '/' there and the apostrophe flag set.
struct DateFields {
    std::string f[3];
    char separator = 0;
    bool apostrophe = false;
};

bool splitDate(const std::string& s, DateFields& d) {
    int n = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            d.f[n] += c;
        } else if (std::strchr("/-.'", c) && c != 0) {
            if (c == '\'') d.apostrophe = true;
            if (c != '\'' && d.separator == 0) d.separator = c;
            // Leaving at the third separator also keeps `n` a valid index into `f`.
            if (++n > 2) return false;
        } else {
            return false;
        }
    }
    return n == 2 && !d.f[0].empty() && !d.f[1].empty() && !d.f[2].empty();
}

// Two digits pivot at 70: "69" is 2069 and "70" is 1970, but after an apostrophe the year is in
// the 2000s whatever its value. Other lengths give 0, which validDate refuses.
int yearOf(const std::string& y, bool apostrophe) {
    const int v = std::atoi(y.c_str());
    if (y.size() == 4) return v;
    if (y.size() == 1 || y.size() == 2) return apostrophe || v < 70 ? 2000 + v : 1900 + v;
    return 0;
}

}  // namespace

std::int32_t parseDate(std::string_view text, DateOrder order) {
    const std::string s = datePart(text);
    if (s.size() == 8 && allDigits(s)) {
        const int v = std::atoi(s.c_str());
        return validDate(v / 10000, v / 100 % 100, v % 100) ? v : 0;
    }
    DateFields d;
    // The length limit leaves at most eight digits to a field, so atoi cannot overflow.
    if (s.size() > 12 || !splitDate(s, d)) return 0;
    int year, month, day;
    if (d.f[0].size() == 4 && !d.apostrophe) {
        year = std::atoi(d.f[0].c_str()), month = std::atoi(d.f[1].c_str()), day = std::atoi(d.f[2].c_str());
        if (d.f[1].size() > 2 || d.f[2].size() > 2) return 0;
    } else {
        if (d.f[0].size() > 2 || d.f[1].size() > 2) return 0;
        // A dot decides only under Auto; an explicit Mdy still reads a dotted date month first.
        const bool dayFirst = order == DateOrder::Dmy || (order == DateOrder::Auto && d.separator == '.');
        const int a = std::atoi(d.f[0].c_str()), b = std::atoi(d.f[1].c_str());
        day = dayFirst ? a : b;
        month = dayFirst ? b : a;
        year = yearOf(d.f[2], d.apostrophe);
    }
    return validDate(year, month, day) ? year * 10000 + month * 100 + day : 0;
}

void DateOrderGuess::see(std::string_view text) {
    DateFields d;
    const std::string s = datePart(text);
    // Compact and year-first dates say nothing about the order and are passed over.
    if (s.size() > 12 || !splitDate(s, d) || d.f[0].size() > 2) return;
    if (std::atoi(d.f[0].c_str()) > 12) dayFirstSeen = true;
    if (std::atoi(d.f[1].c_str()) > 12) monthFirstSeen = true;
}

// Equal flags mean no evidence or contradicting evidence.
DateOrder DateOrderGuess::order() const {
    if (dayFirstSeen == monthFirstSeen) return DateOrder::Auto;
    return dayFirstSeen ? DateOrder::Dmy : DateOrder::Mdy;
}

std::int32_t parseDateFormat(std::string_view text, std::string_view format) {
    static const char* kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string_view t = trimSpace(text);
    std::size_t i = 0;
    // A part the format never names stays 0 and makes validDate fail.
    int year = 0, month = 0, day = 0;
    // Reads at most `maxDigits` digits at the cursor and returns how many it found. The cap lets
    // "%Y%m%d" split "20251231" without separators.
    auto number = [&](std::size_t maxDigits, int& out) {
        std::size_t n = 0;
        out = 0;
        while (i < t.size() && n < maxDigits && t[i] >= '0' && t[i] <= '9') out = out * 10 + (t[i++] - '0'), ++n;
        return n;
    };
    for (std::size_t f = 0; f < format.size(); ++f) {
        const char c = format[f];
        if (c == ' ') {
            while (i < t.size() && t[i] == ' ') ++i;
            continue;
        }
        if (c != '%' || f + 1 == format.size()) {
            if (i >= t.size() || t[i] != c) return 0;
            ++i;
            continue;
        }
        switch (format[++f]) {
        case 'Y':
            if (number(4, year) != 4) return 0;
            break;
        case 'y': {
            int y = 0;
            if (number(2, y) != 2) return 0;
            year = y < 70 ? 2000 + y : 1900 + y;
            break;
        }
        case 'm':
            if (number(2, month) == 0) return 0;
            break;
        case 'd':
        case 'e':
            while (format[f] == 'e' && i < t.size() && t[i] == ' ') ++i;
            if (number(2, day) == 0) return 0;
            break;
        case 'b':
        case 'B': {
            month = 0;
            for (int m = 0; m < 12 && month == 0; ++m) {
                const std::string_view name(kMonths[m]);
                if (t.size() - i >= 3 && lowerAnsi(t.substr(i, 3)) == name) month = m + 1;
            }
            if (month == 0) return 0;
            // Both forms match on three letters; %B then swallows the letters that follow, so
            // "December" is used up whole, while %b would leave "ember" for the next format
            // character.
            i += 3;
            while (format[f] == 'B' && i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) ++i;
            break;
        }
        case '%':
            if (i >= t.size() || t[i] != '%') return 0;
            ++i;
            break;
        default: return 0;
        }
    }
    if (i != t.size()) return 0;
    return validDate(year, month, day) ? year * 10000 + month * 100 + day : 0;
}

namespace {

// The next code point of UTF-8 at `i`; -1 (one byte consumed) for a byte that starts none.
long nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // The bound is loosened by one for a single byte, which may be the last; a longer sequence
    // must have its final byte inside the text.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return -1;
    }
    // The mask keeps the lead byte's payload. For E2 82 AC it gives 2, then 0x82, then 0x20AC.
    long cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh.
            ++i;
            return -1;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    static const long kMin[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms such as C0 80, surrogates, and values beyond Unicode's range.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

bool validUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();)
        if (nextCodePoint(bytes, i) < 0) return false;
    return true;
}

std::string asUtf8(std::string_view bytes) {
    // The mark goes before the validity test, so it is dropped even when the rest is then read as
    // ANSI.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (validUtf8(bytes)) return std::string(bytes);
    return utf8FromAnsi(bytes);
}

// Each code point yields at most one output byte. `replaced` is added to, not reset, so one
// counter can run over several calls; it also counts characters later cut off by `limit`.
std::string ledgerText(std::string_view utf8, std::size_t limit, int& replaced) {
    std::string out;
    bool blank = true;  // drops leading blanks and runs
    for (std::size_t i = 0; i < utf8.size();) {
        const long cp = nextCodePoint(utf8, i);
        char byte = '?';
        if (cp < 0) {
            ++replaced;
        } else if (cp <= 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0xA0 ||
                   (cp >= 0x2000 && cp <= 0x200B) || cp == 0x2028 || cp == 0x2029 || cp == 0x3000 || cp == 0xFEFF) {
            byte = ' ';
        } else if (cp == '"') {
            byte = '\'';
        } else {
            const int b = ansiOfUnicode(static_cast<char32_t>(cp));
            if (b < 0)
                ++replaced;
            else
                byte = static_cast<char>(b);
        }
        if (byte == ' ') {
            if (blank) continue;
            blank = true;
        } else {
            blank = false;
        }
        out += byte;
    }
    // The cut comes before the trim because it can expose a blank: "ab cd" cut to 3 is "ab " and
    // ends as "ab".
    if (out.size() > limit) out.resize(limit);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}
