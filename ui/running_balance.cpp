// The Balance column: for each row the balance after it, counted from the anchor (the newest row named
// "new balance" or "beginning balance", else the oldest row) towards the newest. On-demand rows keep the
// balance as a number; a change of one row recomputes only the rows above it that it changes.
#include "ui/running_balance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/pieces.h"
#include "ledger/running_balance.h"
#include "ui/main_window.h"
#include "ledger/conversions.h"

namespace {

// A row's signed value from its texts: the Amount as displayed, negative for money that leaves the account.
double textRowValue(int row) {
    const double amount = numberFromText(tk::listCellTextView(mainWindow, kMainList, row, 3));
    const std::string_view type = tk::listCellTextView(mainWindow, kMainList, row, 5);
    return (type == "Expense" || type == "To fund") ? -amount : amount;
}

// Lists that hold their texts: the balance read and written as texts.
void textRunningBalance(int rows) {
    std::vector<char> named(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r)
        named[static_cast<std::size_t>(r - 1)] = isAnchorName(tk::listCellTextView(mainWindow, kMainList, r, 2));
    const int anchor = balanceAnchor(named);
    std::vector<double> values(static_cast<std::size_t>(anchor));
    for (int r = 1; r <= anchor; ++r) values[static_cast<std::size_t>(r - 1)] = textRowValue(r);
    std::vector<double> balances(values.size());
    countBalances(values, anchor, 0, balances);
    for (int r = anchor; r >= 1; --r)
        tk::listSetCell(mainWindow, kMainList, r, 6, moneyText(balances[static_cast<std::size_t>(r - 1)]), kBalancePad);
}

// On-demand rows: rows with cells of their own (added by the entry dialog, or set by hand) are read as
// texts, the others straight from their records; the result is the same.
struct RowReader {
    std::vector<int> own = tk::listRowsWithOwnCells(mainWindow, kMainList);
    bool isOwn(int row) const { return !own.empty() && std::binary_search(own.begin(), own.end(), row); }
    void prefetch(int row) const {
        if (row >= 1 && row <= ledger.rowToRecord.size()) {
            const int rec = ledger.rowToRecord(row);
            if (rec >= 1 && rec <= ledger.transactions.size()) __builtin_prefetch(&ledger.transactions(rec));
        }
    }
    bool anchorAt(int row) const {
        if (isOwn(row)) return isAnchorName(tk::listCellTextView(mainWindow, kMainList, row, 2));
        const TransactionRecord* t = recordOfRow(row);
        return t && isAnchorRecord(*t);
    }
    double value(int row) const {
        if (isOwn(row)) return textRowValue(row);
        const TransactionRecord* t = recordOfRow(row);
        return t ? balanceValue(*t) : 0;
    }
};

// What the numbers of the rows hold. While `valid`, rows 1..anchor carry their balance, except rows
// 1..dirty, which a change made stale. Each row's signed value and whether it is named as an anchor are
// kept beside the list, row by row, so a recount reads them in order instead of the records at random.
struct BalanceState {
    bool valid = false;
    int anchor = 0;
    bool named = false;  // the anchor is a named row (else it is the last row)
    int dirty = 0;
    long long stamp = -1;  // the list's change count the state belongs to
    std::vector<double> values;
    std::vector<char> anchorNamed;
};
BalanceState g_balance;
BalanceState g_aside;  // the full list's, while a results view shows

int listedRecords() {
    return std::clamp(ledger.transactionCount, 0, ledger.transactions.size());
}

long long listStamp() {
    return tk::listChangeCount(mainWindow, kMainList);
}

// The first named row from `from` downward, or 0.
int namedRowFrom(int from) {
    const std::vector<char>& named = g_balance.anchorNamed;
    for (std::size_t r = static_cast<std::size_t>(std::max(from, 1)); r <= named.size(); ++r)
        if (named[r - 1]) return static_cast<int>(r);
    return 0;
}

// Rows top..1 from the balance of row top + 1 (or from nothing at the anchor); own rows also get the text.
void writeBalances(int top, int anchor) {
    const double below = top < anchor ? tk::listRowNumber(mainWindow, kMainList, top + 1) : 0;
    // Kept from one count to the next: a count of a million rows then writes to pages it has already.
    static std::vector<double> numbers;
    numbers.resize(static_cast<std::size_t>(top));
    countBalances(g_balance.values, top, below, numbers);
    tk::listSetRowNumbers(mainWindow, kMainList, 1, numbers);
    // Rows with cells of their own show the balance through their own Balance cell.
    for (int r : tk::listRowsWithOwnCells(mainWindow, kMainList))
        if (r <= top)
            tk::listSetCell(mainWindow, kMainList, r, 6, moneyText(numbers[static_cast<std::size_t>(r - 1)]),
                            kBalancePad);
}

void fullRunningBalance() {
    g_balance = BalanceState{};
    const int rows = tk::listRowCount(mainWindow, kMainList);
    if (rows == 0) return;
    if (!tk::listIsOnDemand(mainWindow, kMainList)) {
        textRunningBalance(rows);
        return;
    }
    const RowReader reader;
    g_balance.values.resize(static_cast<std::size_t>(rows));
    g_balance.anchorNamed.resize(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r) {
        reader.prefetch(r + 16);
        g_balance.values[static_cast<std::size_t>(r - 1)] = reader.value(r);
        g_balance.anchorNamed[static_cast<std::size_t>(r - 1)] = reader.anchorAt(r);
    }
    const int anchor = balanceAnchor(g_balance.anchorNamed);
    writeBalances(anchor, anchor);
    // Rows older than the anchor are left as they are (empty after a fill).
    g_balance.valid = true;
    g_balance.anchor = anchor;
    g_balance.named = g_balance.anchorNamed[static_cast<std::size_t>(anchor - 1)] != 0;
    g_balance.stamp = listStamp();
}

// One change of ours since the stamp, or the state no longer describes the list.
void takeChange() {
    const long long now = listStamp();
    if (now != g_balance.stamp + 1) g_balance.valid = false;
    g_balance.stamp = now;
}

}  // namespace

std::vector<double> balancesOfNewFill() {
    g_balance = BalanceState{};
    const int rows = std::min(listedRecords(), ledger.rowToRecord.size());
    std::vector<double> numbers;
    if (rows <= 0) return numbers;
    BalanceState& b = g_balance;
    // Headroom for the rows the entry dialog adds, so the first Add does not copy them.
    const std::size_t room = static_cast<std::size_t>(rows) + static_cast<std::size_t>(rows) / 8 + 16;
    b.values.reserve(room);
    b.anchorNamed.reserve(room);
    b.values.resize(static_cast<std::size_t>(rows));
    b.anchorNamed.resize(static_cast<std::size_t>(rows));
    const TransactionRecord* records = ledger.transactions.raw().data();
    const std::int32_t* map = ledger.rowToRecord.raw().data();
    const int known = listedRecords();
    // Side by side in pieces: the records are read in the rows' order, which is near the reverse of
    // theirs for a ledger kept in date order and at random otherwise.
    forEachPiece(static_cast<std::size_t>(rows), 65536, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            if (r + 16 < end) {
                const std::int32_t ahead = map[r + 16];
                if (ahead >= 1 && ahead <= known) __builtin_prefetch(&records[ahead - 1]);
            }
            const std::int32_t p = map[r];
            const TransactionRecord* t = p >= 1 && p <= known ? &records[p - 1] : nullptr;
            b.values[r] = t ? balanceValue(*t) : 0;
            b.anchorNamed[r] = t && isAnchorRecord(*t);
        }
    });
    const int anchor = balanceAnchor(b.anchorNamed);
    numbers.reserve(room);
    numbers.assign(static_cast<std::size_t>(rows), std::nan(""));
    countBalances(b.values, anchor, 0, numbers);
    b.valid = true;
    b.anchor = anchor;
    b.named = b.anchorNamed[static_cast<std::size_t>(anchor - 1)] != 0;
    return numbers;
}

void newFillShown() {
    if (g_balance.valid) g_balance.stamp = listStamp();
}

void computeRunningBalance() {
    fullRunningBalance();
}

void balanceRowRemoved(int row) {
    takeChange();
    BalanceState& b = g_balance;
    if (!b.valid || row < 1 || row > static_cast<int>(b.values.size())) {
        b.valid = false;
        return;
    }
    b.values.erase(b.values.begin() + (row - 1));
    b.anchorNamed.erase(b.anchorNamed.begin() + (row - 1));
    const int rows = static_cast<int>(b.values.size());
    if (row > b.anchor) return;  // below the anchor: no balance depends on it
    if (row < b.anchor) {
        --b.anchor;
        if (b.dirty >= row) --b.dirty;
        b.dirty = std::max(b.dirty, row - 1);
        return;
    }
    // The anchor itself went: the next named row below it, or the last row, counts from now on; the rows
    // from there up were not counted from it before.
    const int next = b.named ? namedRowFrom(row) : 0;
    b.named = next != 0;
    b.anchor = next ? next : rows;
    b.dirty = b.anchor;
}

void balanceRowInserted(int row, bool anchorNamed) {
    takeChange();
    BalanceState& b = g_balance;
    if (!b.valid || row < 1 || row > static_cast<int>(b.values.size()) + 1) {
        b.valid = false;
        return;
    }
    const RowReader reader;
    b.values.insert(b.values.begin() + (row - 1), reader.value(row));
    b.anchorNamed.insert(b.anchorNamed.begin() + (row - 1), anchorNamed ? 1 : 0);
    const int rows = static_cast<int>(b.values.size());
    if (anchorNamed && (!b.named || row <= b.anchor)) {
        // The newest named row is the anchor: it and every row above it count from it.
        b.named = true;
        b.anchor = row;
        b.dirty = row;
        return;
    }
    if (b.named && row > b.anchor) return;  // below the anchor
    if (!b.named && row == rows) {
        // A new last row is the new start of the count: everything changes.
        b.anchor = rows;
        b.dirty = rows;
        return;
    }
    ++b.anchor;
    if (b.dirty >= row) ++b.dirty;
    b.dirty = std::max(b.dirty, row);
}

void updateRunningBalance() {
    if (!g_balance.valid || g_balance.stamp != listStamp() || !tk::listIsOnDemand(mainWindow, kMainList)) {
        fullRunningBalance();
        return;
    }
    BalanceState& b = g_balance;
    const int top = std::min(b.dirty, b.anchor);
    if (top > 0) writeBalances(top, b.anchor);
    b.dirty = 0;
    b.stamp = listStamp();
}

bool runningBalanceUpToDate() {
    return g_balance.valid && g_balance.dirty == 0 && g_balance.stamp == listStamp() &&
           tk::listIsOnDemand(mainWindow, kMainList);
}

void putRunningBalanceAside() {
    g_aside = std::move(g_balance);
    g_balance = BalanceState{};
}

void takeRunningBalanceBack() {
    g_balance = std::move(g_aside);
    g_aside = BalanceState{};
    g_balance.stamp = listStamp();
}

void dropRunningBalanceAside() {
    g_aside = BalanceState{};
}
