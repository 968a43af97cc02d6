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
    const std::size_t first = cell.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const std::string_view name = cell.substr(first, cell.find_last_not_of(' ') - first + 1);
    return sameLetters(name, "new balance") || sameLetters(name, "beginning balance");
}

double shownMoneyValue(double value) {
    // moneyText's usual path: whole cents from an exact or clearly rounded product; the text then reads
    // back as cents / 100, rounded once.
    if (std::isnan(value)) return 0;
    const double magnitude = std::fabs(value);
    const double cents = magnitude * 100.0;
    if (cents < 9e15) {
        const double below = std::floor(cents);
        const double frac = cents - below;
        long long c = -1;
        if (std::fma(magnitude, 100.0, -cents) == 0.0)
            c = static_cast<long long>(below) + (frac >= 0.5 ? 1 : 0);
        else if (std::fabs(frac - 0.5) > 1e-6)
            c = static_cast<long long>(below) + (frac > 0.5 ? 1 : 0);
        if (c == 0) return 0;
        if (c > 0) {
            const double v = static_cast<double>(c) / 100.0;
            return value < 0 ? -v : v;
        }
    }
    return numberFromText(moneyText(value));
}

double shownAmountValue(float amount) {
    // A float times 100 has at most 31 significant bits, so the product is exact in a double and the
    // rounding needs no fused multiply-add (a slow library call on processors without one).
    const double magnitude = std::fabs(static_cast<double>(amount));
    const double cents = magnitude * 100.0;
    if (std::isfinite(cents) && cents < 9e15) {
        const double below = std::floor(cents);
        const long long c = static_cast<long long>(below) + (cents - below >= 0.5 ? 1 : 0);
        if (c == 0) return 0;
        const double v = static_cast<double>(c) / 100.0;
        return amount < 0 ? -v : v;
    }
    return shownMoneyValue(amount);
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
