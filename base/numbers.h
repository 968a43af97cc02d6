// Powers of ten and the rounding every layer uses.
#pragma once

#include <array>
#include <cmath>

// 1e0 .. 1e39; up to 1e22 each is exact in a double, the rest are the nearest doubles.
inline constexpr std::array<double, 40> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
                                                        1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29,
                                                        1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39};
// The largest power whose double is exact.
inline constexpr int kExactPowersOfTen = 22;

// Nearest integer, halves to even (the program never leaves the default rounding mode). Below 2^51 the
// sum with 1.5 * 2^52 has no fraction left, so the addition itself rounds, with no library call.
inline double roundHalfEven(double value) {
    constexpr double kNoFraction = 6755399441055744.0;
    const double magnitude = std::fabs(value);
    if (magnitude < 2251799813685248.0) return std::copysign((magnitude + kNoFraction) - kNoFraction, value);
    return std::nearbyint(value);
}
