// The main list: the ledger newest first, shown through rowToRecord without holding a text per cell.
// The list asks for a row's cells when it draws them; the running balance is kept as one number per row.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "base/stable_order.h"
#include "ledger/conversions.h"
#include "ui/main_window.h"
#include "ui/running_balance.h"

namespace {

// What the rows show besides the records: the pads of the padded cells, and the few kind and payment
// texts, made once per fill instead of once per cell.
struct RowLook {
    int namePad = kNamePad;
    int amountPad = kAmountPad;
    std::string kinds[256];
    std::string payments[256];
};
RowLook g_look;

// The full list while a results view shows: its row map and balances as they were, given back by Back
// unless the list or the ledger changed since.
struct KeptFullList {
    bool kept = false;
    std::vector<std::int32_t> order;
    tk::RowNumbers numbers;
    int count = 0;
    const TransactionRecord* records = nullptr;
    long long resultsStamp = -1;  // the list's change count while it shows the results
};
KeptFullList g_full;
std::vector<std::int32_t> g_spareMap;  // the storage of the last result's row map, reused by the next
bool g_showingResults = false;         // since showResultRows, until the full list is listed again

void dropKeptFullList() {
    if (g_full.kept) dropRunningBalanceAside();
    g_full = KeptFullList{};
}

int listedCount() {
    return std::clamp(ledger.transactionCount, 0, ledger.transactions.size());
}

// The full list shows every transaction newest first, its balance up to date: worth keeping.
bool fullListShown() {
    const int count = listedCount();
    return !g_showingResults && count > 0 && tk::listRowCount(mainWindow, kMainList) == count &&
           ledger.rowToRecord.size() >= count && tk::listIsSortedByDate(mainWindow, kMainList, 1, true) &&
           runningBalanceUpToDate();
}

// The order of the full list (every transaction newest first, equal dates in array order), when known
// without sorting: the kept one, or the list's own while it shows them all.
const std::vector<std::int32_t>* knownFullOrder() {
    if (g_full.kept) {
        if (g_full.count == listedCount() && g_full.records == ledger.transactions.raw().data() &&
            static_cast<int>(g_full.order.size()) >= g_full.count &&
            tk::listChangeCount(mainWindow, kMainList) == g_full.resultsStamp)
            return &g_full.order;
        return nullptr;
    }
    return fullListShown() ? &ledger.rowToRecord.raw() : nullptr;
}

void prepareLook(int namePad, int amountPad) {
    g_look.namePad = namePad;
    g_look.amountPad = amountPad;
    for (int k = 0; k < 256; ++k) {
        g_look.kinds[k] = kindText(k);
        g_look.payments[k] = paymentText(ledger, k);
    }
}

}  // namespace

const TransactionRecord* recordOfRow(int row) {
    if (row < 1 || row > ledger.rowToRecord.size()) return nullptr;
    const int rec = ledger.rowToRecord(row);
    if (rec < 1 || rec > ledger.transactionCount || rec > ledger.transactions.size()) return nullptr;
    return &ledger.transactions(rec);
}

namespace {

void mainCell(const tk::RowRef& row, int column, tk::Cell& cell) {
    if (column == 6) {
        if (!std::isnan(row.number)) {
            cell.text = moneyText(row.number);
            cell.pad = kBalancePad;
        }
        return;
    }
    const TransactionRecord* t = recordOfRow(row.row);
    if (!t) return;
    switch (column) {
    case 1:
        cell.text.clear();
        appendDateText(cell.text, t->date);
        break;
    case 2:
        cell.text.assign(t->name.trimmedView());
        cell.pad = g_look.namePad;
        break;
    case 3:
        cell.text = moneyText(t->amount);
        cell.pad = g_look.amountPad;
        break;
    case 4: cell.text = g_look.payments[t->payment]; break;
    case 5: cell.text = g_look.kinds[t->kind]; break;
    default: break;
    }
}

// The key the list's date sort gives the row's date text: the date itself when it has eight digits.
std::uint32_t dateKeyOf(std::int32_t date) {
    if (date >= 10000000 && date <= 99999999) return static_cast<std::uint32_t>(date);
    return static_cast<std::uint32_t>(tk::listDateKey(dateText(date)));
}

// The n transactions at positionAt(0..n-1), newest first, equal dates in the given order, into out. A
// ledger kept in date order (as the program and most files keep it) takes one pass; any other a stable
// radix sort.
template <typename PositionAt>
void newestFirstInto(std::size_t n, PositionAt positionAt, std::vector<std::int32_t>& out) {
    const TransactionRecord* records = ledger.transactions.raw().data();
    const int known = std::min(ledger.transactionCount, ledger.transactions.size());
    const auto keyAt = [&](std::size_t i) -> std::uint32_t {
        const std::int32_t p = positionAt(i);
        return p >= 1 && p <= known ? dateKeyOf(records[p - 1].date) : 0;
    };
    out.resize(n);
    bool ascending = true;
    for (std::size_t i = 1; i < n && ascending; ++i) ascending = keyAt(i - 1) <= keyAt(i);
    if (ascending) {
        // Runs of equal dates, the last run first, each run in its own order.
        std::size_t to = 0, end = n;
        while (end > 0) {
            std::size_t begin = end - 1;
            const std::uint32_t key = keyAt(begin);
            while (begin > 0 && keyAt(begin - 1) == key) --begin;
            for (std::size_t i = begin; i < end; ++i) out[to++] = positionAt(i);
            end = begin;
        }
        return;
    }
    constexpr std::uint32_t kMaxKey = 99'999'999;
    std::vector<std::uint32_t> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = kMaxKey - keyAt(i);
    std::vector<std::int32_t> order = stableOrderByKey(std::move(keys));
    for (std::size_t i = 0; i < n; ++i) out[i] = positionAt(static_cast<std::size_t>(order[i]));
}

std::vector<std::int32_t> newestFirst(const std::vector<std::int32_t>& positions) {
    std::vector<std::int32_t> out;
    newestFirstInto(
        positions.size(), [&](std::size_t i) { return positions[i]; }, out);
    return out;
}

}  // namespace

void fillMainList() {
    dropKeptFullList();
    g_showingResults = false;
    const int count = listedCount();
    prepareLook(kNamePad, kAmountPad);
    // Room for the rows the entry dialog adds, so the first Add does not copy the map.
    std::vector<std::int32_t>& map = ledger.rowToRecord.raw();
    map.clear();
    map.reserve(static_cast<std::size_t>(count) + static_cast<std::size_t>(count) / 8 + 16);
    newestFirstInto(
        static_cast<std::size_t>(count), [](std::size_t i) { return static_cast<std::int32_t>(i + 1); }, map);
    // The balances go in with the rows: one reset of the list, no copy of them.
    tk::RowNumbers numbers = balancesOfNewFill();
    tk::listSetOnDemandRows(mainWindow, kMainList, count, mainCell, std::move(numbers), 1);
    fitMainListWidth();
    newFillShown();
}

void showResultRows(const std::vector<std::int32_t>& records, bool sortNewestFirst) {
    const int count = static_cast<int>(records.size());
    // Reused from one result to the next, so a Show or a search writes to pages it has already.
    static std::vector<std::int32_t> sorted;
    static std::vector<char> found;
    const std::vector<std::int32_t>* shown = &records;
    if (sortNewestFirst) {
        shown = &sorted;
        sorted.clear();
        if (const std::vector<std::int32_t>* full = knownFullOrder()) {
            // The full list's order holds every transaction newest first already: keep the found ones.
            const int known = listedCount();
            found.assign(static_cast<std::size_t>(known) + 1, 0);
            for (std::int32_t p : records)
                if (p >= 1 && p <= known) found[static_cast<std::size_t>(p)] = 1;
            for (int r = 0; r < known; ++r) {
                const std::int32_t p = (*full)[static_cast<std::size_t>(r)];
                if (p >= 1 && p <= known && found[static_cast<std::size_t>(p)]) {
                    sorted.push_back(p);
                    found[static_cast<std::size_t>(p)] = 0;
                }
            }
        }
        if (static_cast<int>(sorted.size()) != count) sorted = newestFirst(records);  // positions out of range
    }
    if (!g_full.kept && fullListShown()) {
        // The full map goes aside whole (with its room to grow); the list's map becomes a copy of it, in a
        // buffer kept from the last result.
        g_full.kept = true;
        g_spareMap.assign(ledger.rowToRecord.raw().begin(), ledger.rowToRecord.raw().end());
        g_full.order.swap(ledger.rowToRecord.raw());
        ledger.rowToRecord.raw().swap(g_spareMap);
        g_full.numbers = tk::listTakeRowNumbers(mainWindow, kMainList);
        g_full.count = listedCount();
        g_full.records = ledger.transactions.raw().data();
        putRunningBalanceAside();
    } else if (g_full.kept && knownFullOrder() == nullptr) {
        dropKeptFullList();
    }
    prepareLook(kResultNamePad, kResultAmountPad);
    // Entries past the results keep what they held.
    if (ledger.rowToRecord.size() < count) ledger.rowToRecord.resize(count);
    std::copy(shown->begin(), shown->end(), ledger.rowToRecord.raw().begin());
    tk::listSetOnDemandRows(mainWindow, kMainList, count, mainCell, {}, sortNewestFirst ? 1 : 0);
    fitMainListWidth();
    g_showingResults = true;
    if (g_full.kept) g_full.resultsStamp = tk::listChangeCount(mainWindow, kMainList);
}

void showFullList() {
    if (g_full.kept && knownFullOrder() != nullptr) {
        const int count = g_full.count;
        ledger.rowToRecord.raw().swap(g_full.order);
        g_spareMap.swap(g_full.order);  // the results' map, for the next result to write into
        tk::RowNumbers numbers = std::move(g_full.numbers);
        g_full = KeptFullList{};
        g_showingResults = false;
        prepareLook(kNamePad, kAmountPad);
        tk::listSetOnDemandRows(mainWindow, kMainList, count, mainCell, std::move(numbers), 1);
        fitMainListWidth();
        takeRunningBalanceBack();
        return;
    }
    fillMainList();
}

void addNewMainRow(const std::string& dateShown, const std::string& name, float amount, const std::string& paidBy,
                   int kind) {
    const int count = ledger.transactionCount;
    fitMainListWidth(count);

    // The list is newest first here: every fill of the whole list is, deletes and inserts keep it so, and
    // a result in another order gives way to the whole list before a row is added. So the new row goes
    // where a stable sort of the list with it last would put it: after the rows not older.
    const int row = tk::listInsertRowByDate(mainWindow, kMainList, 1, true,
                                            {{dateShown, 0},
                                             {name, kNamePad},
                                             {moneyText(amount), kNewRowAmountPad},
                                             {paidBy, 0},
                                             {kindText(kind), 0},
                                             {"", 0}},
                                            0);
    // The new record's entry, appended last, moves to its row.
    std::vector<std::int32_t>& map = ledger.rowToRecord.raw();
    if (row >= 1 && row <= count && count <= static_cast<int>(map.size()))
        std::rotate(map.begin() + (row - 1), map.begin() + (count - 1), map.begin() + count);
    balanceRowInserted(row, isAnchorName(name));
    updateRunningBalance();
}

void removeMainRow(int row) {
    tk::listDeleteRow(mainWindow, kMainList, row);
    balanceRowRemoved(row);
}

int showFullListKeeping(int row) {
    if (!showingPartOfList()) return row;
    const int rec = row > 0 ? ledger.rowToRecord(row) : 0;
    restoreFullList();
    return row > 0 ? mainRowOfRecord(rec) : row;
}

void removeTransactionRow(int row) {
    const bool wasSelected = tk::listSelectedRow(mainWindow, kMainList) == row;
    removeTransactionAtRow(ledger, row);
    removeMainRow(row);
    if (wasSelected) tk::listSelectRow(mainWindow, kMainList, 0);
}

void addTransactionRow(const TransactionRecord& record, const std::string& dateShown, const std::string& paidBy) {
    appendTransaction(ledger, record);
    addNewMainRow(dateShown, record.name.trimmed(), record.amount, paidBy, record.kind);
}
