// The name suggestion search and what a suggestion copies.
#include "ledger/suggestion.h"

#include <algorithm>

// Walks the list from searchPos and wraps to the top at most once, so repeated calls with the same
// text go through the matching names in turn. Case is ignored by lowering both sides.
void searchSuggestion(const LedgerState& state, SuggestionState& s, std::string_view boxText) {
    std::string key = lowerAnsi(trimBlanks(boxText));
    const int count = state.transactionNameCount;
    if (key.size() <= 1 || count == 0) {
        s.reset();
        return;
    }
    if (s.searchPos < 1) s.searchPos = 1;
    s.suggestion = 0;
    while (s.searchPos <= count) {
        const std::string& entry = state.transactionNames(s.searchPos);
        // A name shorter than the key gives a shorter piece and so cannot match.
        if (lowerAnsi(std::string_view(entry).substr(0, key.size())) == key) {
            s.suggestion = s.searchPos;
            break;
        }
        ++s.searchPos;
        // Setting searchStart to 1 is what ends the loop: the next time the end is passed, no wrap
        // follows. With 5 names and a last hit at 4, the search tries 5, then 1 to 5, then stops.
        if (s.searchPos > count && s.searchStart > 1) s.searchPos = s.searchStart = 1;
    }
    if (s.suggestion == 0) {
        s.reset();
        return;
    }
    // The next search begins after this hit; a searchStart above 1 lets it wrap round to the names
    // before.
    s.searchPos = s.suggestion + 1;
    s.searchStart = s.searchPos;
    if (s.searchPos > count) s.searchPos = s.searchStart = 1;
}

int firstSuggestion(const LedgerState& state, std::string_view typed) {
    const std::string key = trimBlanks(typed);
    const int count = std::min(state.transactionNameCount, state.transactionNames.size());
    if (key.size() <= 1 || count <= 0) return 0;
    // Names cut to the key's length keep the list's order, so the first one not below the key is the
    // first that could begin with it.
    int lo = 1, hi = count + 1;
    // Names before lo are below the key and names from hi on are not. For "bo" in Bakery, Books,
    // Bus, mid 2 sets hi to 2, mid 1 sets lo to 2, and 2 is returned.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const std::string_view entry = state.transactionNames(mid);
        if (compareNames(entry.substr(0, key.size()), key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Every name was below the key, so lo is one past the list and must not be read.
    if (lo > count) return 0;
    return compareNames(std::string_view(state.transactionNames(lo)).substr(0, key.size()), key) == 0 ? lo : 0;
}

const CategoryRecord* suggestedCategory(const LedgerState& state, const TransactionRecord& t) {
    return t.splitCount == 1 ? splitCategoryRecord(state, t, 1) : nullptr;
}

SuggestedFields suggestedFields(const LedgerState& state, const TransactionRecord& t) {
    SuggestedFields f;
    // Values outside the known range become 0, so an odd record does not pass its kind or payment
    // on.
    f.kind = t.kind >= 1 && t.kind <= 4 ? t.kind : 0;
    f.payment = t.payment >= 1 && t.payment <= 6 ? t.payment : 0;
    // The category field is one byte; an id that does not fit stays 0 rather than being cut to
    // another category's id.
    if (const CategoryRecord* c = suggestedCategory(state, t))
        if (c->id >= 1 && c->id <= 255) f.category = static_cast<std::uint8_t>(c->id);
    return f;
}

std::string_view recordNameView(const TransactionRecord& t) {
    return trimBlanksView(std::string_view(t.name.bytes.data(), t.name.bytes.size()));
}

NewestByName::NewestByName(const LedgerState& state, const std::vector<std::string_view>& names) : state_(state) {
    // The size is a power of two, so that hash & mask picks a slot, and at least twice the names:
    // 100 names need 202 and get 256.
    std::size_t cap = 64;
    while (cap < names.size() * 2 + 2) cap <<= 1;
    slots_.resize(cap);
    // Most records have none of the names: a bit for each name's length and end bytes turns them away
    // before their name is hashed.
    std::vector<bool> maybe(1 << 14);
    auto sketch = [](std::string_view n) {
        return n.empty() ? 0u
                         : (static_cast<unsigned>(n.size()) * 977u + static_cast<unsigned char>(n.front()) * 131u +
                            static_cast<unsigned char>(n.back())) &
                               ((1u << 14) - 1);
    };
    // Every name gets a slot with record 0 before the scan, which then only updates slots and
    // never adds any.
    for (std::string_view n : names) {
        slotOf(std::hash<std::string_view>()(n), n);
        maybe[sketch(n)] = true;
    }
    const int count = std::min(state.transactionCount, state.transactions.size());
    for (int i = 1; i <= count; ++i) {
        const std::string_view name = recordNameView(state.transactions(i));
        // A set bit may belong to another name, so findSlot still compares in full; a clear bit
        // proves the name was not asked for.
        if (!maybe[sketch(name)]) continue;
        const std::uint64_t hash = std::hash<std::string_view>()(name);
        if (const Slot* slot = findSlot(hash, name)) update(const_cast<Slot&>(*slot), i);
    }
}

const NewestByName::Slot* NewestByName::findSlot(std::uint64_t hash, std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    // Slots are never emptied, so the first empty one proves the name absent. The table is kept at
    // most half full, so the loop always meets one.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.key < 0) return nullptr;
        if (slot.hash == hash && keys_[static_cast<std::size_t>(slot.key)] == name) return &slot;
    }
}

// The slot of the name, made when there is none.
NewestByName::Slot& NewestByName::slotOf(std::uint64_t hash, std::string_view name) {
    if (const Slot* found = findSlot(hash, name)) return const_cast<Slot&>(*found);
    // Growing must come before the mask and the probe, since it moves every slot. With 64 slots
    // the 33rd name triggers it. The returned reference lasts only until the next growth.
    if ((keys_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].key >= 0) i = (i + 1) & mask;
    // The name is copied, so the caller's view need not outlive the call.
    keys_.emplace_back(name);
    slots_[i] = {hash, static_cast<int>(keys_.size()) - 1, 0};
    return slots_[i];
}

int NewestByName::find(std::string_view name) const {
    const Slot* slot = findSlot(std::hash<std::string_view>()(name), name);
    return slot ? slot->record : 0;
}

void NewestByName::update(Slot& slot, int pos) {
    // On equal dates the position given later wins; the constructor goes upwards, so of positions
    // 3 and 8 on one day 8 is kept.
    if (slot.record == 0 || state_.transactions(slot.record).date <= state_.transactions(pos).date) slot.record = pos;
}

void NewestByName::note(int pos) {
    const std::string_view name = recordNameView(state_.transactions(pos));
    update(slotOf(std::hash<std::string_view>()(name), name), pos);
}

void NewestByName::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    // The stored hashes are used again and key indexes stay valid, because keys_ is not touched.
    for (const Slot& slot : old) {
        if (slot.key < 0) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].key >= 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}
