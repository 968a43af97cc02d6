// What every statement reader must give on any bytes: lines with calendar dates and finite amounts, refusals
// that name a line inside the text, and lines that import into a ledger that then saves and reads clean.
#pragma once

#include <cmath>
#include <cstdlib>

#include "import/fields.h"
#include "import/import_rules.h"
#include "ledger/ledger.h"

inline void checkStatement(const Statement& s, std::string_view bytes) {
    long long lines = 1;
    for (char c : bytes) lines += c == '\n';
    for (const StatementLine& l : s.lines) {
        if (!validDate(l.date / 10000, l.date / 100 % 100, l.date % 100)) std::abort();
        if (!std::isfinite(l.amount) || l.line < 1 || l.line > lines) std::abort();
    }
    for (const Refusal& r : s.refused)
        if (r.line < 0 || r.line > lines || r.reason.empty()) std::abort();
    if (!s.readable) return;
    LedgerState st;
    fillPaymentNames(st);
    readBudgetBuffer(st, "\"1.11\"\r\n1,1\r\n\"Food\",1,0,0,0,0\r\n\"Pay\",1,0,0,0,0\r\n0\r\n");
    const ImportOutcome first = importStatements(st, {s}, {});
    if (first.added.size() + first.skipped.size() + first.refused.size() != s.lines.size()) std::abort();
    if (!importStatements(st, {s}, {}).added.empty()) std::abort();  // never twice
    LedgerState back;
    if (readBudgetBuffer(back, budgetFileBytes(st)).repairCount != 0) std::abort();
    if (budgetFileBytes(back) != budgetFileBytes(st)) std::abort();
    if (!importStatements(back, {s}, {}).added.empty()) std::abort();  // nor after a save
}
