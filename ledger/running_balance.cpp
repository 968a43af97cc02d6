#include "ledger/running_balance.h"

#include <algorithm>
#include <cmath>

namespace {

bool sameLetters(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lowerAnsi(text[i]) != lowerWord[i]) return false;
    return true;
}

}  // namespace

bool isAnchorRecord(const TransactionRecord& t) {
    // Most names start with neither anchor word's letter: no need to trim them.
    const char first = t.name.bytes[0];
    if (first != ' ' && first != 'n' && first != 'N' && first != 'b' && first != 'B') return false;
    return isAnchorName(std::string_view(t.name.bytes.data(), t.name.bytes.size()));
}

bool isAnchorName(std::string_view cell) {
    const std::string_view name = trimBlanksView(cell);
    return sameLetters(name, "new balance") || sameLetters(name, "beginning balance");
}

namespace {

// What the text of these cents reads back as: cents / 100, rounded once.
double centsValue(long long cents, bool negative) {
    if (cents == 0) return 0;
    const double v = static_cast<double>(cents) / 100.0;
    return negative ? -v : v;
}

}  // namespace

double shownMoneyValue(double value) {
    const long long c = moneyCents(value);
    return c >= 0 ? centsValue(c, value < 0) : numberFromText(moneyText(value));
}

double shownAmountValue(float amount) {
    const long long c = amountCents(amount);
    return c >= 0 ? centsValue(c, amount < 0) : numberFromText(moneyText(amount));
}

double balanceValue(const TransactionRecord& t) {
    const double amount = shownAmountValue(t.amount);
    return lowersBalance(t.kind) ? -amount : amount;
}

int balanceAnchor(std::span<const char> anchorNamed) {
    for (std::size_t r = 0; r < anchorNamed.size(); ++r)
        if (anchorNamed[r]) return static_cast<int>(r + 1);
    return static_cast<int>(anchorNamed.size());
}

void countBalances(std::span<const double> values, int top, double below, std::span<double> out) {
    double balance = below;
    for (int r = top; r >= 1; --r) {
        balance += values[static_cast<std::size_t>(r - 1)];
        out[static_cast<std::size_t>(r - 1)] = balance;
    }
}

RunningBalance runningBalance(const LedgerState& state, std::span<const std::int32_t> rows) {
    const int known = std::min(state.transactionCount, state.transactions.size());
    const TransactionRecord* records = state.transactions.raw().data();
    auto record = [&](std::size_t r) -> const TransactionRecord* {
        const std::int32_t p = rows[r];
        return p >= 1 && p <= known ? &records[p - 1] : nullptr;
    };
    RunningBalance result;
    result.anchor = static_cast<int>(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TransactionRecord* t = record(r);
        if (t && isAnchorRecord(*t)) {
            result.anchor = static_cast<int>(r + 1);
            break;
        }
    }
    std::vector<double> values(static_cast<std::size_t>(result.anchor));
    for (std::size_t r = 0; r < values.size(); ++r) {
        const TransactionRecord* t = record(r);
        values[r] = t ? balanceValue(*t) : 0;
    }
    result.balances.resize(values.size());
    countBalances(values, result.anchor, 0, result.balances);
    return result;
}
