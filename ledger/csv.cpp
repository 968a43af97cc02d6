/*
 * Builds the ledger's CSV export as one string in memory. ledgerCsv writes the header, then walks
 * the positions from oldestFirstOrder and appends one row for each. Names go through
 * appendCsvField, which converts, guards and quotes them, while dates go through isoDateText.
 * Nothing here changes the ledger state.
 */
#include "ledger/csv.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

// A text a user typed: one that starts like a formula gets a leading apostrophe, so a spreadsheet shows
// it instead of running it.
void appendCsvField(std::string& out, std::string_view ansi) {
    std::string text = utf8FromAnsi(ansi);
    // Runs before the quoting test, so the apostrophe ends up inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) text.insert(0, 1, '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string isoDateText(std::int32_t d) {
    const int year = d / 10000, month = d / 100 % 100, day = d % 100;
    // The range check also keeps the digit arithmetic below valid: four digits of year, two each
    // of month and day. 20240305 gives 2024-03-05, while 0 or 20241301 comes back as plain digits.
    if (d < 10000101 || d > 99991231 || month < 1 || month > 12 || day < 1 || day > 31) return std::to_string(d);
    char buf[16];
    const std::string y = std::to_string(year);
    buf[0] = static_cast<char>('0' + month / 10);
    buf[1] = static_cast<char>('0' + month % 10);
    buf[2] = static_cast<char>('0' + day / 10);
    buf[3] = static_cast<char>('0' + day % 10);
    return y + "-" + std::string(buf, 2) + "-" + std::string(buf + 2, 2);
}

std::vector<int> oldestFirstOrder(const LedgerState& st) {
    // The smaller of the two counts keeps each position inside the list; a negative count gives an
    // empty order.
    const int count = std::min(st.transactionCount, st.transactions.size());
    std::vector<int> order(static_cast<std::size_t>(std::max(count, 0)));
    // Positions start at 1, as transactions(i) expects.
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return st.transactions(a).date < st.transactions(b).date; });
    return order;
}

std::string ledgerCsv(const LedgerState& st) {
    std::string out = "Date,Name,Amount,Kind,Paid by";
    for (int j = 1; j <= 4; ++j) out += ",Category " + std::to_string(j) + ",Amount " + std::to_string(j);
    out += "\r\n";
    for (int i : oldestFirstOrder(st)) {
        const TransactionRecord& t = st.transactions(i);
        out += isoDateText(t.date);
        out += ',';
        appendCsvField(out, t.name.trimmed());
        out += ',';
        // Amount, kind and payment texts are appended unquoted, so they must hold no comma, quote
        // or line break.
        out += moneyText(t.amount);
        out += ',';
        out += kindText(t.kind);
        out += ',';
        out += paymentName(t.payment);
        for (int j = 1; j <= 4; ++j) {
            out += ',';
            // Unused splits still get their commas, so each row has the header's 13 columns. A
            // split whose category record is null keeps its amount beside an empty name.
            if (j <= t.splitCount) {
                const CategoryRecord* c = splitCategoryRecord(st, t, j);
                appendCsvField(out, c ? c->name.trimmed() : std::string());
            }
            out += ',';
            if (j <= t.splitCount) out += moneyText(t.splitAmt(j));
        }
        out += "\r\n";
    }
    return out;
}
