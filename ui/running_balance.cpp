// The Balance column: for each row the balance after it, counted from the anchor (the newest row named
// "new balance" or "beginning balance", else the oldest row) towards the newest. On-demand rows keep the
// balance as a number; a change of one row recomputes only the rows above it that it changes.
#include "ui/running_balance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
// goes on from the count below it. What each row adds is kept beside the list, in row order, so a
// recount reads it in order instead of the records at random.
constexpr int kEvery = 64;

// What each row adds, as cents: two bytes for most rows; the others (kWide) have theirs in `wide`, in row
// order, in four bytes, or kReadRow when even those do not read back as it (then the row is read).
constexpr std::int16_t kWide = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kReadRow = std::numeric_limits<std::int32_t>::min();

struct RowValues {
    std::vector<std::int16_t> small;
    std::vector<std::int32_t> wide;

    // The wide values of rows 0..i-1 (0-based), four rows at a time.
    std::size_t wideBefore(std::size_t i) const {
        constexpr std::uint64_t kLow = 0x7FFF7FFF7FFF7FFFull, kOnes = 0x0001000100010001ull;
        const std::int16_t* p = small.data();
        std::size_t n = 0, at = 0;
        while (at + 4 <= i) {
            // Per lane: 1 where it holds kWide (0x8000), counted in the lanes; folded before a lane fills.
            std::uint64_t lanes = 0;
            for (std::size_t stop = std::min(i - i % 4, at + 4 * 16383); at < stop; at += 4) {
                std::uint64_t w;
                std::memcpy(&w, p + at, sizeof w);
                const std::uint64_t x = w ^ ~kLow;  // 0 in the lanes that hold kWide
                lanes += (~(((x & kLow) + kLow) | x) >> 15) & kOnes;
            }
            n += static_cast<std::size_t>((lanes * kOnes) >> 48);
        }
        for (; at < i; ++at) n += p[at] == kWide;
        return n;
    }
    static std::int16_t smallOf(double v, std::int32_t& h) {
        if (!tk::RowNumbers::hundredthsOf(v, h) || h == tk::RowNumbers::kNone) h = kReadRow;
        return h > kWide && h <= std::numeric_limits<std::int16_t>::max() ? static_cast<std::int16_t>(h) : kWide;
    }
    void insert(std::size_t i, double v) {
        std::int32_t h = 0;
        const std::int16_t s = smallOf(v, h);
        if (s == kWide) wide.insert(wide.begin() + static_cast<std::ptrdiff_t>(wideBefore(i)), h);
        small.insert(small.begin() + static_cast<std::ptrdiff_t>(i), s);
    }
    void push_back(double v) {
        std::int32_t h = 0;
        const std::int16_t s = smallOf(v, h);
        if (s == kWide) wide.push_back(h);
        small.push_back(s);
    }
    void erase(std::size_t i) {
        if (small[i] == kWide) wide.erase(wide.begin() + static_cast<std::ptrdiff_t>(wideBefore(i)));
        small.erase(small.begin() + static_cast<std::ptrdiff_t>(i));
    }
};

// Reads the values of rows from a row down to the first (0-based), one after the other.
class ValuesDownFrom {
  public:
    ValuesDownFrom(const RowValues& values, std::size_t from) : v_(values), k_(values.wideBefore(from + 1)) {}
    // Row i's value; readRow(i) gives it where the values do not hold it.
    template <typename ReadRow>
    double at(std::size_t i, ReadRow&& readRow) {
        const std::int16_t s = v_.small[i];
        if (s != kWide) return static_cast<double>(s) / 100.0;
        const std::int32_t w = v_.wide[--k_];
        return w != kReadRow ? static_cast<double>(w) / 100.0 : readRow(i);
    }

  private:
    const RowValues& v_;
    std::size_t k_;
};

struct BalanceState {
    bool valid = false;
    int rows = 0;
    int anchor = 0;
    bool named = false;  // the anchor is a named row (else it is the last row)
    int dirty = 0;
    long long stamp = -1;  // the list's change count the state belongs to
    RowValues values;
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

bool shownHundredthsByRounding(double balance, std::int32_t& out) {
    const long long c = moneyCents(balance);
    if (c < 0 || c >= 2147483000) return false;
    out = static_cast<std::int32_t>(balance < 0 ? -c : c);
    return true;
}

// The cents a balance shows, signed, when they fit the list's numbers; what moneyText rounds it to.
inline bool shownHundredths(double balance, std::int32_t& out) {
    const double r = std::fabs(balance) * 100.0;
    if (r < 2147483000.0) {
        const auto k = static_cast<std::int32_t>(r + 0.5);
        const double off = r - k;
        // Well inside a cent: moneyCents rounds it to k whichever way it rounds.
        if (off > -0.25 && off < 0.25) [[likely]] {
            out = balance < 0 ? -k : k;
            return true;
        }
    }
    return shownHundredthsByRounding(balance, out);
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
        const int from = anchor - j * kEvery - 1;
        if (from > top) {
            ValuesDownFrom values(b.values, static_cast<std::size_t>(from) - 1);
            const auto readRow = [&](std::size_t i) { return reader.value(static_cast<int>(i) + 1); };
            for (int r = from; r > top; --r) below += values.at(static_cast<std::size_t>(r - 1), readRow);
        }
    }
    // From row top up, in row order: the count, the counts kept, and the cents each balance shows. Kept
    // from one count to the next: a count of a million rows then writes to pages it has already.
    static std::vector<std::int32_t> cents;
    cents.resize(static_cast<std::size_t>(top));
    const auto keep = [&](std::size_t i, double balance) {
        const std::size_t fromAnchor = static_cast<std::size_t>(anchor) - 1 - i;
        if (fromAnchor % kEvery == 0) b.counted[fromAnchor / kEvery] = balance;
    };
    // The quick pass calls nothing, so the count stays in a register. It is given up for the careful one
    // where a row must be read or a balance's cents need moneyCents' rounding (neither on money).
    bool quick = true;
    {
        const std::int16_t* small = b.values.small.data();
        const std::int32_t* wide = b.values.wide.data();
        std::size_t k = b.values.wideBefore(static_cast<std::size_t>(top));
        double balance = below;
        for (std::size_t i = static_cast<std::size_t>(top); i-- > 0;) {
            std::int32_t value = small[i];
            if (value == kWide) {
                value = wide[--k];
                quick &= value != kReadRow;
            }
            balance += static_cast<double>(value) / 100.0;
            keep(i, balance);
            // shownHundredths' quick case.
            const double r = std::fabs(balance) * 100.0;
            const bool inRange = r < 2147483000.0;
            const auto c = static_cast<std::int32_t>((inRange ? r : 0.0) + 0.5);
            const double off = r - c;
            cents[i] = balance < 0 ? -c : c;
            // & rather than &&: no branch in the loop.
            quick &= inRange & (off > -0.25) & (off < 0.25);
        }
    }
    bool fits = true;
    std::vector<double> balances;  // only from the careful pass
    if (!quick) {
        balances.resize(static_cast<std::size_t>(top));
        ValuesDownFrom values(b.values, static_cast<std::size_t>(top) - 1);
        const auto readRow = [&](std::size_t i) { return reader.value(static_cast<int>(i) + 1); };
        double balance = below;
        for (std::size_t i = balances.size(); i-- > 0;) {
            balance += values.at(i, readRow);
            keep(i, balance);
            balances[i] = balance;
            fits &= shownHundredths(balance, cents[i]);
        }
    }
    if (fits) {
        tk::RowNumbers shown = tk::RowNumbers::ofHundredths(std::move(cents));
        tk::listSetRowNumbers(mainWindow, kMainList, 1, shown);
        cents = shown.takeHundredths();
    } else {
        // A balance past what four bytes hold: the list takes them as doubles.
        std::vector<double> shown(balances.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            std::int32_t h = 0;
            shown[i] = shownHundredths(balances[i], h) ? tk::RowNumbers::fromHundredths(h) : balances[i];
        }
        tk::listSetRowNumbers(mainWindow, kMainList, 1, shown);
    }
    // Rows with cells of their own show the balance through their own Balance cell (the cents it shows
    // give the same text).
    for (int r : reader.own) {
        if (r > top) break;
        const auto i = static_cast<std::size_t>(r - 1);
        tk::listSetCell(mainWindow, kMainList, r, 6,
                        moneyText(fits ? tk::RowNumbers::fromHundredths(cents[i]) : balances[i]), kBalancePad);
    }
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
    const RowReader reader;
    for (int r = 1; r <= rows; ++r) {
        reader.prefetch(r + 16);
        g_balance.values.push_back(reader.value(r));
    }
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

}  // namespace

tk::RowNumbers balancesOfNewFill() {
    g_balance = BalanceState{};
    const int rows = std::min(listedRecords(), ledger.rowToRecord.size());
    if (rows <= 0) return {};
    BalanceState& b = g_balance;
    // Headroom for the rows the entry dialog adds, so the first Add does not copy them.
    const std::size_t room = static_cast<std::size_t>(rows) + static_cast<std::size_t>(rows) / 8 + 16;
    b.values.small.reserve(room);
    b.values.small.resize(static_cast<std::size_t>(rows));
    std::vector<std::vector<std::int32_t>> wide(static_cast<std::size_t>(usableCores()) + 1);
    // The cents of each row's balance, from the anchor up.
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
        std::vector<std::int32_t>& pieceWide = wide[static_cast<std::size_t>(piece)];
        for (std::size_t r = begin; r < end; ++r) {
            if (r + 16 < end) {
                const std::int32_t ahead = map[r + 16];
                if (ahead >= 1 && ahead <= known) __builtin_prefetch(&records[ahead - 1]);
            }
            const TransactionRecord* t = recordAt(r);
            if (!t) {
                b.values.small[r] = 0;
                continue;
            }
            std::int32_t h = 0;
            b.values.small[r] = RowValues::smallOf(balanceValue(*t), h);
            if (b.values.small[r] == kWide) pieceWide.push_back(h);
            if (named == static_cast<std::size_t>(rows) && isAnchorRecord(*t)) named = r;
        }
        firstNamed[static_cast<std::size_t>(piece)] = named;
    });
    std::size_t wideCount = 0;
    for (const auto& w : wide) wideCount += w.size();
    b.values.wide.reserve(wideCount + wideCount / 8 + 16);
    for (const auto& w : wide) b.values.wide.insert(b.values.wide.end(), w.begin(), w.end());
    std::vector<std::vector<std::int32_t>>().swap(wide);
    const std::size_t named = *std::min_element(firstNamed.begin(), firstNamed.end());
    const int anchor = named < static_cast<std::size_t>(rows) ? static_cast<int>(named) + 1 : rows;
    b.counted.resize(static_cast<std::size_t>((anchor - 1) / kEvery) + 1);
    double balance = 0;
    ValuesDownFrom values(b.values, static_cast<std::size_t>(anchor) - 1);
    const auto readRow = [&](std::size_t i) { return balanceValue(*recordAt(i)); };
    for (int r = anchor; r >= 1; --r) {
        const auto i = static_cast<std::size_t>(r - 1);
        balance += values.at(i, readRow);
        if ((anchor - r) % kEvery == 0) b.counted[static_cast<std::size_t>((anchor - r) / kEvery)] = balance;
        if (!shownHundredths(balance, cents[i])) {
            // A balance past what four bytes hold: the list keeps them all as doubles.
            b.rows = rows;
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
    b.values.erase(static_cast<std::size_t>(row - 1));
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
    const RowReader reader;
    b.values.insert(static_cast<std::size_t>(row - 1), reader.value(row));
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
