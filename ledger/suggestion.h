// The entry dialog's name suggestion: which known name a typed text brings up, and what the newest
// transaction of that name gives (kind, payment, its single category). The import command follows the
// same rule, so a statement line is categorised the way typing its name would be.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ledger/ledger.h"

// Name suggestion state: the shown name's position (0 for none), where the next search starts and where
// the current pass began.
struct SuggestionState {
    int suggestion = 0;
    int searchPos = 1;
    int searchStart = 1;
    void reset() { suggestion = 0, searchPos = 1, searchStart = 1; }
};
// One search after the name box changed. Afterwards suggestion > 0 when a name shows, or the state is
// reset.
void searchSuggestion(const LedgerState& state, SuggestionState& s, std::string_view boxText);

// What a fresh search (state reset) shows for a typed text: the position of the first name of the list
// that begins with it, case-blind, or 0. A text of at most one character suggests nothing. The list is
// ordered, so this is a halving search rather than the dialog's walk from the top.
int firstSuggestion(const LedgerState& state, std::string_view typed);

// What accepting a suggestion copies from a transaction. category is the id of its one split's category
// when it has exactly one split whose category exists, 0 otherwise.
// The category a suggestion adds as a split: that of the transaction's one split, or nullptr.
const CategoryRecord* suggestedCategory(const LedgerState& state, const TransactionRecord& t);
struct SuggestedFields {
    std::uint8_t kind = 0;
    std::uint8_t payment = 0;
    std::uint8_t category = 0;
};
SuggestedFields suggestedFields(const LedgerState& state, const TransactionRecord& t);

// The newest transaction of each trimmed name (latest date; of equal dates the later one in the array,
// the last one added), kept current as transactions are appended.
class NewestByName {
  public:
    explicit NewestByName(const LedgerState& state);
    // The record position, or 0 when no transaction has exactly this trimmed name.
    int find(std::string_view trimmedName) const;
    // Takes transaction `pos` of the state into account (call after appending it).
    void note(const LedgerState& state, int pos);

  private:
    std::unordered_map<std::string, int> newest_;
};
