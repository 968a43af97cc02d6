// The Balance column: for each row the balance after it, counted from the anchor (the newest row named
// "new balance" or "beginning balance", else the oldest row) towards the newest. On-demand rows keep the
// balance as a number; a change of one row recomputes only the rows above it that it changes.
#include "ui/running_balance.h"

#include <algorithm>
#include <atomic>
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
// 1..dirty, which a change made stale. The list keeps each balance as the cents it shows; the balance as
// counted (a double-precision sum) is kept every kEvery rows from the anchor up, so a recount from a row
// goes on from the count below it. What a row adds is read from its record (or its own cells) when a
// count needs it.
constexpr int kEvery = 64;

struct BalanceState {
    bool valid = false;
    int rows = 0;
    int anchor = 0;
    bool named = false;  // the anchor is a named row (else it is the last row)
    int dirty = 0;
    long long stamp = -1;  // the list's change count the state belongs to
    // counted[j]: the balance after row anchor - j * kEvery. Rows move with the anchor when rows above
    // it come and go, so these stay right for every row below the stale ones.
    std::vector<double> counted;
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
    const RowReader reader;
    for (int r = std::max(from, 1); r <= g_balance.rows; ++r) {
        reader.prefetch(r + 16);
        if (reader.anchorAt(r)) return r;
    }
    return 0;
}

// The cents a balance shows, signed, when they fit the list's numbers; what moneyText rounds it to.
bool shownHundredths(double balance, std::int32_t& out) {
    const double r = std::fabs(balance) * 100.0;
    if (r < 2147483000.0) {
        const auto k = static_cast<std::int32_t>(r + 0.5);
        const double off = r - k;
        // Well inside a cent: moneyCents rounds it to k whichever way it rounds.
        if (off > -0.25 && off < 0.25) {
            out = balance < 0 ? -k : k;
            return true;
        }
    }
    const long long c = moneyCents(balance);
    if (c < 0 || c >= 2147483000) return false;
    out = static_cast<std::int32_t>(balance < 0 ? -c : c);
    return true;
}

// What rows 1..n add, into values: side by side in pieces for many rows (the records are read in the
// rows' order, near the reverse of theirs for a ledger kept in date order, at random otherwise); rows with
// cells of their own from their texts.
void rowValues(const RowReader& reader, int n, std::vector<double>& values) {
    values.resize(static_cast<std::size_t>(n));
    const TransactionRecord* records = ledger.transactions.raw().data();
    const std::int32_t* map = ledger.rowToRecord.raw().data();
    const int known = listedRecords();
    const std::size_t mapped = std::min<std::size_t>(static_cast<std::size_t>(n), ledger.rowToRecord.raw().size());
    forEachPiece(mapped, 65536, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            if (r + 16 < end) {
                const std::int32_t ahead = map[r + 16];
                if (ahead >= 1 && ahead <= known) __builtin_prefetch(&records[ahead - 1]);
            }
            const std::int32_t p = map[r];
            values[r] = p >= 1 && p <= known ? balanceValue(records[p - 1]) : 0;
        }
    });
    for (std::size_t r = mapped; r < values.size(); ++r) values[r] = 0;
    for (int r : reader.own)
        if (r <= n) values[static_cast<std::size_t>(r - 1)] = reader.value(r);
}

// Rows top..1 counted on from the balance of row top + 1 (or from nothing at the anchor); own rows also
// get the text.
void writeBalances(int top, int anchor) {
    BalanceState& b = g_balance;
    const RowReader reader;
    b.counted.resize(static_cast<std::size_t>((anchor - 1) / kEvery) + 1);
    double below = 0;
    if (top < anchor) {
        const int j = (anchor - top - 1) / kEvery;
        below = b.counted[static_cast<std::size_t>(j)];
        for (int r = anchor - j * kEvery - 1; r > top; --r) below += reader.value(r);
    }
    // Kept from one count to the next: a count of a million rows then writes to pages it has already.
    static std::vector<double> values;
    static std::vector<std::int32_t> cents;
    rowValues(reader, top, values);
    countBalances(values, top, below, values);
    for (int r = anchor - ((anchor - top + kEvery - 1) / kEvery) * kEvery; r >= 1; r -= kEvery)
        b.counted[static_cast<std::size_t>((anchor - r) / kEvery)] = values[static_cast<std::size_t>(r - 1)];
    // The cents each balance shows, side by side in pieces; doubles for the list if one does not fit.
    cents.resize(static_cast<std::size_t>(top));
    std::atomic<bool> fits{true};
    forEachPiece(cents.size(), 65536, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            if (!shownHundredths(values[i], cents[i])) fits.store(false, std::memory_order_relaxed);
    });
    if (fits.load()) {
        tk::RowNumbers shown = tk::RowNumbers::ofHundredths(std::move(cents));
        tk::listSetRowNumbers(mainWindow, kMainList, 1, shown);
        cents = shown.takeHundredths();
    } else {
        std::vector<double> shown(values.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            std::int32_t h = 0;
            shown[i] = shownHundredths(values[i], h) ? tk::RowNumbers::fromHundredths(h) : values[i];
        }
        tk::listSetRowNumbers(mainWindow, kMainList, 1, shown);
    }
    // Rows with cells of their own show the balance through their own Balance cell.
    for (int r : reader.own)
        if (r <= top)
            tk::listSetCell(mainWindow, kMainList, r, 6, moneyText(values[static_cast<std::size_t>(r - 1)]),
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
    g_balance.rows = rows;
    const int named = namedRowFrom(1);
    const int anchor = named ? named : rows;
    writeBalances(anchor, anchor);
    // Rows older than the anchor are left as they are (empty after a fill).
    g_balance.valid = true;
    g_balance.anchor = anchor;
    g_balance.named = named != 0;
    g_balance.stamp = listStamp();
}

// One change of ours since the stamp, or the state no longer describes the list.
void takeChange() {
    const long long now = listStamp();
    if (now != g_balance.stamp + 1) g_balance.valid = false;
    g_balance.stamp = now;
}

// Marks what a row adds when no hundredths read back as it.
constexpr std::int32_t kOddValue = tk::RowNumbers::kNone + 1;

}  // namespace

tk::RowNumbers balancesOfNewFill() {
    g_balance = BalanceState{};
    const int rows = std::min(listedRecords(), ledger.rowToRecord.size());
    if (rows <= 0) return {};
    BalanceState& b = g_balance;
    // Headroom for the rows the entry dialog adds, so the first Add does not copy them.
    const std::size_t room = static_cast<std::size_t>(rows) + static_cast<std::size_t>(rows) / 8 + 16;
    // What each row adds, in hundredths; then, from the anchor up, the cents of its balance.
    std::vector<std::int32_t> cents;
    cents.reserve(room);
    cents.resize(static_cast<std::size_t>(rows));
    const TransactionRecord* records = ledger.transactions.raw().data();
    const std::int32_t* map = ledger.rowToRecord.raw().data();
    const int known = listedRecords();
    const auto recordAt = [&](std::size_t r) -> const TransactionRecord* {
        const std::int32_t p = map[r];
        return p >= 1 && p <= known ? &records[p - 1] : nullptr;
    };
    std::vector<std::size_t> firstNamed(static_cast<std::size_t>(usableCores()) + 1, static_cast<std::size_t>(rows));
    // Side by side in pieces: the records are read in the rows' order, which is near the reverse of
    // theirs for a ledger kept in date order and at random otherwise.
    forEachPiece(static_cast<std::size_t>(rows), 65536, [&](int piece, std::size_t begin, std::size_t end) {
        std::size_t named = static_cast<std::size_t>(rows);
        for (std::size_t r = begin; r < end; ++r) {
            if (r + 16 < end) {
                const std::int32_t ahead = map[r + 16];
                if (ahead >= 1 && ahead <= known) __builtin_prefetch(&records[ahead - 1]);
            }
            const TransactionRecord* t = recordAt(r);
            std::int32_t h = 0;
            if (!t) {
                cents[r] = 0;
                continue;
            }
            cents[r] = tk::RowNumbers::hundredthsOf(balanceValue(*t), h) && h != tk::RowNumbers::kNone ? h : kOddValue;
            if (named == static_cast<std::size_t>(rows) && isAnchorRecord(*t)) named = r;
        }
        firstNamed[static_cast<std::size_t>(piece)] = named;
    });
    const std::size_t named = *std::min_element(firstNamed.begin(), firstNamed.end());
    const int anchor = named < static_cast<std::size_t>(rows) ? static_cast<int>(named) + 1 : rows;
    b.counted.resize(static_cast<std::size_t>((anchor - 1) / kEvery) + 1);
    double balance = 0;
    for (int r = anchor; r >= 1; --r) {
        const auto i = static_cast<std::size_t>(r - 1);
        const std::int32_t v = cents[i];
        balance += v == kOddValue ? balanceValue(*recordAt(i)) : static_cast<double>(v) / 100.0;
        if ((anchor - r) % kEvery == 0) b.counted[static_cast<std::size_t>((anchor - r) / kEvery)] = balance;
        if (!shownHundredths(balance, cents[i])) {
            // A balance past what four bytes hold: the list keeps them all as doubles.
            b.rows = rows;
            std::vector<double>().swap(b.counted);
            std::vector<std::int32_t>().swap(cents);
            std::vector<double> all(static_cast<std::size_t>(rows), std::nan(""));
            b.counted.resize(static_cast<std::size_t>((anchor - 1) / kEvery) + 1);
            double sum = 0;
            for (int k = anchor; k >= 1; --k) {
                const auto at = static_cast<std::size_t>(k - 1);
                const TransactionRecord* t = recordAt(at);
                sum += t ? balanceValue(*t) : 0;
                if ((anchor - k) % kEvery == 0) b.counted[static_cast<std::size_t>((anchor - k) / kEvery)] = sum;
                std::int32_t h = 0;
                all[at] = shownHundredths(sum, h) ? tk::RowNumbers::fromHundredths(h) : sum;
            }
            b.valid = true;
            b.anchor = anchor;
            b.named = named < static_cast<std::size_t>(rows);
            tk::RowNumbers out(all);
            out.reserve(room);
            return out;
        }
    }
    for (std::size_t i = static_cast<std::size_t>(anchor); i < cents.size(); ++i) cents[i] = tk::RowNumbers::kNone;
    b.valid = true;
    b.rows = rows;
    b.anchor = anchor;
    b.named = named < static_cast<std::size_t>(rows);
    return tk::RowNumbers::ofHundredths(std::move(cents));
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
    if (!b.valid || row < 1 || row > b.rows) {
        b.valid = false;
        return;
    }
    const int rows = --b.rows;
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
    if (!b.valid || row < 1 || row > b.rows + 1) {
        b.valid = false;
        return;
    }
    const int rows = ++b.rows;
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
