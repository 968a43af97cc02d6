// The order of n keys, smallest first, equal keys in their given order: a stable radix sort in two passes
// of 14 bits, linear in n. Keys must be below 2^28 (dates as YYYYMMDD are below 10^8).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

inline std::vector<std::int32_t> stableOrderByKey(std::vector<std::uint32_t> keys) {
    const std::size_t n = keys.size();
    std::vector<std::int32_t> order(n), order2(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::int32_t>(i);
    std::vector<std::uint32_t> keys2(n);
    constexpr int kBits = 14;
    constexpr std::uint32_t kMask = (1u << kBits) - 1;
    std::vector<std::uint32_t> counts(1u << kBits);
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = pass * kBits;
        std::fill(counts.begin(), counts.end(), 0u);
        for (std::uint32_t k : keys) ++counts[(k >> shift) & kMask];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : counts) {
            const std::uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t at = counts[(keys[i] >> shift) & kMask]++;
            keys2[at] = keys[i];
            order2[at] = order[i];
        }
        keys.swap(keys2);
        order.swap(order2);
    }
    return order;
}
