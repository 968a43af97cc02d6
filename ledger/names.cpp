// The transaction-name list and the fund balance.
#include <cstring>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "ledger/file_fields.h"

namespace {

// Compares the first n characters of `entry` (all of it if shorter) with `key`, both lower-cased.
int compareProbe(std::string_view entry, std::string_view key) {
    const std::string_view probe = entry.substr(0, key.size());
    return compareNames(probe, key);
}

}  // namespace

std::int32_t findTransactionName(const LedgerState& state, std::string_view key) {
    const int count = state.transactionNameCount < state.transactionNames.size() ? state.transactionNameCount
                                                                                 : state.transactionNames.size();
    int lo = 1, hi = count;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const int c = compareProbe(state.transactionNames(mid), key);
        if (c == 0) return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
        if (hi < lo) return -lo;
        if (hi == lo) {
            const int p = compareProbe(state.transactionNames(lo), key);
            if (p == 0) return lo;
            return p < 0 ? -(lo + 1) : -lo;
        }
    }
    return 0;
}

void insertTransactionName(LedgerState& state, int pos, const std::string& name) {
    state.transactionNames.resize(state.transactionNameCount);
    if (pos < 1) pos = 1;
    if (pos > state.transactionNameCount + 1) pos = state.transactionNameCount + 1;
    state.transactionNames.insertAt(pos, name);
    state.transactionNameCount += 1;
}

namespace {

// Open-addressing set of lower-cased names already decided: a name seen once is either in the list or
// has an entry it is a prefix of, and the list only grows, so later sightings change nothing.
// A slot holds a hash tag and the name's place in one arena (length byte, then the bytes). A million
// random lookups miss the cache; callers prefetch a few transactions ahead, so the misses overlap.
class SeenNames {
  public:
    explicit SeenNames(std::size_t expected) {
        std::size_t cap = 1024;
        while (cap < expected * 2) cap <<= 1;
        slots_.assign(cap, 0);
    }
    // Names are at most 40 bytes, lower-cased into five zero-padded words: hashed a word at a time.
    static std::uint64_t hash(const std::uint64_t (&words)[5], std::size_t size) {
        std::uint64_t h = size * 0x9E3779B97F4A7C15ull;
        for (std::uint64_t w : words) {
            h = (h ^ w) * 0xff51afd7ed558ccdull;
            h ^= h >> 32;
        }
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
        return h;
    }
    static std::uint64_t hash(std::string_view s) {
        std::uint64_t words[5] = {0, 0, 0, 0, 0};
        std::memcpy(words, s.data(), s.size() < 40 ? s.size() : 40);
        return hash(words, s.size());
    }
    void prefetchSlot(std::uint64_t h) const { __builtin_prefetch(&slots_[h & (slots_.size() - 1)]); }
    void prefetchName(std::uint64_t h) const {
        const std::uint64_t s = slots_[h & (slots_.size() - 1)];
        if (s != 0) __builtin_prefetch(arena_.data() + static_cast<std::uint32_t>(s));
    }
    // True when the name was new (and is now recorded as name size()-1).
    bool insert(std::string_view lower, std::uint64_t h) {
        if ((offsets_.size() + 1) * 2 >= slots_.size()) grow();
        const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32) | 1u;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const std::uint64_t s = slots_[i];
            if (s == 0) {
                const auto offset = static_cast<std::uint32_t>(arena_.size());
                slots_[i] = (std::uint64_t{tag} << 32) | offset;
                offsets_.push_back(offset);
                arena_.push_back(static_cast<char>(lower.size()));
                arena_.append(lower);
                return true;
            }
            if (static_cast<std::uint32_t>(s >> 32) == tag) {
                const char* at = arena_.data() + static_cast<std::uint32_t>(s);
                if (static_cast<unsigned char>(at[0]) == lower.size() &&
                    std::memcmp(at + 1, lower.data(), lower.size()) == 0)
                    return false;
            }
        }
    }
    std::size_t size() const { return offsets_.size(); }
    std::string_view name(std::size_t k) const {
        const char* at = arena_.data() + offsets_[k];
        return std::string_view(at + 1, static_cast<unsigned char>(at[0]));
    }

  private:
    void grow() {
        std::vector<std::uint64_t> bigger(slots_.size() * 2, 0);
        const std::size_t mask = bigger.size() - 1;
        for (std::size_t k = 0; k < offsets_.size(); ++k) {
            const std::uint64_t h = hash(name(k));
            const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32) | 1u;
            std::size_t i = h & mask;
            while (bigger[i] != 0) i = (i + 1) & mask;
            bigger[i] = (std::uint64_t{tag} << 32) | offsets_[k];
        }
        slots_.swap(bigger);
    }
    std::vector<std::uint64_t> slots_;  // tag << 32 | arena offset; 0 is empty (tags are odd)
    std::vector<std::uint32_t> offsets_;
    std::string arena_;
};

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::memcmp(s.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

namespace {

// Every distinct lower-cased name among transactions 1..count into `seen`, and for each the transaction
// that first had it. Names are lower-cased and hashed kAhead transactions early, so their slots can be
// fetched.
void collectDistinctNames(const LedgerState& state, int count, SeenNames& seen, std::vector<int>& firstMet) {
    constexpr int kAhead = 16;
    struct Pending {
        std::uint64_t words[5];  // the lower-cased name, zero-padded
        std::uint8_t size;
        std::uint64_t hash;
    };
    Pending ring[kAhead];
    auto prepare = [&](int i) {
        Pending& p = ring[i % kAhead];
        const std::string_view name = state.transactions(i).name.trimmedView();
        std::memset(p.words, 0, sizeof p.words);
        std::memcpy(p.words, name.data(), name.size());
        for (std::uint64_t& w : p.words) {
            if ((w & 0x8080808080808080ull) == 0) {
                // All ASCII: set the 0x20 bit of every byte in A..Z at once.
                const std::uint64_t atLeastA = w + 0x3F3F3F3F3F3F3F3Full;
                const std::uint64_t aboveZ = w + 0x2525252525252525ull;
                w |= ((atLeastA & ~aboveZ) & 0x8080808080808080ull) >> 2;
            } else {
                char* c = reinterpret_cast<char*>(&w);
                for (int k = 0; k < 8; ++k) c[k] = lowerAnsi(c[k]);
            }
        }
        p.size = static_cast<std::uint8_t>(name.size());
        p.hash = SeenNames::hash(p.words, p.size);
        seen.prefetchSlot(p.hash);
    };
    for (int i = 1; i <= count && i <= kAhead; ++i) prepare(i);
    for (int i = 1; i <= count; ++i) {
        if (i + kAhead / 2 <= count) seen.prefetchName(ring[(i + kAhead / 2) % kAhead].hash);
        const Pending& p = ring[i % kAhead];
        if (seen.insert(std::string_view(reinterpret_cast<const char*>(p.words), p.size), p.hash))
            firstMet.push_back(i);
        if (i + kAhead <= count) prepare(i + kAhead);
    }
}

// Which names (in sorted `order`) the insertion loop keeps: those that no earlier-met name starts with.
// Walking the sorted names with a stack of prefixes gives each name the earliest time met below it.
std::vector<char> namesToKeep(const SeenNames& names, const std::vector<std::uint32_t>& order,
                              const std::vector<int>& firstMet) {
    const std::size_t n = names.size();
    constexpr int kNever = INT32_MAX;
    std::vector<int> earliestBelow(n, kNever);  // earliest first-met time of a longer name starting with it
    std::vector<char> keep(n, 0);
    std::vector<std::uint32_t> stack;
    auto finish = [&](std::uint32_t k) {
        keep[k] = earliestBelow[k] > firstMet[k];
        const int subtree = std::min(firstMet[k], earliestBelow[k]);
        if (!stack.empty()) earliestBelow[stack.back()] = std::min(earliestBelow[stack.back()], subtree);
    };
    for (std::uint32_t k : order) {
        while (!stack.empty() && !startsWith(names.name(k), names.name(stack.back()))) {
            const std::uint32_t top = stack.back();
            stack.pop_back();
            finish(top);
        }
        stack.push_back(k);
    }
    while (!stack.empty()) {
        const std::uint32_t top = stack.back();
        stack.pop_back();
        finish(top);
    }
    return keep;
}

float fundBalanceOf(const LedgerState& state, int count) {
    float fund = 0;
    for (int i = 1; i <= count; ++i) {
        const TransactionRecord& t = state.transactions(i);
        if (t.kind == ToFund) fund = fund + t.amount;
        if (t.kind == FromFund) fund = fund - t.amount;
    }
    return fund;
}

}  // namespace

// Gives the list of the insertion loop (halving search with prefix matching, insert where not found)
// without its quadratic cost. That loop keeps the list strictly ordered by lower-cased name, and a key
// is "found" exactly when some entry starts with it (entries cut to the key's length are ordered too,
// so the halving search meets a match whenever one exists); a new key goes where order puts it.
// So a name is in the list iff no name met before it starts with it: an earlier name that starts with
// it is either in the list or was refused because a still earlier entry starts with it, and so with
// this name too. Each distinct lower-cased name is therefore decided by the first transaction in which
// any name starting with it appears, which one sorted pass finds: the names starting with x follow x
// directly in sorted order, and a stack of prefixes gives each name the earliest time below it.
DerivedNames deriveNamesAndFundOf(const LedgerState& state) {
    DerivedNames out;
    const int count =
        state.transactionCount < state.transactions.size() ? state.transactionCount : state.transactions.size();
    if (count > 0) {
        SeenNames seen(static_cast<std::size_t>(count) / 8);
        std::vector<int> firstMet;  // per distinct name: the transaction that first had it
        collectDistinctNames(state, count, seen, firstMet);
        const std::size_t n = seen.size();
        std::vector<std::uint32_t> order(n);
        for (std::size_t k = 0; k < n; ++k) order[k] = static_cast<std::uint32_t>(k);
        // string_view compares bytes as unsigned, shorter first: the list's own order.
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return seen.name(a) < seen.name(b); });
        const std::vector<char> keep = namesToKeep(seen, order, firstMet);

        int kept = 0;
        for (std::uint32_t k : order) kept += keep[k];
        out.namesMade = true;
        out.names.recreate(kept);
        int pos = 0;
        for (std::uint32_t k : order)
            // In the case first met: as the transaction that first had it writes it.
            if (keep[k]) out.names(++pos) = std::string(state.transactions(firstMet[k]).name.trimmedView());
        out.nameCount = pos;
    }
    out.fundBalance = fundBalanceOf(state, count);
    return out;
}

void applyNamesAndFund(LedgerState& state, DerivedNames&& derived) {
    if (derived.namesMade) {
        state.transactionNames = std::move(derived.names);
        state.transactionNameCount = derived.nameCount;
    }
    state.fundBalance = derived.fundBalance;
}

void deriveNamesAndFund(LedgerState& state) {
    applyNamesAndFund(state, deriveNamesAndFundOf(state));
}
