// The budget file's amount field: seven significant digits in the shortest plain form, or exponent form
// for ten million and more or for more than seven places after the point.
#include <charconv>
#include <cmath>
#include <cstdint>

#include "ledger/file_fields.h"

namespace {

// Seven significant digits of d (> 0) as m (1000000..9999999) and the decimal exponent of the first one.
// Rounds the exact binary value, halves to even, as the C library's conversion does.
void exactDigits(double d, std::uint32_t& m, int& e) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 6);
    m = 0;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') m = m * 10 + static_cast<std::uint32_t>(*p - '0');
    // to_chars writes no terminator: read the exponent up to its end only.
    int exponent = 0;
    bool negative = false;
    for (++p; p < res.ptr; ++p) {
        if (*p == '-')
            negative = true;
        else if (*p >= '0' && *p <= '9')
            exponent = exponent * 10 + (*p - '0');
    }
    e = negative ? -exponent : exponent;
}

// The decimal exponent of the first digit; off by one at worst, which sevenDigits corrects.
int firstDigitExponent(double d) {
    if (d >= 1) {
        int e = 0;
        while (e < 38 && d >= kPowersOfTen[e + 1]) ++e;
        return e;
    }
    int e = -1;
    double limit = 0.1;
    while (e > -46 && d < limit) {
        --e;
        limit /= 10;
    }
    return e;
}

void sevenDigits(double d, std::uint32_t& m, int& e) {
    e = firstDigitExponent(d);
    for (int tries = 0; tries < 3; ++tries) {
        const int k = 6 - e;
        if (k < -22 || k > 22) break;
        const double scaled = k >= 0 ? d * kPowersOfTen[k] : d / kPowersOfTen[-k];
        if (scaled >= 1e7) {
            ++e;
            continue;
        }
        if (scaled < 1e6) {
            --e;
            continue;
        }
        const double frac = scaled - std::floor(scaled);
        // The product is off by far less than 1e-6, so only a value next to a half needs to know whether
        // it is exact; one that is not could sit on the other side of the half: the exact path decides.
        if (std::fabs(frac - 0.5) < 1e-6) {
            const bool exact =
                k >= 0 ? std::fma(d, kPowersOfTen[k], -scaled) == 0.0 : std::fma(scaled, kPowersOfTen[-k], -d) == 0.0;
            if (!exact) break;
        }
        double r = roundHalfEven(scaled);
        if (r >= 1e7) {
            r = 1e6;
            ++e;
        }
        m = static_cast<std::uint32_t>(r);
        return;
    }
    exactDigits(d, m, e);
}

}  // namespace

namespace ledger_detail {

char* writeAmount(char* p, float value) {
    if (!std::isfinite(value) || value == 0.0f) {
        *p++ = '0';
        return p;
    }
    double d = value;
    if (d < 0) {
        *p++ = '-';
        d = -d;
    }
    std::uint32_t m;
    int e;
    sevenDigits(d, m, e);
    char digits[7];
    for (int i = 6; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    int significant = 7;
    while (significant > 1 && digits[significant - 1] == '0') --significant;
    const int places = significant - 1 - e;
    if (e >= 7 || places > 7) {
        *p++ = digits[0];
        if (significant > 1) {
            *p++ = '.';
            for (int i = 1; i < significant; ++i) *p++ = digits[i];
        }
        *p++ = 'E';
        *p++ = e < 0 ? '-' : '+';
        const int a = e < 0 ? -e : e;
        if (a >= 10) *p++ = static_cast<char>('0' + a / 10);
        *p++ = static_cast<char>('0' + a % 10);
        return p;
    }
    if (e >= 0) {
        for (int i = 0; i <= e; ++i) *p++ = digits[i];
        if (significant > e + 1) {
            *p++ = '.';
            for (int i = e + 1; i < significant; ++i) *p++ = digits[i];
        }
    } else {
        *p++ = '.';
        for (int i = 0; i < -e - 1; ++i) *p++ = '0';
        for (int i = 0; i < significant; ++i) *p++ = digits[i];
    }
    return p;
}

void appendAmount(std::string& out, float value) {
    char buf[kMaxAmountChars];
    out.append(buf, writeAmount(buf, value));
}

}  // namespace ledger_detail

std::string amountFieldText(float value) {
    std::string out;
    ledger_detail::appendAmount(out, value);
    return out;
}
