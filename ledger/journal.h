// The ledger as a plain-text accounting journal (UTF-8) that journal-based accounting programs read as
// it is: one entry per transaction, the goals as a monthly periodic budget.
#pragma once

#include <string>
#include <vector>

#include "ledger/ledger.h"

struct Journal {
    std::string text;
    std::vector<std::string> leftOut;  // transactions left out (no calendar date), one line each
};

// The account a payment method books against ("assets:cash", "liabilities:credit card", ...).
std::string journalPaymentAccount(int payment);
// Account for a category name: "expenses:" or "income:" and the name made safe as one account level.
std::string journalCategoryAccount(bool income, const std::string& ansiName);
inline constexpr const char* kJournalFundAccount = "assets:savings fund";
inline constexpr const char* kJournalUnsplitAccount = "expenses:unsplit";

Journal ledgerJournal(const LedgerState& state);
