// Four lanes, each folding 16 bytes at a time into itself with one 64 x 64 -> 128-bit multiply, over
// 64-byte blocks, then a final mix with the length: fast enough to run over every byte the reader and the
// writer touch anyway, at a few bytes a cycle.
#include "ledger/digest.h"

#include <cstring>

namespace ledger_detail {

namespace {

constexpr std::uint64_t kKey[4] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull,
                                   0x589965cc75374cc3ull};

std::uint64_t load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
// Both halves of the product folded together.
std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

}  // namespace

ContentDigest::ContentDigest()
    : lane_{0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull, 0x082efa98ec4e6c89ull} {}

void ContentDigest::block(const unsigned char* p) {
    for (int i = 0; i < 4; ++i) lane_[i] = fold(load64(p + 16 * i) ^ kKey[i], load64(p + 16 * i + 8) ^ lane_[i]);
}

void ContentDigest::add(const char* data, std::size_t size) {
    auto p = reinterpret_cast<const unsigned char*>(data);
    total_ += size;
    if (carried_ > 0) {
        const std::size_t take = size < kBlock - carried_ ? size : kBlock - carried_;
        std::memcpy(carry_ + carried_, p, take);
        carried_ += take;
        p += take;
        size -= take;
        if (carried_ < kBlock) return;
        block(carry_);
        carried_ = 0;
    }
    // The lanes in locals: the bytes may alias them as far as the compiler knows.
    std::uint64_t a = lane_[0], b = lane_[1], c = lane_[2], d = lane_[3];
    for (; size >= kBlock; p += kBlock, size -= kBlock) {
        a = fold(load64(p) ^ kKey[0], load64(p + 8) ^ a);
        b = fold(load64(p + 16) ^ kKey[1], load64(p + 24) ^ b);
        c = fold(load64(p + 32) ^ kKey[2], load64(p + 40) ^ c);
        d = fold(load64(p + 48) ^ kKey[3], load64(p + 56) ^ d);
    }
    lane_[0] = a;
    lane_[1] = b;
    lane_[2] = c;
    lane_[3] = d;
    std::memcpy(carry_, p, size);
    carried_ = size;
}

std::uint64_t ContentDigest::value() const {
    std::uint64_t h = fold(lane_[0] ^ kKey[1], lane_[1] ^ kKey[2]) ^ fold(lane_[2] ^ kKey[3], lane_[3] ^ kKey[0]);
    // The bytes short of a block, eight at a time, the last word padded with zeros: the length tells it
    // from one that ends in zeros.
    for (std::size_t i = 0; i < carried_; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, carry_ + i, carried_ - i < 8 ? carried_ - i : 8);
        h = fold(h ^ kKey[0], word ^ kKey[1]);
    }
    return fold(h ^ total_ ^ kKey[2], kKey[3]);
}

std::uint64_t contentDigest(std::string_view bytes) {
    ContentDigest d;
    d.add(bytes.data(), bytes.size());
    return d.value();
}

}  // namespace ledger_detail
