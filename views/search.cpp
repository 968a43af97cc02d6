#include "views/search.h"

#include <array>

#include "ui/main_list.h"
#include "ui/toolkit/toolkit.h"

namespace {

// The payment texts lower-cased, made once per search rather than once per transaction.
struct PaymentTexts {
    std::string lower[256];
    explicit PaymentTexts(const LedgerState& state) {
        for (int p = 0; p < 256; ++p) lower[p] = lowerAnsi(paymentText(state, p));
    }
};

// lowerAnsi as a table at hand: it runs for every byte of the ledger's names.
const std::array<char, 256>& lowerTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = lowerAnsi(static_cast<char>(c));
        return t;
    }();
    return table;
}

void appendLower(std::string& out, const std::array<char, 256>& lower, const char* bytes, std::size_t n) {
    const std::size_t at = out.size();
    out.resize(at + n);
    char* to = out.data() + at;
    for (std::size_t i = 0; i < n; ++i) to[i] = lower[static_cast<unsigned char>(bytes[i])];
}

// MM-DD-YYYY without a temporary for the usual eight-digit dates; dateText's own rule for the rest.
void appendDate(std::string& out, std::int32_t date) {
    if (date < 10000000 || date > 99999999) {
        out += dateText(date);
        return;
    }
    char d[8];
    for (int i = 7, v = date; i >= 0; --i, v /= 10) d[i] = static_cast<char>('0' + v % 10);
    const char text[10] = {d[4], d[5], '-', d[6], d[7], '-', d[0], d[1], d[2], d[3]};
    out.append(text, sizeof text);
}

void appendSearchText(const LedgerState& state, const PaymentTexts& payments, const TransactionRecord& t,
                      std::string& out) {
    out.clear();
    appendDate(out, t.date);
    const auto& name = t.name.bytes;
    std::size_t first = 0, last = name.size();
    while (first < last && name[first] == ' ') ++first;
    while (last > first && name[last - 1] == ' ') --last;
    const std::array<char, 256>& lower = lowerTable();
    appendLower(out, lower, name.data() + first, last - first);
    out += moneyText(t.amount);
    out += payments.lower[t.payment];
    const int splits = t.splitCount < 4 ? t.splitCount : 4;
    for (int j = 1; j <= splits; ++j) {
        // A split whose category has no map entry still contributes its amount.
        if (const CategoryRecord* c = splitCategoryRecord(state, t, j))
            appendLower(out, lower, c->name.bytes.data(), c->name.bytes.size());
        out += moneyText(t.splitAmt(j));
    }
}

void runSearch(tk::Window window) {
    const std::string typed = tk::text(window, kSearchTextBox);
    if (typed.empty()) return;
    const std::string key = lowerAnsi(typed);  // blanks at either end are part of it
    tk::endDialog(window);
    showResults(kSearchResultsTitle, findMatchingTransactions(ledger, key), false);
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
    appendSearchText(state, PaymentTexts(state), t, out);
}

std::vector<std::int32_t> findMatchingTransactions(const LedgerState& state, std::string_view key) {
    std::vector<std::int32_t> found;
    if (key.empty()) return found;
    const PaymentTexts payments(state);
    std::string text;
    text.reserve(512);
    const int count =
        state.transactionCount < state.transactions.size() ? state.transactionCount : state.transactions.size();
    for (int i = 1; i <= count; ++i) {
        appendSearchText(state, payments, state.transactions(i), text);
        if (std::string_view(text).find(key) != std::string_view::npos) found.push_back(i);
    }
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
