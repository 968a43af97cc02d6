// Inside ledger/ only: a fast 64-bit digest of a file's bytes, the same however the bytes come in pieces.
// It tells a file whose size and times were kept from the one that was read; it is no defence against
// someone who wants a collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ledger_detail {

class ContentDigest {
  public:
    ContentDigest();
    void add(const char* data, std::size_t size);
    std::uint64_t value() const;

  private:
    void block(const unsigned char* p);
    std::uint64_t lane_[4];
    static constexpr std::size_t kBlock = 64;
    unsigned char carry_[kBlock];
    std::size_t carried_ = 0;
    std::uint64_t total_ = 0;
};

std::uint64_t contentDigest(std::string_view bytes);

}  // namespace ledger_detail
