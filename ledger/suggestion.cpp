// The name suggestion search and what a suggestion copies.
#include "ledger/suggestion.h"

#include <algorithm>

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
        if (lowerAnsi(std::string_view(entry).substr(0, key.size())) == key) {
            s.suggestion = s.searchPos;
            break;
        }
        ++s.searchPos;
        if (s.searchPos > count && s.searchStart > 1) s.searchPos = s.searchStart = 1;
    }
    if (s.suggestion == 0) {
        s.reset();
        return;
    }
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
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const std::string_view entry = state.transactionNames(mid);
        if (compareNames(entry.substr(0, key.size()), key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > count) return 0;
    return compareNames(std::string_view(state.transactionNames(lo)).substr(0, key.size()), key) == 0 ? lo : 0;
}

const CategoryRecord* suggestedCategory(const LedgerState& state, const TransactionRecord& t) {
    return t.splitCount == 1 ? splitCategoryRecord(state, t, 1) : nullptr;
}

SuggestedFields suggestedFields(const LedgerState& state, const TransactionRecord& t) {
    SuggestedFields f;
    f.kind = t.kind >= 1 && t.kind <= 4 ? t.kind : 0;
    f.payment = t.payment >= 1 && t.payment <= 6 ? t.payment : 0;
    if (const CategoryRecord* c = suggestedCategory(state, t))
        if (c->id >= 1 && c->id <= 255) f.category = static_cast<std::uint8_t>(c->id);
    return f;
}

NewestByName::NewestByName(const LedgerState& state) {
    const int count = std::min(state.transactionCount, state.transactions.size());
    newest_.reserve(static_cast<std::size_t>(count) / 4 + 16);
    for (int i = 1; i <= count; ++i) note(state, i);
}

int NewestByName::find(std::string_view trimmedName) const {
    const auto it = newest_.find(std::string(trimmedName));
    return it == newest_.end() ? 0 : it->second;
}

void NewestByName::note(const LedgerState& state, int pos) {
    const TransactionRecord& t = state.transactions(pos);
    int& slot = newest_[t.name.trimmed()];
    if (slot == 0 || state.transactions(slot).date <= t.date) slot = pos;
}
