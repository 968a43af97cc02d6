// Statement lines into transactions.
#include "import/import_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <cstdint>
#include <iterator>
#include <map>
#include <system_error>
#include <thread>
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

// How many transactions of each date, amount and name are taken: the ledger's own, and then as many as
// one statement of the run holds (two alike lines of one statement are two purchases; the same lines in
// an overlapping statement are the same two). Only the keys of the statements' lines are kept, so the
// table stays small, and only ledger transactions within the lines' dates are looked at.
class TakenCounts {
  public:
    struct Key {
        std::int32_t date = 0;
        float amount = 0;
        std::string name;
    };
    struct Slot {
        std::uint64_t hash = 0;
        int key = -1;  // -1: empty
        int taken = 0;
        int inStatement = 0;  // lines of this key met in `statement`
        std::size_t statement = SIZE_MAX;
    };
    TakenCounts(const LedgerState& state, std::vector<Key> keys) : keys_(std::move(keys)) {
        std::size_t cap = 64;
        while (cap < keys_.size() * 2 + 2) cap <<= 1;
        slots_.resize(cap);
        std::int32_t first = INT32_MAX, last = INT32_MIN;
        for (std::size_t k = 0; k < keys_.size(); ++k) {
            const Key& key = keys_[k];
            first = std::min(first, key.date), last = std::max(last, key.date);
            const std::uint64_t h = hash(key.date, key.amount, key.name);
            std::size_t i = probe(h, key.date, key.amount, key.name);
            if (slots_[i].key < 0) slots_[i] = {h, static_cast<int>(k), 0, 0, SIZE_MAX};
        }
        const int count = std::min(state.transactionCount, state.transactions.size());
        for (int r = 1; r <= count; ++r) {
            const TransactionRecord& t = state.transactions(r);
            if (t.date < first || t.date > last) continue;
            const std::string_view name = recordNameView(t);
            Slot& slot = slots_[probe(hash(t.date, t.amount, name), t.date, t.amount, name)];
            if (slot.key >= 0) ++slot.taken;
        }
    }
    // The slot of a key given to the constructor.
    Slot& of(std::int32_t date, float amount, std::string_view name) {
        return slots_[probe(hash(date, amount, name), date, amount, name)];
    }

  private:
    static std::uint64_t hash(std::int32_t date, float amount, std::string_view name) {
        std::uint32_t bits;
        std::memcpy(&bits, &amount, 4);
        std::uint64_t h =
            std::hash<std::string_view>()(name) ^ (std::uint64_t{static_cast<std::uint32_t>(date)} << 32 | bits);
        h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;  // splitmix64's finish
        h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
        return h ^ (h >> 31);
    }
    // The slot holding the key, or the empty one where it would go.
    std::size_t probe(std::uint64_t h, std::int32_t date, float amount, std::string_view name) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.key < 0) return i;
            const Key& k = keys_[static_cast<std::size_t>(slot.key)];
            if (slot.hash == h && k.date == date && std::memcmp(&k.amount, &amount, 4) == 0 && k.name == name) return i;
        }
    }
    std::vector<Key> keys_;
    std::vector<Slot> slots_;
};

// The name list as Continue would leave it after each added transaction, without moving the whole list
// for every new name: the names added by the run are kept apart, in the same order, and merged in at
// the end. Looking a name up looks in both.
class RunNames {
  public:
    explicit RunNames(LedgerState& state) : state_(state) {}
    // What a fresh suggestion search shows for the name (trimmed), "" for none. `inList` is what
    // firstSuggestion gives for the state's own list, which the run leaves as it is until the merge.
    std::string_view suggestion(std::string_view key, int inList) const {
        std::string_view best;
        if (inList > 0) best = state_.transactionNames(inList);
        if (key.size() <= 1) return best;
        const auto it = beginningWith(lowerAnsi(key));
        if (it != added_.end() && (best.empty() || compareNames(it->second, best) < 0)) best = it->second;
        return best;
    }
    // Continue's check: a name no entry begins with joins the list. `inList`: whether an entry of the
    // state's own list begins with it.
    void add(const std::string& name, bool inList) {
        if (inList) return;
        std::string lower = lowerAnsi(name);
        if (beginningWith(lower) != added_.end()) return;
        added_.emplace(std::move(lower), name);
    }
    void mergeIntoList() {
        if (added_.empty()) return;
        const int count = std::min(state_.transactionNameCount, state_.transactionNames.size());
        std::vector<std::string> merged;
        merged.reserve(static_cast<std::size_t>(count) + added_.size());
        auto& names = state_.transactionNames.raw();
        auto next = added_.begin();
        for (int i = 0; i < count; ++i) {
            for (; next != added_.end() && compareNames(next->second, names[static_cast<std::size_t>(i)]) < 0; ++next)
                merged.push_back(next->second);
            merged.push_back(std::move(names[static_cast<std::size_t>(i)]));
        }
        for (; next != added_.end(); ++next) merged.push_back(next->second);
        names.swap(merged);
        state_.transactionNameCount = static_cast<int>(names.size());
        added_.clear();
    }

  private:
    // The first entry beginning with the lower-cased key: lower-cased names in byte order are the list's
    // order, and every name beginning with the key comes right at or after it.
    std::map<std::string, std::string>::const_iterator beginningWith(const std::string& lowerKey) const {
        const auto it = added_.lower_bound(lowerKey);
        if (it == added_.end() || it->first.compare(0, lowerKey.size(), lowerKey) != 0) return added_.end();
        return it;
    }
    LedgerState& state_;
    std::map<std::string, std::string> added_;  // lower-cased name -> the name as first met
};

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

// The amount as the budget file gives it back (seven significant digits), so a line saved once is
// recognised after the file is read again.
float asStored(double value) {
    return static_cast<float>(numberFromText(amountFieldText(static_cast<float>(value))));
}

const char* catalogName(int kind) {
    return kind == Income ? "income" : "expense";
}

// Each line's name and amount as the ledger will hold them.
struct Prepared {
    std::size_t statement;
    const StatementLine* line;
    std::string name;
    double signedAmount;
    float amount;
    int suggestion;  // firstSuggestion in the ledger's own list
    bool known;      // some name of that list begins with it
};

// A note on one statement line.
struct LineNotes {
    ImportOutcome& out;
    std::size_t statement;
    int line;
    void operator()(std::string text) const { out.notes.push_back({statement, line, std::move(text)}); }
};

// The first pass: names and amounts of every line, and the keys TakenCounts needs; too large amounts refused.
std::vector<Prepared> prepareLines(const std::vector<Statement>& statements, const ImportOptions& options,
                                   ImportOutcome& out, std::vector<TakenCounts::Key>& keys) {
    std::vector<Prepared> prepared;
    for (std::size_t s = 0; s < statements.size(); ++s)
        for (const StatementLine& line : statements[s].lines) {
            int replaced = 0;
            std::string name = ledgerText(line.payee, 40, replaced);
            if (name.empty()) name = ledgerText(line.memo, 40, replaced);
            if (replaced > 0)
                out.notes.push_back({s, line.line,
                                     std::to_string(replaced) + " character" + (replaced == 1 ? "" : "s") +
                                         " of the name that Windows-1252 cannot hold became ?"});
            const double signedAmount = options.creditCard ? -line.amount : line.amount;
            if (!(std::fabs(signedAmount) < 1e9)) {
                out.refused.push_back({s, line.line, "the amount is too large for the ledger"});
                continue;
            }
            const float amount = asStored(std::fabs(signedAmount));
            keys.push_back({line.date, amount, name});
            prepared.push_back({s, &line, std::move(name), signedAmount, amount, 0, false});
        }
    return prepared;
}

// Kind and payment from the line's sign, its own payment and the suggestion for its name; gives the
// suggestion's category for a line that names none.
std::uint8_t setKindAndPayment(const LedgerState& state, TransactionRecord& t, const Prepared& p, const RunNames& names,
                               const NewestByName& newest, const ImportOptions& options) {
    const StatementLine& line = *p.line;
    t.kind = p.signedAmount < 0 ? Expense : Income;
    if (p.signedAmount == 0) t.kind = Expense;
    std::uint8_t suggestedPayment = 0, suggestedCat = 0;
    if (const std::string_view shown = names.suggestion(p.name, p.suggestion); !shown.empty())
        if (const int rec = newest.find(shown)) {
            const SuggestedFields f = suggestedFields(state, state.transactions(rec));
            // Only a suggestion that moves money the same way as the statement line is followed.
            if (f.kind != 0 && outward(f.kind) == outward(t.kind)) {
                t.kind = f.kind;
                suggestedPayment = f.payment;
                suggestedCat = f.category;
            }
        }
    // A statement given as a card's says so for every line that says nothing itself.
    const std::uint8_t statedPayment = line.payment != 0    ? line.payment
                                       : options.creditCard ? std::uint8_t{CreditCard}
                                                            : std::uint8_t{0};
    t.payment = statedPayment != 0 ? statedPayment : suggestedPayment != 0 ? suggestedPayment : std::uint8_t{NoPayment};
    return suggestedCat;
}

// The line's own splits, at most four kept; whether any has a category.
bool setSplits(const LedgerState& state, TransactionRecord& t, const StatementLine& line, const LineNotes& note) {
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
    bool categorised = false;
    t.splitCount = static_cast<std::uint8_t>(parts.size());
    for (std::size_t j = 0; j < parts.size(); ++j) {
        t.splitCategory[j] = static_cast<std::uint8_t>(parts[j].id);
        t.splitAmount[j] = asStored(parts[j].amount);
        categorised = categorised || parts[j].id != 0;
    }
    return categorised;
}

// One category for a line without splits: its own, else the first rule that matches, else the
// suggestion's; whether one was found.
bool setCategory(const LedgerState& state, TransactionRecord& t, const Prepared& p, std::uint8_t suggestedCat,
                 const ImportOptions& options, const LineNotes& note) {
    const StatementLine& line = *p.line;
    int cat = 0;
    if (!line.category.empty()) {
        std::string shown;
        cat = statementCategory(state, t.kind, line.category, shown);
        if (cat == 0 && !shown.empty() && shown.front() != '[')
            note("no " + std::string(catalogName(t.kind)) + " category is named \"" + utf8FromAnsi(shown) + "\"");
    }
    if (cat == 0) {
        const std::string lower = lowerAnsi(p.name);
        for (const CategoryRule& rule : options.rules)
            if (lower.find(rule.text) != std::string::npos)
                if ((cat = categoryIdByName(state, t.kind, rule.category)) != 0) break;
    }
    if (cat == 0) cat = suggestedCat;
    if (cat == 0) return false;
    t.splitCount = 1;
    t.splitCategory[0] = static_cast<std::uint8_t>(cat);
    t.splitAmount[0] = p.amount;
    return true;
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
    // The name list is derived beside the first pass over the lines, which does not need it.
    DerivedNames derived;
    std::thread derive;
    try {
        derive = std::thread([&] { derived = deriveNamesAndFundOf(state); });
    } catch (const std::system_error&) {
        derived = deriveNamesAndFundOf(state);
    }

    std::vector<TakenCounts::Key> keys;
    std::vector<Prepared> prepared = prepareLines(statements, options, out, keys);
    TakenCounts taken(state, std::move(keys));
    if (derive.joinable()) derive.join();
    applyNamesAndFund(state, std::move(derived));
    std::vector<std::string_view> suggested;
    for (Prepared& p : prepared) {
        p.suggestion = firstSuggestion(state, p.name);
        p.known = findTransactionName(state, p.name) > 0;
        if (p.suggestion > 0) suggested.push_back(state.transactionNames(p.suggestion));
    }
    NewestByName newest(state, suggested);
    RunNames names(state);
    state.transactions.reserve(state.transactions.size() + static_cast<int>(prepared.size()));
    state.rowToRecord.reserve(state.rowToRecord.size() + static_cast<int>(prepared.size()));
    std::unordered_set<std::string> fitids;

    for (const Prepared& p : prepared) {
        const std::size_t s = p.statement;
        const StatementLine& line = *p.line;
        if (!line.fitid.empty() && fitids.count(line.fitid)) {
            out.skipped.push_back({s, line.line, "the same FITID " + line.fitid + " was taken already"});
            continue;
        }
        TakenCounts::Slot& alike = taken.of(line.date, p.amount, p.name);
        if (alike.statement != s) alike.statement = s, alike.inStatement = 0;
        const int nth = ++alike.inStatement;
        if (nth <= alike.taken) {
            out.skipped.push_back({s, line.line, "already in the ledger"});
            continue;
        }
        alike.taken = nth;
        if (!line.fitid.empty()) fitids.insert(line.fitid);

        TransactionRecord t;
        t.date = line.date;
        t.name.set(p.name);
        t.amount = p.amount;
        const std::uint8_t suggestedCat = setKindAndPayment(state, t, p, names, newest, options);
        const LineNotes note{out, s, line.line};
        const bool categorised = !line.splits.empty() ? setSplits(state, t, line, note)
                                                      : setCategory(state, t, p, suggestedCat, options, note);

        const int pos = appendTransaction(state, t);
        newest.note(pos);
        names.add(p.name, p.known);
        state.dirty = 1;
        out.added.push_back({s, line.line, pos, categorised});
        if (!categorised) ++out.uncategorised;
    }
    names.mergeIntoList();
    return out;
}
