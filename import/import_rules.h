// Statement lines into transactions of a ledger: kind from the sign, payment from the statement, then the
// entry dialog's suggestion rule over the ledger's own names, a rules file and QIF categories; lines that
// the ledger (or the run) already holds are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/statement.h"
#include "ledger/ledger.h"

// One line of a rules file: a text found case-blind inside a name gives the category. Windows-1252.
struct CategoryRule {
    std::string text;  // lower-cased
    std::string category;
    int line = 0;
};
struct RulesFile {
    bool readable = false;
    std::string error;
    std::vector<CategoryRule> rules;
    std::vector<Refusal> refused;
};
// Lines "text -> category" (or with an arrow "→"); blank lines and lines starting with # are skipped. A
// category must be in one of the state's catalogs.
RulesFile readRulesBytes(std::string_view bytes, const LedgerState& state);
RulesFile readRulesFile(const std::string& path, const LedgerState& state);
inline constexpr long long kMaxRulesBytes = 1ll << 20;

struct ImportOptions {
    bool creditCard = false;  // the statements write money out as positive: flip every sign
    std::vector<CategoryRule> rules;
};

// Where in which statement (index into the list given) something happened.
struct ImportNote {
    std::size_t statement = 0;
    int line = 0;
    std::string text;
};
struct ImportedTransaction {
    std::size_t statement = 0;
    int line = 0;
    int record = 0;  // position in state.transactions
    bool categorised = false;
};
struct ImportOutcome {
    std::vector<ImportedTransaction> added;
    std::vector<ImportNote> skipped;  // already in the ledger or in the run
    std::vector<ImportNote> refused;
    std::vector<ImportNote> notes;
    int uncategorised = 0;
};

// Adds the statements' lines to the state (transactions and the name list; dirty set when something was
// added). The name list is derived first, as after a load.
ImportOutcome importStatements(LedgerState& state, const std::vector<Statement>& statements,
                               const ImportOptions& options);
