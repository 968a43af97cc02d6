// The running balance of a register shown newest first: for each row the balance after it, counted from
// the anchor (the newest row named "new balance" or "beginning balance", else the oldest row) towards the
// newest. Each row adds its amount as the lists show it, two decimals, in a double-precision sum. The
// main window's Balance column and the CLI's register both count with this.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "ledger/state.h"

// "new balance" or "beginning balance", in any letter case, blanks at the ends aside.
bool isAnchorName(std::string_view name);
// The same for a record's name.
bool isAnchorRecord(const TransactionRecord& t);
// numberFromText(moneyText(value)), the amount a list row shows, without making the text.
double shownMoneyValue(double value);
// The same for an amount of a record, faster.
double shownAmountValue(float amount);
// Expense and To fund take money out of the account; Income and From fund bring it in.
inline bool lowersBalance(int kind) {
    return kind == Expense || kind == ToFund;
}
// What a transaction adds to the balance: its shown amount, negative when it lowers the balance.
double balanceValue(const TransactionRecord& t);

// Rows 1..n newest first, told by whether each is named as an anchor: the row the count starts from (the
// first named one, else n); 0 with no rows.
int balanceAnchor(std::span<const char> anchorNamed);
// Rows top..1 counted on from `below`, the balance of row top + 1 (0 when top is the anchor): out[r - 1]
// becomes the balance after row r. values[r - 1] is what row r adds; values and out may be one array.
void countBalances(std::span<const double> values, int top, double below, std::span<double> out);

// The key by which the lists order a date: the date itself when it has eight digits, else what its
// MM-DD-YYYY text reads as (a short text counting as if padded with zeros).
std::uint32_t listDateKeyOf(std::int32_t date);
// Every transaction's position, newest first by that key, equal dates in array order: the main list's order.
std::vector<std::int32_t> newestFirstOrder(const LedgerState& state);

// An allocator that leaves a vector's new elements unset: the register's arrays are filled on several
// cores at once, whose first writes then also fault their pages in side by side (a single thread setting
// a million elements first takes longer than the filling).
template <class T>
struct LeftUnset : std::allocator<T> {
    LeftUnset() = default;
    template <class U>
    LeftUnset(const LeftUnset<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const LeftUnset&, const LeftUnset&) { return true; }
};
template <class T>
using FilledLater = std::vector<T, LeftUnset<T>>;

struct RunningBalance {
    int anchor = 0;                // the row counted from; rows below it (older) have no balance
    FilledLater<double> balances;  // balances[r - 1]: the balance after row r, for rows 1..anchor
};
// Over the ledger: rows are positions in state.transactions in display order, newest first (as the main
// list's rowToRecord holds them); a position outside the ledger adds nothing and is no anchor.
RunningBalance runningBalance(const LedgerState& state, std::span<const std::int32_t> rows);

// The register's rows: newestFirstOrder(state) and runningBalance(state, that order), for a ledger kept in
// date order found in one pass over the records in array order (another ledger takes the two steps).
// alsoVisit(piece, from, to), when given, gets every record's 0-based position in blocks [from, to), on the
// thread that has just read them (pieces run side by side; piece < usableCores()), for a caller that
// wants more of the records.
struct NewestFirstRows {
    FilledLater<std::int32_t> order;
    RunningBalance balance;
};
using RecordBlockVisit = std::function<void(int piece, std::size_t from, std::size_t to)>;
NewestFirstRows newestFirstRows(const LedgerState& state, const RecordBlockVisit& alsoVisit = nullptr);
