// The small conversions every window shares: one implementation each.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "ledger/ledger.h"

int compareNames(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, bytes above 127 sort after the ASCII letters whether or not char
        // is signed.
        const auto x = static_cast<unsigned char>(lowerAnsi(a[i]));
        const auto y = static_cast<unsigned char>(lowerAnsi(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {

int digitIn(char c, int base) {
    int d;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    else
        return -1;
    // A digit too large for the base ends the number just as a stray character does: "&O18" reads
    // as 1.
    return d < base ? d : -1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

namespace {

std::size_t afterLeadingBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    return i;
}

// "&H1F", "&B101", "&O17", "&Q17", "&17": a whole number in another base, from the "&" at s[i].
double basedNumber(std::string_view s, std::size_t i, bool& found) {
    const std::size_t n = s.size();
    ++i;
    if (i >= n) return 0;
    int base;
    // Setting this bit lower-cases a letter, so "&H" and "&h" match alike. The digit test below
    // goes back to the untouched character.
    const char c = static_cast<char>(s[i] | 0x20);
    if (c == 'h') {
        base = 16;
        ++i;
    } else if (c == 'b') {
        base = 2;
        ++i;
    } else if (c == 'o' || c == 'q') {
        base = 8;
        ++i;
    } else if (isDigit(s[i])) {
        base = 8;
    } else {
        return 0;
    }
    // Summed in a double, so a long run of digits loses precision rather than wrapping round, and
    // "&HFFFF" is 65535, not a negative number.
    double v = 0;
    for (int d; i < n && (d = digitIn(s[i], base)) >= 0; ++i) {
        v = v * base + d;
        found = true;
    }
    return v;
}

// The decimal digits of a number, as an exact mantissa and a power of ten while they fit.
struct Decimal {
    bool negative = false;
    std::uint64_t mantissa = 0;
    int digits = 0;        // significant digits taken into the mantissa
    int exp10 = 0;         // power of ten to apply to the mantissa
    bool inexact = false;  // more digits than the mantissa holds: the slow, exact path decides
    bool any = false;
    std::size_t end = 0;  // just after the last digit
};

// Adds one digit, keeping the value equal to mantissa times 10^exp10 while nothing is dropped.
// Leading zeros use up no digits but still count after the point: "0.05" ends with mantissa 5 and
// exp10 -2.
void takeDigit(Decimal& d, char c, bool afterPoint) {
    d.any = true;
    if (d.mantissa == 0 && c == '0') {
        if (afterPoint) --d.exp10;
        return;
    }
    // Nineteen digits always fit in 64 bits; a twentieth might not.
    if (d.digits < 19) {
        d.mantissa = d.mantissa * 10 + static_cast<unsigned>(c - '0');
        ++d.digits;
        if (afterPoint) --d.exp10;
    } else {
        // A dropped digit before the point still makes the number ten times larger, while one
        // after it changes only the precision.
        if (!afterPoint) ++d.exp10;
        d.inexact = true;
    }
}

Decimal decimalAt(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    Decimal d;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        d.negative = s[i] == '-';
        ++i;
    }
    for (; i < n && isDigit(s[i]); ++i) takeDigit(d, s[i], false);
    if (i < n && s[i] == '.')
        for (++i; i < n && isDigit(s[i]); ++i) takeDigit(d, s[i], true);
    d.end = i;
    return d;
}

// The exponent after the mantissa ("E+7", "e-3"); 0, with `i` unmoved, when none follows.
int exponentAt(std::string_view s, std::size_t& i) {
    const std::size_t n = s.size();
    if (i >= n || (s[i] != 'e' && s[i] != 'E')) return 0;
    std::size_t j = i + 1;
    bool negative = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) {
        negative = s[j] == '-';
        ++j;
    }
    // Without a digit the "e" is not part of the number: "5e+" reads as 5, and i stays where it
    // was.
    if (j >= n || !isDigit(s[j])) return 0;
    int exponent = 0;
    // Digits past the cap are still stepped over but no longer added, so the exponent stays below
    // 1,000,000 and the int cannot overflow.
    for (; j < n && isDigit(s[j]); ++j)
        if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
    i = j;
    return negative ? -exponent : exponent;
}

// Rare forms (long mantissas, big exponents): the exact conversion, locale-free.
double exactly(std::string_view s, std::size_t start, const Decimal& d, int exponent) {
    std::string clean;
    clean.reserve(d.end - start + 16);
    // from_chars takes no leading plus, so it is left out. The point is copied as it stands, which
    // is why only the exponent written in the text is appended and not exp10.
    for (std::size_t k = start; k < d.end; ++k)
        if (s[k] != '+') clean.push_back(s[k]);
    if (clean == "-" || clean.empty()) return 0;
    clean += 'e';
    clean += std::to_string(exponent);
    double v = 0;
    const char* first = clean.data();
    if (*first == '.' || (*first == '-' && first[1] == '.')) {
        clean.insert(clean.begin() + (*first == '-' ? 1 : 0), '0');
        // The insertion may have moved the string's storage, so the pointer is taken again.
        first = clean.data();
    }
    const auto res = std::from_chars(first, clean.data() + clean.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero (with its sign). The decimal point's place
        // decides which, not the exponent alone: 400 digits with no exponent are too large.
        const bool huge = d.digits + d.exp10 + exponent > 0;
        // from_chars leaves v alone when out of range, so the result is set here. "1e400" gives 1
        // + 0 + 400, above zero, hence infinity; "1e-400" gives -399, hence zero.
        v = huge ? HUGE_VAL : 0.0;
        if (clean[0] == '-') v = -v;
    }
    return v;
}

}  // namespace

double numberFromText(std::string_view s, bool& found) {
    found = false;
    const std::size_t start = afterLeadingBlanks(s);
    if (start < s.size() && s[start] == '&') return basedNumber(s, start, found);
    const Decimal d = decimalAt(s, start);
    if (!d.any) return 0;
    found = true;
    std::size_t i = d.end;
    const int exponent = exponentAt(s, i);
    // Zero is settled here, keeping its sign, so that even "0e999" never reaches the scaling
    // below.
    if (d.mantissa == 0) return d.negative ? -0.0 : 0.0;
    const int total = d.exp10 + exponent;
    // Whole numbers up to 2^53 and powers of ten up to 10^22 are exact in a double; beyond either
    // limit the single rounding is lost. "1.25e3" has mantissa 125 and total -2 + 3 = 1, giving
    // 1250.
    if (!d.inexact && d.mantissa <= (std::uint64_t{1} << 53) && total >= -22 && total <= 22) {
        // Both operands exact, so one rounding: the same value the exact conversion gives.
        double v = static_cast<double>(d.mantissa);
        v = total >= 0 ? v * kPowersOfTen[total] : v / kPowersOfTen[-total];
        return d.negative ? -v : v;
    }
    return exactly(s, start, d, exponent);
}

double numberFromText(std::string_view s) {
    bool found = false;
    return numberFromText(s, found);
}

void appendDateText(std::string& out, std::int32_t date) {
    if (date >= 10000000 && date <= 99999999) {
        // The usual eight digits, without a temporary.
        char d[8];
        for (int i = 7, v = date; i >= 0; --i, v /= 10) d[i] = static_cast<char>('0' + v % 10);
        const char text[10] = {d[4], d[5], '-', d[6], d[7], '-', d[0], d[1], d[2], d[3]};
        out.append(text, sizeof text);
        return;
    }
    // Other lengths are cut by position, not checked as dates: 1234567 gives "56-67-1234" and 0
    // gives "-0-0". The wider type lets the most negative date be negated without overflow.
    long long v = date;
    if (v < 0) v = -v;
    const std::string d = std::to_string(v);
    auto mid = [&](std::size_t from, std::size_t len) { return from < d.size() ? d.substr(from, len) : std::string(); };
    const std::string right2 = d.size() >= 2 ? d.substr(d.size() - 2) : d;
    out += mid(4, 2) + "-" + right2 + "-" + d.substr(0, 4);
}

std::string dateText(std::int32_t date) {
    std::string out;
    appendDateText(out, date);
    return out;
}

// Works on the magnitude, so moneyText has to add the sign. 0.125 is exactly 12.5 cents and gives
// 13. 1.005 lies just below its half cent and its product is rounded, so it gives -1 and moneyText
// prints the value's own digits, "1.00".
long long moneyCents(double value) {
    if (std::isnan(value)) return 0;
    const double magnitude = std::fabs(value);
    const double cents = magnitude * 100.0;
    // Infinity fails this test too and leaves as -1.
    if (!(cents < 9e15)) return -1;
    const double below = std::floor(cents);
    const double frac = cents - below;
    // Exact product: round to nearest, and an exact half cent away from zero, as by hand.
    if (std::fma(magnitude, 100.0, -cents) == 0.0) return static_cast<long long>(below) + (frac >= 0.5 ? 1 : 0);
    // The product was rounded, so its fraction is believed only when clearly to one side of the
    // half.
    if (std::fabs(frac - 0.5) > 1e-6) return static_cast<long long>(below) + (frac > 0.5 ? 1 : 0);
    return -1;
}

std::string moneyText(double value) {
    // Large enough for the longest double in fixed form: 309 digits, the point, two decimals and
    // the sign.
    char buf[400];
    char* p = buf + 1;  // room for the sign
    const long long c = moneyCents(value);
    if (c >= 0) {
        p = std::to_chars(p, buf + sizeof buf, c / 100).ptr;
        *p++ = '.';
        *p++ = static_cast<char>('0' + (c % 100) / 10);
        *p++ = static_cast<char>('0' + c % 10);
        // An amount that rounds to nothing shows no minus: -0.001 gives "0.00".
        if (c == 0) return std::string(buf + 1, p);
    } else {
        const double magnitude = std::fabs(value);
        p = std::to_chars(p, buf + sizeof buf, magnitude, std::chars_format::fixed, 2).ptr;
        // The same rule for the printed digits: nothing but zeros and the point means no sign.
        if (std::string_view(buf + 1, static_cast<std::size_t>(p - buf - 1)).find_first_not_of("0.") ==
            std::string_view::npos)
            return std::string(buf + 1, p);
    }
    if (value < 0) {
        buf[0] = '-';
        return std::string(buf, p);
    }
    return std::string(buf + 1, p);
}

std::string kindText(int kind) {
    switch (kind) {
    case Expense: return "Expense";
    case Income: return "Income";
    case ToFund: return "To fund";
    case FromFund: return "From fund";
    default: return "";
    }
}

std::string_view paymentName(int payment) {
    return payment >= 1 && payment <= 6 ? kPaymentNames[payment - 1] : "";
}

std::string paymentText(const LedgerState& state, int payment) {
    if (payment < 1 || payment > 5) return "";
    // The ledger's own names come first; the built-in name serves only where its list is too
    // short.
    if (payment <= state.paymentNames.size()) return state.paymentNames(payment);
    return std::string(paymentName(payment));
}

const CategoryRecord* splitCategoryRecord(const LedgerState& state, const TransactionRecord& t, int j) {
    if (j < 1 || j > 4) return nullptr;
    return categoryById(state, t.kind == Income, t.splitCat(j));
}

// Goes from id to position through the index map, because inserting a category moves positions but
// not ids. The map must be in step with the catalog: the checks catch a position out of range, not
// one that points at the wrong record. The result points into the state's own array, so it should
// not be kept across a change to the catalog.
const CategoryRecord* categoryById(const LedgerState& state, bool income, int id) {
    const Array1<std::int32_t>& map = income ? state.incomeIndexById : state.expenseIndexById;
    const Array1<CategoryRecord>& cats = income ? state.incomeCategories : state.expenseCategories;
    const int count = income ? state.incomeCount : state.expenseCount;
    if (id < 1 || id > map.size() || id > count) return nullptr;
    const int p = map(id);
    if (p < 1 || p > count || p > cats.size()) return nullptr;
    return &cats(p);
}
