#include "ledger/csv.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes keep their C1 code points.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendField(std::string& out, std::string_view ansi) {
    const std::string text = utf8FromAnsi(ansi);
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

std::string isoDate(std::int32_t d) {
    const int year = d / 10000, month = d / 100 % 100, day = d % 100;
    if (d < 10000101 || d > 99991231 || month < 1 || month > 12 || day < 1 || day > 31) return std::to_string(d);
    char buf[16];
    const std::string y = std::to_string(year);
    buf[0] = static_cast<char>('0' + month / 10);
    buf[1] = static_cast<char>('0' + month % 10);
    buf[2] = static_cast<char>('0' + day / 10);
    buf[3] = static_cast<char>('0' + day % 10);
    return y + "-" + std::string(buf, 2) + "-" + std::string(buf + 2, 2);
}

}  // namespace

std::string utf8FromAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            appendUtf8(out, kHigh[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

bool ansiFromCodePoint(char32_t cp, char& byte) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = static_cast<char>(cp);
        return true;
    }
    for (int k = 0; k < 32; ++k) {
        // The unassigned bytes map to their own C1 code points, which no text should carry.
        if (kHigh[k] == cp && kHigh[k] >= 0x100) {
            byte = static_cast<char>(0x80 + k);
            return true;
        }
    }
    return false;
}

std::string ledgerCsv(const LedgerState& st) {
    static const char* const payments[] = {"", "Cash", "Check", "Credit card", "Debit card", "Govt assist", "None"};
    std::string out = "Date,Name,Amount,Kind,Paid by";
    for (int j = 1; j <= 4; ++j) out += ",Category " + std::to_string(j) + ",Amount " + std::to_string(j);
    out += "\r\n";
    const int count = std::min(st.transactionCount, st.transactions.size());
    std::vector<int> order(static_cast<std::size_t>(std::max(count, 0)));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return st.transactions(a).date < st.transactions(b).date; });
    for (int i : order) {
        const TransactionRecord& t = st.transactions(i);
        out += isoDate(t.date);
        out += ',';
        appendField(out, t.name.trimmed());
        out += ',';
        out += moneyText(t.amount);
        out += ',';
        out += kindText(t.kind);
        out += ',';
        out += t.payment <= 6 ? payments[t.payment] : "";
        for (int j = 1; j <= 4; ++j) {
            out += ',';
            if (j <= t.splitCount) {
                const CategoryRecord* c = splitCategoryRecord(st, t, j);
                appendField(out, c ? c->name.trimmed() : std::string());
            }
            out += ',';
            if (j <= t.splitCount) out += moneyText(t.splitAmt(j));
        }
        out += "\r\n";
    }
    return out;
}
