// Statement lines into transactions.
#include "import/import_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "base/ansi.h"
#include "import/fields.h"
#include "ledger/file_fields.h"
#include "ledger/suggestion.h"

namespace {

// The catalog position of a category by its trimmed name, case-blind; 0 when there is none.
int categoryIdByName(const LedgerState& state, int kind, std::string_view name) {
    const bool income = kind == Income;
    const Array1<CategoryRecord>& catalog = income ? state.incomeCategories : state.expenseCategories;
    const int count = std::min(income ? state.incomeCount : state.expenseCount, catalog.size());
    const std::string key = lowerAnsi(trimBlanks(name));
    if (key.empty()) return 0;
    for (int p = 1; p <= count; ++p)
        if (lowerAnsi(catalog(p).name.trimmed()) == key)
            return catalog(p).id >= 1 && catalog(p).id <= 255 ? catalog(p).id : 0;
    return 0;
}

bool outward(int kind) {
    return kind == Expense || kind == ToFund;
}

std::string duplicateKey(std::int32_t date, float amount, std::string_view name) {
    std::string key(8 + name.size(), '\0');
    std::memcpy(key.data(), &date, 4);
    std::memcpy(key.data() + 4, &amount, 4);
    std::memcpy(key.data() + 8, name.data(), name.size());
    return key;
}

// A QIF category "Groceries:Fruit" falls back to "Groceries"; "[Savings]" is a transfer and names none.
int statementCategory(const LedgerState& state, int kind, const std::string& utf8, std::string& shown) {
    int replaced = 0;
    shown = ledgerText(utf8, 200, replaced);
    if (shown.empty() || shown.front() == '[') return 0;
    if (const int id = categoryIdByName(state, kind, shown.substr(0, 29))) return id;
    const std::size_t colon = shown.find(':');
    if (colon != std::string::npos)
        if (const int id = categoryIdByName(state, kind, shown.substr(0, std::min<std::size_t>(colon, 29)))) return id;
    return 0;
}

const char* catalogName(int kind) {
    return kind == Income ? "income" : "expense";
}

}  // namespace

RulesFile readRulesBytes(std::string_view raw, const LedgerState& state) {
    RulesFile out;
    out.readable = true;
    const std::string text = asUtf8(raw);
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = trimSpace(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line.front() == '#') continue;
        std::size_t arrow = line.find("\xE2\x86\x92");
        std::size_t width = 3;
        if (arrow == std::string_view::npos) arrow = line.find("->"), width = 2;
        int replaced = 0;
        CategoryRule rule;
        rule.line = lineNo;
        if (arrow != std::string_view::npos) {
            rule.text = lowerAnsi(ledgerText(line.substr(0, arrow), 40, replaced));
            rule.category = ledgerText(line.substr(arrow + width), 29, replaced);
        }
        if (rule.text.empty() || rule.category.empty()) {
            out.refused.push_back({lineNo, "a rule is written TEXT -> CATEGORY"});
            continue;
        }
        if (categoryIdByName(state, Expense, rule.category) == 0 &&
            categoryIdByName(state, Income, rule.category) == 0) {
            out.refused.push_back({lineNo, "the ledger has no category named \"" + utf8FromAnsi(rule.category) + "\""});
            continue;
        }
        out.rules.push_back(std::move(rule));
    }
    return out;
}

RulesFile readRulesFile(const std::string& path, const LedgerState& state) {
    ledger_detail::FileBytes bytes;
    std::string error;
    if (!ledger_detail::loadWholeFile(path, bytes, kMaxRulesBytes, error)) {
        RulesFile r;
        r.error = error;
        return r;
    }
    return readRulesBytes(bytes.view(), state);
}

ImportOutcome importStatements(LedgerState& state, const std::vector<Statement>& statements,
                               const ImportOptions& options) {
    ImportOutcome out;
    deriveNamesAndFund(state);
    NewestByName newest(state);
    // How many transactions of each date, amount and name are already taken: the ledger's own, and then
    // as many as one statement of the run holds (two alike lines of one statement are two purchases; the
    // same lines in an overlapping statement are the same two).
    std::unordered_map<std::string, int> taken;
    const int count = std::min(state.transactionCount, state.transactions.size());
    taken.reserve(static_cast<std::size_t>(count) + 1024);
    for (int i = 1; i <= count; ++i) {
        const TransactionRecord& t = state.transactions(i);
        ++taken[duplicateKey(t.date, t.amount, t.name.trimmed())];
    }
    std::unordered_set<std::string> fitids;

    for (std::size_t s = 0; s < statements.size(); ++s) {
        const Statement& st = statements[s];
        std::unordered_map<std::string, int> inStatement;
        for (const StatementLine& line : st.lines) {
            auto note = [&](std::string text) { out.notes.push_back({s, line.line, std::move(text)}); };
            int replaced = 0;
            std::string name = ledgerText(line.payee, 40, replaced);
            if (name.empty()) name = ledgerText(line.memo, 40, replaced);
            if (replaced > 0)
                note(std::to_string(replaced) + " character" + (replaced == 1 ? "" : "s") +
                     " of the name that Windows-1252 cannot hold became ?");
            const double signedAmount = options.creditCard ? -line.amount : line.amount;
            const double magnitude = std::fabs(signedAmount);
            if (!(magnitude < 1e9)) {
                out.refused.push_back({s, line.line, "the amount is too large for the ledger"});
                continue;
            }
            const float amount = static_cast<float>(magnitude);
            if (!line.fitid.empty() && fitids.count(line.fitid)) {
                out.skipped.push_back({s, line.line, "the same FITID " + line.fitid + " was taken already"});
                continue;
            }
            const std::string key = duplicateKey(line.date, amount, name);
            const int nth = ++inStatement[key];
            int& already = taken[key];
            if (nth <= already) {
                out.skipped.push_back({s, line.line, "already in the ledger"});
                continue;
            }
            already = nth;
            if (!line.fitid.empty()) fitids.insert(line.fitid);

            TransactionRecord t;
            t.date = line.date;
            t.name.set(name);
            t.amount = amount;
            t.kind = signedAmount < 0 ? Expense : Income;
            if (signedAmount == 0) t.kind = Expense;
            std::uint8_t suggestedPayment = 0, suggestedCat = 0;
            if (const int pos = firstSuggestion(state, name))
                if (const int rec = newest.find(state.transactionNames(pos))) {
                    const SuggestedFields f = suggestedFields(state, state.transactions(rec));
                    // Only a suggestion that moves money the same way as the statement line is followed.
                    if (f.kind != 0 && outward(f.kind) == outward(t.kind)) {
                        t.kind = f.kind;
                        suggestedPayment = f.payment;
                        suggestedCat = f.category;
                    }
                }
            t.payment = line.payment != 0       ? line.payment
                        : suggestedPayment != 0 ? suggestedPayment
                                                : std::uint8_t{NoPayment};

            bool categorised = false;
            if (!line.splits.empty()) {
                struct Part {
                    int id;
                    double amount;
                };
                std::vector<Part> parts;
                const double sign = line.amount < 0 ? -1 : 1;
                for (const StatementSplit& sp : line.splits) {
                    std::string shown;
                    const int id = statementCategory(state, t.kind, sp.category, shown);
                    if (id == 0 && !shown.empty() && shown.front() != '[')
                        note("no " + std::string(catalogName(t.kind)) + " category is named \"" + utf8FromAnsi(shown) +
                             "\"; that split has none");
                    parts.push_back({id, sp.amount * sign});
                }
                if (parts.size() > 4) {
                    std::vector<std::size_t> order(parts.size());
                    std::iota(order.begin(), order.end(), 0);
                    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                        return std::fabs(parts[a].amount) > std::fabs(parts[b].amount);
                    });
                    std::vector<std::size_t> kept(order.begin(), order.begin() + 4);
                    std::sort(kept.begin(), kept.end());
                    double rest = 0;
                    for (std::size_t k = 4; k < order.size(); ++k) rest += parts[order[k]].amount;
                    std::vector<Part> four;
                    for (std::size_t k : kept) four.push_back(parts[k]);
                    four.back().amount += rest;
                    note(std::to_string(parts.size()) + " splits: the four largest kept, the other " +
                         std::to_string(parts.size() - 4) + " added to the last one");
                    parts = std::move(four);
                }
                t.splitCount = static_cast<std::uint8_t>(parts.size());
                for (std::size_t j = 0; j < parts.size(); ++j) {
                    t.splitCategory[j] = static_cast<std::uint8_t>(parts[j].id);
                    t.splitAmount[j] = static_cast<float>(parts[j].amount);
                    categorised = categorised || parts[j].id != 0;
                }
            } else {
                int cat = 0;
                if (!line.category.empty()) {
                    std::string shown;
                    cat = statementCategory(state, t.kind, line.category, shown);
                    if (cat == 0 && !shown.empty() && shown.front() != '[')
                        note("no " + std::string(catalogName(t.kind)) + " category is named \"" + utf8FromAnsi(shown) +
                             "\"");
                }
                if (cat == 0) {
                    const std::string lower = lowerAnsi(name);
                    for (const CategoryRule& rule : options.rules)
                        if (lower.find(rule.text) != std::string::npos)
                            if ((cat = categoryIdByName(state, t.kind, rule.category)) != 0) break;
                }
                if (cat == 0) cat = suggestedCat;
                if (cat != 0) {
                    t.splitCount = 1;
                    t.splitCategory[0] = static_cast<std::uint8_t>(cat);
                    t.splitAmount[0] = amount;
                    categorised = true;
                }
            }

            const int pos = appendTransaction(state, t);
            newest.note(state, pos);
            const int found = findTransactionName(state, name);
            if (found <= 0) insertTransactionName(state, found == 0 ? 1 : -found, name);
            state.dirty = 1;
            out.added.push_back({s, line.line, pos, categorised});
            if (!categorised) ++out.uncategorised;
        }
    }
    return out;
}
