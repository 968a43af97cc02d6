// The entry dialog's name suggestion: which known name a typed text brings up, and what the newest
// transaction of that name gives (kind, payment, its single category). The import command follows the
// same rule, so a statement line is categorised the way typing its name would be.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The newest transaction of each of some trimmed names (latest date; of equal dates the later one in the
// array, the last one added), kept current as transactions are appended. Only the names asked for are
// looked for in the ledger, so the table stays small however long the ledger is. It reads the names from
// the state it was made on, which must outlive it.
class NewestByName {
  public:
    NewestByName(const LedgerState& state, const std::vector<std::string_view>& names);
    // The record position, or 0 when no transaction has exactly this trimmed name (or it was not asked for
    // and never noted).
    int find(std::string_view trimmedName) const;
    // Takes transaction `pos` of the state into account (call after appending it); its name is tracked
    // from now on.
    void note(int pos);

  private:
    struct Slot {
        std::uint64_t hash = 0;
        int key = -1;  // index into keys_; -1: empty
        int record = 0;
    };
    Slot& slotOf(std::uint64_t hash, std::string_view name);
    const Slot* findSlot(std::uint64_t hash, std::string_view name) const;
    void update(Slot& slot, int pos);
    void grow();
    const LedgerState& state_;
    std::vector<std::string> keys_;
    std::vector<Slot> slots_;
};

// A record's name without its blanks, as a view into the record.
std::string_view recordNameView(const TransactionRecord& t);
