// A fixed-width name without its blanks, fast: the register measures and copies a million of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ledger/state.h"

// A name without its blanks, as trimmedView gives it, found a word at a time: in a word XORed with
// blanks, the bytes that are not blanks are the ones not zero.
template <std::size_t N>
inline std::string_view trimmedName(const FixedText<N>& name) {
    static_assert(N % 8 == 0);
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    const char* d = name.bytes.data();
    std::size_t e = N;
    for (;;) {
        if (e == 0) return std::string_view(d, 0);
        std::uint64_t w;
        std::memcpy(&w, d + e - 8, 8);
        if (const std::uint64_t x = w ^ kBlanks) {
            e = e - 8 + static_cast<std::size_t>((63 - __builtin_clzll(x)) / 8) + 1;
            break;
        }
        e -= 8;
    }
    std::size_t b = 0;
    for (;; b += 8) {
        std::uint64_t w;
        std::memcpy(&w, d + b, 8);
        if (const std::uint64_t x = w ^ kBlanks) {
            b += static_cast<std::size_t>(__builtin_ctzll(x) / 8);
            break;
        }
    }
    return std::string_view(d + b, e - b);
}

// Where a name's text lies between its blanks, and whether all its bytes are ASCII: for the usual row,
// whose name is copied as it is.
struct NameSpan {
    std::size_t begin = 0, end = 0;  // both 0 for a name all blanks
    bool ascii = true;
};
inline NameSpan nameSpan(const FixedText<40>& name) {
    const char* d = name.bytes.data();
#if defined(__SSE2__)
    // Sixteen bytes at a time: a mask of the high bits and one of the blanks, a bit for each byte.
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16));
    const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 32));
    auto bits = [](__m128i v) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))); };
    const std::uint64_t high = bits(a) | bits(b) << 16 | (bits(c) & 0xFF) << 32;
    const std::uint64_t blanks = bits(_mm_cmpeq_epi8(a, blank)) | bits(_mm_cmpeq_epi8(b, blank)) << 16 |
                                 (bits(_mm_cmpeq_epi8(c, blank)) & 0xFF) << 32;
    const std::uint64_t solid = ~blanks & 0xFF'FFFF'FFFFull;
    NameSpan s;
    s.ascii = high == 0;
    if (solid) {
        s.begin = static_cast<std::size_t>(__builtin_ctzll(solid));
        s.end = 64 - static_cast<std::size_t>(__builtin_clzll(solid));
    }
    return s;
#else
    const std::string_view text = trimmedName(name);
    std::uint64_t high = 0;
    for (std::size_t i = 0; i < 40; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, d + i, 8);
        high |= w;
    }
    const auto begin = static_cast<std::size_t>(text.data() - d);
    return {begin, begin + text.size(), (high & 0x8080808080808080ull) == 0};
#endif
}
