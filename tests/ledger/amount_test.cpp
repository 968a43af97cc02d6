/*
 * Checks the text amountFieldText gives for a float: at most seven significant digits, no zero
 * before the point, and an exponent only where the plain form would run too long. A fixed table
 * pins chosen values, then a slower formatter built on snprintf is the yardstick for random ones.
 * The last test sends the text through numberFromText and expects the same float back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "ledger/ledger.h"

namespace {

TEST(AmountField, Forms) {
    const std::pair<float, const char*> cases[] = {
        {12.5f, "12.5"},
        {300, "300"},
        {0.5f, ".5"},
        {-0.25f, "-.25"},
        {0, "0"},
        {-0.0f, "0"},
        {1234.56f, "1234.56"},
        {123456.78f, "123456.8"},
        {1234567.5f, "1234568"},
        {9999999, "9999999"},
        {9999999.5f, "1E+7"},
        {12345678, "1.234568E+7"},
        {10000000, "1E+7"},
        {-25000000, "-2.5E+7"},
        {0.1f, ".1"},
        {0.01f, ".01"},
        {0.0000001f, ".0000001"},
        {0.00000012f, "1.2E-7"},
        {0.00000001f, "1E-8"},
        {0.001234f, ".001234"},
        {1.0f / 3.0f, ".3333333"},
        {100.1f, "100.1"},
        {45.67f, "45.67"},
        {3.4e38f, "3.4E+38"},
        {7.777778e31f, "7.777778E+31"},
        {-1e30f, "-1E+30"},
        {1e-45f, "1.401298E-45"},
        // Whole cents, written straight from them, up to where the seventh digit gives out
        {99999.99f, "99999.99"},
        {-99999.99f, "-99999.99"},
        {20000, "20000"},
        {12345.67f, "12345.67"},
        {10.1f, "10.1"},
        {4.99f, "4.99"},
        {1, "1"},
        {0.05f, ".05"},
        {100000, "100000"},
        {0.005f, ".005"},
        {0.015f, ".015"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(amountFieldText(v), text) << v;
}

// The same rule written the slow way: the C library's seven digits, then the form chosen on text.
std::string referenceAmount(float value) {
    if (value == 0) return "0";
    char buf[64];
    // The sign is taken off here and put back below, so the loop meets only digits and the point.
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(value < 0 ? -value : value));
    std::string digits;
    for (const char* p = buf; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int e = std::atoi(std::strchr(buf, 'e') + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int s = static_cast<int>(digits.size());
    std::string out = value < 0 ? "-" : "";
    // s - 1 - e is the number of decimals the plain form needs, at most seven: 0.0000001f has s =
    // 1, e = -7 and needs 7, so it stays .0000001, while 0.00000012f has s = 2, needs 8 and
    // becomes 1.2E-7.
    if (e >= 7 || s - 1 - e > 7) {
        out += digits.substr(0, 1);
        if (s > 1) out += "." + digits.substr(1);
        out += std::string("E") + (e < 0 ? "-" : "+") + std::to_string(e < 0 ? -e : e);
    } else if (e >= 0) {
        std::string whole = digits.substr(0, std::min(s, e + 1));
        // Restores zeros stripped above: 300 leaves the digit 3 with e = 2, so two are added.
        whole.append(static_cast<std::size_t>(e + 1 - static_cast<int>(whole.size())), '0');
        out += whole;
        if (s > e + 1) out += "." + digits.substr(static_cast<std::size_t>(e + 1));
    } else {
        out += "." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
    }
    return out;
}

TEST(AmountField, MatchesLibraryRoundingOnRandomValues) {
    std::mt19937 rng(20240315);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_int_distribution<int> cents(0, 100000000);
    int checked = 0;
    for (int i = 0; i < 300000; ++i) {
        float v;
        if (i % 2 == 0) {
            const std::uint32_t b = bits(rng);
            std::memcpy(&v, &b, sizeof v);
            if (!std::isfinite(v)) continue;
        } else {
            v = static_cast<float>(cents(rng)) / 100.0f;  // amounts as people type them
        }
        ASSERT_EQ(amountFieldText(v), referenceAmount(v)) << v;
        ++checked;
    }
    // Only non-finite bit patterns are skipped, so a low count means the comparison hardly ran.
    EXPECT_GT(checked, 250000);
}

TEST(AmountField, ReadsBackAsTheSameSingle) {
    // Seven digits do not identify every float: 1.0f / 3.0f, written .3333333, reads back as a
    // neighbour, so these values have short decimal forms.
    const float values[] = {0.1f, 12.5f, 1234.56f, 45.67f, 99.99f, 0.01f, 7.77f, 123456.7f};
    for (float v : values) EXPECT_EQ(static_cast<float>(numberFromText(amountFieldText(v))), v) << v;
}

}  // namespace
