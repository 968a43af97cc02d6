// The transaction-name list and the fund balance.
#include <cstring>
#include <map>

#include "ledger/internal.h"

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
class SeenNames {
public:
    explicit SeenNames(std::size_t expected) {
        std::size_t cap = 16;
        while (cap < expected * 2) cap <<= 1;
        slots_.assign(cap, -1);
    }
    // True when the name was new (and is now recorded).
    bool insert(std::string_view lower) {
        if (names_.size() * 2 >= slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(lower) & mask;; i = (i + 1) & mask) {
            const int s = slots_[i];
            if (s < 0) {
                slots_[i] = static_cast<int>(names_.size());
                names_.emplace_back(lower);
                return true;
            }
            if (names_[static_cast<std::size_t>(s)] == lower) return false;
        }
    }

private:
    static std::size_t hash(std::string_view s) {
        std::size_t h = 1469598103934665603ull;
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    void grow() {
        std::vector<int> bigger(slots_.size() * 2, -1);
        const std::size_t mask = bigger.size() - 1;
        for (std::size_t k = 0; k < names_.size(); ++k) {
            std::size_t i = hash(names_[k]) & mask;
            while (bigger[i] >= 0) i = (i + 1) & mask;
            bigger[i] = static_cast<int>(k);
        }
        slots_.swap(bigger);
    }
    std::vector<int> slots_;
    std::vector<std::string> names_;
};

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::memcmp(s.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

// Gives the list of the insertion loop (halving search with prefix matching, insert where not found)
// without its quadratic cost. That loop keeps the list strictly ordered by lower-cased name, and a key
// is "found" exactly when some entry starts with it (entries truncated to the key's length are ordered
// too, so the halving search finds a match whenever one exists); a new key goes where order puts it.
// So the list is: each name, in transaction order, added unless an entry already starts with it. In an
// ordered map the first entry not below the key is the one that starts with it, if any does.
void deriveNamesAndFund(LedgerState& state) {
    const int count = state.transactionCount < state.transactions.size() ? state.transactionCount
                                                                         : state.transactions.size();
    if (count > 0) {
        std::map<std::string, std::string> entries;  // lower-cased -> as first met
        SeenNames seen(static_cast<std::size_t>(count) / 8 + 16);
        std::string lower;
        for (int i = 1; i <= count; ++i) {
            const auto& bytes = state.transactions(i).name.bytes;
            std::size_t b = 0, e = bytes.size();
            while (b < e && bytes[b] == ' ') ++b;
            while (e > b && bytes[e - 1] == ' ') --e;
            lower.resize(e - b);
            for (std::size_t k = b; k < e; ++k) lower[k - b] = lowerAnsi(bytes[k]);
            if (!seen.insert(lower)) continue;
            const auto it = entries.lower_bound(lower);
            if (it != entries.end() && startsWith(it->first, lower)) continue;
            entries.emplace_hint(it, lower, std::string(bytes.data() + b, e - b));
        }
        state.transactionNames.recreate(static_cast<int>(entries.size()));
        int pos = 0;
        for (auto& [key, name] : entries) state.transactionNames(++pos) = std::move(name);
        state.transactionNameCount = pos;
    }
    float fund = 0;
    for (int i = 1; i <= count; ++i) {
        const TransactionRecord& t = state.transactions(i);
        if (t.kind == ToFund) fund = fund + t.amount;
        if (t.kind == FromFund) fund = fund - t.amount;
    }
    state.fundBalance = fund;
}
