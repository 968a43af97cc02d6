// Four lanes of multiply and rotate over 32-byte blocks, then a final mix: fast enough to run over every
// byte the reader and the writer touch anyway.
#include "ledger/digest.h"

#include <cstring>

namespace ledger_detail {

namespace {

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ull;

std::uint64_t rotl(std::uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}
std::uint64_t load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
std::uint64_t mixRound(std::uint64_t acc, std::uint64_t input) {
    acc += input * kP2;
    return rotl(acc, 31) * kP1;
}
std::uint64_t merge(std::uint64_t acc, std::uint64_t lane) {
    acc ^= mixRound(0, lane);
    return acc * kP1 + kP4;
}

}  // namespace

ContentDigest::ContentDigest() : lane_{kP1 + kP2, kP2, 0, 0 - kP1} {}

void ContentDigest::block(const unsigned char* p) {
    for (int i = 0; i < 4; ++i) lane_[i] = mixRound(lane_[i], load64(p + 8 * i));
}

void ContentDigest::add(const char* data, std::size_t size) {
    auto p = reinterpret_cast<const unsigned char*>(data);
    total_ += size;
    if (carried_ > 0) {
        const std::size_t take = size < 32 - carried_ ? size : 32 - carried_;
        std::memcpy(carry_ + carried_, p, take);
        carried_ += take;
        p += take;
        size -= take;
        if (carried_ < 32) return;
        block(carry_);
        carried_ = 0;
    }
    for (; size >= 32; p += 32, size -= 32) block(p);
    std::memcpy(carry_, p, size);
    carried_ = size;
}

std::uint64_t ContentDigest::value() const {
    std::uint64_t h = rotl(lane_[0], 1) + rotl(lane_[1], 7) + rotl(lane_[2], 12) + rotl(lane_[3], 18);
    for (int i = 0; i < 4; ++i) h = merge(h, lane_[i]);
    h += total_;
    std::size_t i = 0;
    for (; i + 8 <= carried_; i += 8) h = rotl(h ^ mixRound(0, load64(carry_ + i)), 27) * kP1 + kP4;
    for (; i < carried_; ++i) h = rotl(h ^ (carry_[i] * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

std::uint64_t contentDigest(std::string_view bytes) {
    ContentDigest d;
    d.add(bytes.data(), bytes.size());
    return d.value();
}

}  // namespace ledger_detail
