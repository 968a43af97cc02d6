// The budget file's amount field: seven significant digits in the shortest plain form, or exponent form
// for ten million and more or for more than seven places after the point.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ledger/file_fields.h"

namespace {

using ledger_detail::putDigitPair;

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

// About 10^(i - 47): where a float's first digit moves on. Close is enough, sevenDigits corrects.
constexpr auto kDigitSteps = [] {
    std::array<double, 90> t{};
    double v = 1e-47;
    for (double& step : t) {
        step = v;
        v *= 10;
    }
    return t;
}();

// The decimal exponent of the first digit, from the binary one, then put right with one comparison.
// 1233 / 4096 is log10(2) closely enough for the exponents of a float.
int firstDigitExponent(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const int binary = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    const int e = (binary * 1233) >> 12;
    return e + (d >= kDigitSteps[static_cast<std::size_t>(e + 48)] ? 1 : 0);
}

// The integer part of x (0 <= x < 2^51) without a library call: the sum with 1.5 * 2^52 rounds to the
// nearest integer, which is one too high when it rounded up.
double floorSmall(double x) {
    constexpr double kNoFraction = 6755399441055744.0;
    const double r = (x + kNoFraction) - kNoFraction;
    return r > x ? r - 1 : r;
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
        const double frac = scaled - floorSmall(scaled);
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

char* writeAmountInFull(char* p, float value) {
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
    // The seven digits, then zeros: the plain forms below copy eight bytes at a time.
    char digits[16];
    const unsigned high = m / 10000, low = m % 10000;
    digits[0] = static_cast<char>('0' + high / 100);
    putDigitPair(digits + 1, high % 100);
    putDigitPair(digits + 3, low / 100);
    putDigitPair(digits + 5, low % 100);
    std::memset(digits + 7, '0', 9);
    // The trailing zeros counted without a branch a money amount would mispredict.
    const int significant = 7 - (m % 10 == 0) - (m % 100 == 0) - (m % 1000 == 0) - (m % 10000 == 0) -
                            (m % 100000 == 0) - (m % 1000000 == 0);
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
        std::memcpy(p, digits, 8);
        p += e + 1;
        if (places > 0) {
            *p = '.';
            std::memcpy(p + 1, digits + e + 1, 8);
            p += 1 + places;
        }
    } else {
        *p = '.';
        std::memcpy(p + 1, "00000000", 8);
        std::memcpy(p - e, digits, 8);
        p += significant - e;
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
