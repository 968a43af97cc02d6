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

// The given transactions (positions), newest first, equal dates in the given order: a stable radix sort.
std::vector<std::int32_t> newestFirst(const std::vector<std::int32_t>& positions) {
    const std::size_t n = positions.size();
    constexpr std::uint32_t kMaxKey = 99'999'999;
    std::vector<std::uint32_t> keys(n);
    const TransactionRecord* records = ledger.transactions.raw().data();
    const int known = std::min(ledger.transactionCount, ledger.transactions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t p = positions[i];
        keys[i] = kMaxKey - (p >= 1 && p <= known ? dateKeyOf(records[p - 1].date) : 0);
    }
    std::vector<std::int32_t> order = stableOrderByKey(std::move(keys));
    for (std::int32_t& at : order) at = positions[static_cast<std::size_t>(at)];
    return order;
}

}  // namespace

void fillMainList() {
    const int count = std::clamp(ledger.transactionCount, 0, ledger.transactions.size());
    prepareLook(kNamePad, kAmountPad);
    std::vector<std::int32_t> all(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) all[static_cast<std::size_t>(i)] = i + 1;
    std::vector<std::int32_t> order = newestFirst(std::move(all));
    // Room for the rows the entry dialog adds, so the first Add does not copy the map.
    ledger.rowToRecord.raw().clear();
    ledger.rowToRecord.reserve(count + count / 8 + 16);
    ledger.rowToRecord.raw().assign(order.begin(), order.end());
    std::vector<std::int32_t>().swap(order);
    tk::listSetOnDemandRows(mainWindow, kMainList, count, mainCell, {}, 1);
    fitMainListWidth();
    computeRunningBalance();
}

void showResultRows(const std::vector<std::int32_t>& records, bool sortNewestFirst) {
    const int count = static_cast<int>(records.size());
    prepareLook(kResultNamePad, kResultAmountPad);
    std::vector<std::int32_t> order = records;
    if (sortNewestFirst) order = newestFirst(std::move(order));
    // Entries past the results keep what they held.
    if (ledger.rowToRecord.size() < count) ledger.rowToRecord.resize(count);
    std::copy(order.begin(), order.end(), ledger.rowToRecord.raw().begin());
    tk::listSetOnDemandRows(mainWindow, kMainList, count, mainCell, {}, sortNewestFirst ? 1 : 0);
    fitMainListWidth();
}

void addNewMainRow(const std::string& dateShown, const std::string& name, float amount, const std::string& paidBy,
                   int kind) {
    const int count = ledger.transactionCount;
    fitMainListWidth(count);

    const int rows = tk::listRowCount(mainWindow, kMainList);
    if (!tk::listIsSortedByDate(mainWindow, kMainList, 1, true)) {
        // Rows changed behind the list's back: sort them once, carrying their records.
        for (int r = 1; r <= rows && r <= ledger.rowToRecord.size(); ++r)
            tk::listSetRowData(mainWindow, kMainList, r, ledger.rowToRecord(r));
        tk::listSortByDate(mainWindow, kMainList, 1, true);
        for (int r = 1; r <= rows && r <= ledger.rowToRecord.size(); ++r)
            ledger.rowToRecord(r) = static_cast<std::int32_t>(tk::listRowData(mainWindow, kMainList, r));
    }
    // Where a stable sort of the list with the new row last would put it: after the rows not older.
    const int row = tk::listInsertRowByDate(mainWindow, kMainList, 1, true,
                                            {{dateShown, 0},
                                             {name, kNamePad},
                                             {moneyText(amount), kNewRowAmountPad},
                                             {paidBy, 0},
                                             {kindText(kind), 0},
                                             {"", 0}},
                                            count);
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

void reportFirstFilledPaint(int fd) {
    tk::whenListPaintedWithRows(mainWindow, kMainList, [fd] {
        const char done = '1';
        [[maybe_unused]] const ssize_t n = ::write(fd, &done, 1);
        ::_exit(0);
    });
}
