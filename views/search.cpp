#include "views/search.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "base/pieces.h"

#include "ui/main_list.h"
#include "ui/toolkit/toolkit.h"
#include "ledger/conversions.h"

namespace {

// The lower-cased texts a search needs besides the names, made once per search: the payments, and each
// split category id's name for expenses and for incomes (through the lookup every view uses).
struct SearchTexts {
    std::string payment[256];
    std::string category[2][256];
    bool hasCategory[2][256] = {};
    explicit SearchTexts(const LedgerState& state) {
        for (int p = 0; p < 256; ++p) payment[p] = lowerAnsi(paymentText(state, p));
        for (int income = 0; income < 2; ++income) {
            for (int id = 0; id < 256; ++id) {
                if (const CategoryRecord* c = categoryById(state, income == 1, id)) {
                    hasCategory[income][id] = true;
                    category[income][id] = lowerAnsi(std::string_view(c->name.bytes.data(), c->name.bytes.size()));
                }
            }
        }
    }
};

// moneyText of a record's amount without a string of its own.
void appendMoney(std::string& out, float amount) {
    const long long c = amountCents(amount);
    if (c < 0) {
        out += moneyText(amount);
        return;
    }
    char buf[32];
    char* p = buf;
    if (c != 0 && amount < 0) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, c / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + c % 100 / 10);
    *p++ = static_cast<char>('0' + c % 10);
    out.append(buf, static_cast<std::size_t>(p - buf));
}

// The search text of a transaction. Without numbers, each date and amount stands as one "-": a key that
// holds no digit, point or minus can only match inside the texts between them, and finds the same.
// found(out) is asked after each part is added; a true answer ends the text there.
template <typename Found>
bool appendSearchText(const SearchTexts& texts, const TransactionRecord& t, bool numbers, std::string& out,
                      Found found) {
    out.clear();
    if (numbers)
        appendDateText(out, t.date);
    else
        out += '-';
    appendLowerAnsi(out, t.name.trimmedView());
    if (found(out)) return true;
    if (numbers)
        appendMoney(out, t.amount);
    else
        out += '-';
    if (found(out)) return true;
    out += texts.payment[t.payment];
    const int splits = t.splitCount < 4 ? t.splitCount : 4;
    const int income = t.kind == Income ? 1 : 0;
    for (int j = 1; j <= splits; ++j) {
        // A split whose category has no map entry still contributes its amount.
        const int id = t.splitCat(j);
        if (texts.hasCategory[income][id]) out += texts.category[income][id];
        if (found(out)) return true;
        if (numbers)
            appendMoney(out, t.splitAmt(j));
        else
            out += '-';
        if (found(out)) return true;
    }
    return found(out);
}

// Whether the text so far holds key, looking only where the last parts added could have made it.
class KeyFinder {
  public:
    explicit KeyFinder(std::string_view key) : key_(key) {}
    void reset() { searched_ = 0; }
    bool operator()(const std::string& text) {
        const std::size_t from = searched_ + 1 > key_.size() ? searched_ + 1 - key_.size() : 0;
        searched_ = text.size();
        return std::string_view(text).substr(from).find(key_) != std::string_view::npos;
    }

  private:
    std::string_view key_;
    std::size_t searched_ = 0;
};

void runSearch(tk::Window window) {
    const std::string typed = tk::text(window, kSearchTextBox);
    if (typed.empty()) return;
    const std::string key = lowerAnsi(typed);  // blanks at either end are part of it
    tk::endDialog(window);
    mainList.showResults(kSearchResultsTitle, findMatchingTransactions(ledger, key), false);
}

int searchCallback(tk::Window window, const tk::Message& message) {
    if (message.message != tk::WM_COMMAND) return 0;
    switch (message.id) {
    case kSearchButton: runSearch(window); break;
    case tk::IDCANCEL: tk::endDialog(window); break;
    default: break;
    }
    return 0;
}

}  // namespace

void buildTransactionSearchText(const LedgerState& state, const TransactionRecord& t, std::string& out) {
    appendSearchText(SearchTexts(state), t, true, out, [](const std::string&) { return false; });
}

std::vector<std::int32_t> findMatchingTransactions(const LedgerState& state, std::string_view key) {
    std::vector<std::int32_t> found;
    if (key.empty()) return found;
    const SearchTexts texts(state);
    const bool numbers = key.find_first_of("0123456789.-") != std::string_view::npos;
    const int count =
        state.transactionCount < state.transactions.size() ? state.transactionCount : state.transactions.size();
    const TransactionRecord* records = state.transactions.raw().data();
    // Pieces of the ledger scanned side by side, their finds joined in array order.
    std::vector<std::vector<std::int32_t>> pieces(static_cast<std::size_t>(usableCores()));
    const int used = forEachPiece(
        static_cast<std::size_t>(std::max(count, 0)), 8192, [&](int piece, std::size_t begin, std::size_t end) {
            std::vector<std::int32_t>& mine = pieces[static_cast<std::size_t>(piece)];
            std::string text;
            text.reserve(512);
            KeyFinder finder(key);
            const auto never = [](const std::string&) { return false; };
            for (std::size_t i = begin; i < end; ++i) {
                // With numbers the text is long and most keys match early in
                // it; without, one look at the short text is cheaper.
                finder.reset();
                const bool found = numbers ? appendSearchText(texts, records[i], true, text, finder)
                                           : (appendSearchText(texts, records[i], false, text, never),
                                              std::string_view(text).find(key) != std::string_view::npos);
                if (found) mine.push_back(static_cast<std::int32_t>(i + 1));
            }
        });
    std::size_t total = 0;
    for (int p = 0; p < used; ++p) total += pieces[static_cast<std::size_t>(p)].size();
    found.reserve(total);
    for (int p = 0; p < used; ++p)
        found.insert(found.end(), pieces[static_cast<std::size_t>(p)].begin(),
                     pieces[static_cast<std::size_t>(p)].end());
    return found;
}

void openSearchWindow() {
    using namespace tk;
    const Window w = createDialog(mainWindow, kSearchTitle, kDefaultPosition, kDefaultPosition, 250, 120,
                                  WS_SYSMENU | DS_MODALFRAME);
    addControl(w, Control::Label, -1, "Find:", 10, 22, 30, 16);
    addControl(w, Control::TextBox, kSearchTextBox, "", 45, 20, 180, 22);
    addControl(w, Control::PushButton, kSearchButton, "Search", 80, 80, 70, 30);
    addControl(w, Control::PushButton, IDCANCEL, "Cancel", 155, 80, 70, 30);
    searchWindow = w;
    showModeless(w, searchCallback);
    setFocus(w, kSearchTextBox);
}
