#include "ledger/running_balance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>

#include "base/pieces.h"
#include "ledger/conversions.h"
#include "base/stable_order.h"

namespace {

bool sameLetters(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lowerAnsi(text[i]) != lowerWord[i]) return false;
    return true;
}

}  // namespace

bool isAnchorRecord(const TransactionRecord& t) {
    // Most names start with neither anchor word's letter, and few of the rest go on with their 'e': no
    // need to trim them.
    const char first = t.name.bytes[0];
    if (first != ' ' && first != 'n' && first != 'N' && first != 'b' && first != 'B') return false;
    if (first != ' ' && t.name.bytes[1] != 'e' && t.name.bytes[1] != 'E') return false;
    return isAnchorName(std::string_view(t.name.bytes.data(), t.name.bytes.size()));
}

bool isAnchorName(std::string_view cell) {
    const std::string_view name = trimBlanksView(cell);
    return sameLetters(name, "new balance") || sameLetters(name, "beginning balance");
}

namespace {

// A vector of n fresh elements, its memory asked for in huge pages first: a million rows' arrays are
// megabytes, and their first touch then costs a few faults instead of thousands.
template <class T, class Allocator>
void freshElements(std::vector<T, Allocator>& v, std::size_t n) {
    v.clear();
    v.reserve(n);
    constexpr std::uintptr_t kHuge = 2u << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(v.data()) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(v.data()) + n * sizeof(T)) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    v.resize(n);
}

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
    const std::size_t n = rows.size();
    // Each row's value and the first anchor of each piece, on several cores for a big ledger (a piece past
    // the anchor is counted for nothing, which costs less than waiting for the pieces before it). The
    // values go where their balances will be: the count reads each before it writes it.
    RunningBalance result;
    FilledLater<double>& values = result.balances;
    freshElements(values, n);
    std::vector<std::size_t> firstAnchor(static_cast<std::size_t>(usableCores()) + 1, n);
    forEachPiece(n, 1 << 16, [&](int piece, std::size_t from, std::size_t to) {
        std::size_t anchor = n;
        for (std::size_t r = from; r < to; ++r) {
            // Rows newest first visit the records out of array order: fetch the ones just ahead.
            if (r + 16 < to && rows[r + 16] >= 1 && rows[r + 16] <= known)
                __builtin_prefetch(&records[rows[r + 16] - 1]);
            const std::int32_t p = rows[r];
            if (p < 1 || p > known) {
                values[r] = 0;
                continue;
            }
            const TransactionRecord& t = records[p - 1];
            values[r] = balanceValue(t);
            if (anchor == n && isAnchorRecord(t)) anchor = r;
        }
        firstAnchor[static_cast<std::size_t>(piece)] = anchor;
    });
    result.anchor = static_cast<int>(std::min(*std::min_element(firstAnchor.begin(), firstAnchor.end()) + 1, n));
    values.resize(static_cast<std::size_t>(result.anchor));
    countBalances(values, result.anchor, 0, values);
    return result;
}

std::uint32_t listDateKeyOf(std::int32_t date) {
    if (date >= 10000000 && date <= 99999999) return static_cast<std::uint32_t>(date);
    const std::string t = dateText(date);
    auto digit = [](char c) { return c >= '0' && c <= '9' ? static_cast<std::uint32_t>(c - '0') : 0u; };
    char b[10] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
    std::memcpy(b, t.data(), std::min<std::size_t>(t.size(), 10));
    std::uint32_t key = 0;
    for (const int i : {6, 7, 8, 9, 0, 1, 3, 4}) key = key * 10 + digit(b[i]);
    return key;
}

std::vector<std::int32_t> newestFirstOrder(const LedgerState& state) {
    const int count = std::clamp(state.transactionCount, 0, state.transactions.size());
    const auto n = static_cast<std::size_t>(count);
    std::vector<std::uint32_t> keys;
    freshElements(keys, n);
    const TransactionRecord* records = state.transactions.raw().data();
    std::vector<char> ascending(static_cast<std::size_t>(usableCores()) + 1, 1);
    std::vector<std::size_t> starts(ascending.size(), 0);
    forEachPiece(n, 1 << 16, [&](int piece, std::size_t from, std::size_t to) {
        starts[static_cast<std::size_t>(piece)] = from;
        bool inOrder = true;  // a local: the pieces' flags share a cache line
        for (std::size_t i = from; i < to; ++i) {
            keys[i] = listDateKeyOf(records[i].date);
            if (i > from && keys[i] < keys[i - 1]) inOrder = false;
        }
        ascending[static_cast<std::size_t>(piece)] = inOrder;
    });
    bool sorted = std::find(ascending.begin(), ascending.end(), 0) == ascending.end();
    // Where one piece meets the next (the pieces cut the ledger where the core count says).
    for (std::size_t from : starts)
        if (sorted && from > 0) sorted = keys[from - 1] <= keys[from];
    std::vector<std::int32_t> order;
    if (sorted) {
        // A ledger kept in date order, as most are: the days from the last one back, each day's
        // transactions in array order.
        // Transaction i of a day [b, e) goes to place n - e + (i - b); each piece fills its own.
        freshElements(order, n);
        forEachPiece(n, 1 << 16, [&](int, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to;) {
                std::size_t b = i, e = i + 1;
                while (b > 0 && keys[b - 1] == keys[i]) --b;
                while (e < n && keys[e] == keys[i]) ++e;
                const std::size_t stop = std::min(e, to);
                for (; i < stop; ++i) order[n - e + (i - b)] = static_cast<std::int32_t>(i + 1);
            }
        });
        return order;
    }
    constexpr std::uint32_t kMaxKey = 99'999'999;
    for (std::uint32_t& k : keys) k = kMaxKey - k;
    order = stableOrderByKey(std::move(keys));
    for (std::int32_t& at : order) ++at;
    return order;
}

NewestFirstRows newestFirstRows(const LedgerState& state, const RecordBlockVisit& alsoVisit) {
    const int count = std::clamp(state.transactionCount, 0, state.transactions.size());
    const auto n = static_cast<std::size_t>(count);
    const TransactionRecord* records = state.transactions.raw().data();
    auto key = [&](std::size_t i) { return listDateKeyOf(records[i].date); };
    NewestFirstRows result;
    FilledLater<double>& values = result.balance.balances;
    // Left unset, and in small pages: the pass's first writes fault them in on every core.
    result.order.resize(n);
    values.resize(n);
    // As newestFirstOrder places a ledger in date order: transaction i of a day [b, e) goes to row
    // n - e + (i - b), with its value for the balance beside it. Each piece reads its records once, in
    // array order, and the days that run on past its ends; a step back in date anywhere undoes it all.
    const auto slots = static_cast<std::size_t>(usableCores()) + 1;
    std::vector<char> ascending(slots, 1);
    std::vector<std::size_t> firstAnchor(slots, n);
    forEachPiece(n, 1 << 16, [&](int piece, std::size_t from, std::size_t to) {
        constexpr std::size_t kBlock = 2048;  // its records still in the cache for alsoVisit
        bool inOrder = from == 0 || key(from - 1) <= key(from);
        std::size_t anchor = n;  // the first row of an anchor, in locals: the pieces' slots share a line
        std::size_t b = from, e = from;
        std::uint32_t day = 0;
        for (std::size_t begin = from; begin < to; begin += kBlock) {
            const std::size_t end = std::min(to, begin + kBlock);
            for (std::size_t i = begin; i < end; ++i) {
                if (i == e) {
                    // The next day: where it began (before the piece, for its first) and where it ends.
                    const std::uint32_t next = key(i);
                    if (i > from && next < day) inOrder = false;
                    day = next;
                    b = i;
                    if (i == from)
                        while (b > 0 && key(b - 1) == day) --b;
                    e = i + 1;
                    while (e < n && key(e) == day) ++e;
                }
                const std::size_t row = n - e + (i - b);
                const TransactionRecord& t = records[i];
                result.order[row] = static_cast<std::int32_t>(i + 1);
                values[row] = balanceValue(t);
                if (row < anchor && isAnchorRecord(t)) anchor = row;
            }
            if (alsoVisit) alsoVisit(piece, begin, end);
        }
        ascending[static_cast<std::size_t>(piece)] = inOrder;
        firstAnchor[static_cast<std::size_t>(piece)] = anchor;
    });
    if (std::find(ascending.begin(), ascending.end(), 0) != ascending.end()) {
        const std::vector<std::int32_t> order = newestFirstOrder(state);
        result.order.assign(order.begin(), order.end());
        result.balance = runningBalance(state, order);
        return result;
    }
    RunningBalance& balance = result.balance;
    balance.anchor = static_cast<int>(std::min(*std::min_element(firstAnchor.begin(), firstAnchor.end()) + 1, n));
    values.resize(static_cast<std::size_t>(balance.anchor));
    countBalances(values, balance.anchor, 0, values);
    return result;
}
