// The main list: the ledger newest first, shown through rowToRecord without holding a text per cell.
// The list asks for a row's cells when it draws them; the running balance is kept as one number per row.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "ledger/ledger.h"
#include "ui/main_window.h"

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

const TransactionRecord* recordOfRow(int row) {
    if (row < 1 || row > ledger.rowToRecord.size()) return nullptr;
    const int rec = ledger.rowToRecord(row);
    if (rec < 1 || rec > ledger.transactionCount || rec > ledger.transactions.size()) return nullptr;
    return &ledger.transactions(rec);
}

// dateText, without its allocations for the usual eight-digit dates.
void putDate(std::int32_t date, std::string& out) {
    if (date < 10000000 || date > 99999999) {
        out = dateText(date);
        return;
    }
    char b[10];
    const auto d = static_cast<unsigned>(date);
    b[0] = static_cast<char>('0' + d / 1000 % 10);
    b[1] = static_cast<char>('0' + d / 100 % 10);
    b[2] = '-';
    b[3] = static_cast<char>('0' + d / 10 % 10);
    b[4] = static_cast<char>('0' + d % 10);
    b[5] = '-';
    b[6] = static_cast<char>('0' + d / 10000000);
    b[7] = static_cast<char>('0' + d / 1000000 % 10);
    b[8] = static_cast<char>('0' + d / 100000 % 10);
    b[9] = static_cast<char>('0' + d / 10000 % 10);
    out.assign(b, 10);
}

std::string_view trimmedName(const TransactionRecord& t) {
    const char* b = t.name.bytes.data();
    std::size_t first = 0, last = t.name.bytes.size();
    while (first < last && b[first] == ' ') ++first;
    while (last > first && b[last - 1] == ' ') --last;
    return std::string_view(b + first, last - first);
}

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
    case 1: putDate(t->date, cell.text); break;
    case 2:
        cell.text.assign(trimmedName(*t));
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
std::vector<std::int32_t> newestFirst(std::vector<std::int32_t> order) {
    const std::size_t n = order.size();
    constexpr std::uint32_t kMaxKey = 99'999'999;
    std::vector<std::uint32_t> keys(n), keys2(n);
    std::vector<std::int32_t> order2(n);
    const TransactionRecord* records = ledger.transactions.raw().data();
    const int known = std::min(ledger.transactionCount, ledger.transactions.size());
    for (std::size_t i = 0; i < n; ++i)
        keys[i] = kMaxKey - (order[i] >= 1 && order[i] <= known ? dateKeyOf(records[order[i] - 1].date) : 0);
    constexpr int kBits = 14;
    constexpr std::uint32_t kMask = (1u << kBits) - 1;
    std::vector<std::uint32_t> counts(1u << kBits);
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = pass * kBits;
        std::fill(counts.begin(), counts.end(), 0u);
        for (std::uint32_t k : keys) ++counts[(k >> shift) & kMask];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : counts) {
            const std::uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t at = counts[(keys[i] >> shift) & kMask]++;
            keys2[at] = keys[i];
            order2[at] = order[i];
        }
        keys.swap(keys2);
        order.swap(order2);
    }
    return order;
}

bool sameLetters(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lowerAnsi(text[i]) != lowerWord[i]) return false;
    return true;
}

bool isAnchorName(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const std::string_view name = cell.substr(first, cell.find_last_not_of(' ') - first + 1);
    return sameLetters(name, "new balance") || sameLetters(name, "beginning balance");
}

// A row's signed value from its texts: the Amount as displayed, negative for money that leaves the account.
double textRowValue(int row) {
    const double amount = numberFromText(tk::listCellRawView(mainWindow, kMainList, row, 3));
    const std::string_view type = tk::listCellRawView(mainWindow, kMainList, row, 5);
    return (type == "Expense" || type == "To fund") ? -amount : amount;
}

// The same from the record, for a row that shows its record's texts.
double recordRowValue(const TransactionRecord* t) {
    if (!t) return 0;
    const double amount = shownMoneyValue(t->amount);
    return (t->kind == Expense || t->kind == ToFund) ? -amount : amount;
}

// Lists that hold their texts (a results view filled by others): the balance read and written as texts.
void textRunningBalance(int rows) {
    int anchor = rows;
    for (int r = 1; r <= rows; ++r) {
        if (isAnchorName(tk::listCellRawView(mainWindow, kMainList, r, 2))) {
            anchor = r;
            break;
        }
    }
    double balance = 0;
    for (int r = anchor; r >= 1; --r) {
        balance += textRowValue(r);  // read before the write below changes the list
        tk::listSetCell(mainWindow, kMainList, r, 6, moneyText(balance), kBalancePad);
    }
}

// On-demand rows: rows with cells of their own (added by the entry dialog, or set by hand) are read as
// texts, the others straight from their records; the result is the same.
struct RowReader {
    std::vector<int> own = tk::listRowsWithOwnCells(mainWindow, kMainList);
    bool isOwn(int row) const { return std::binary_search(own.begin(), own.end(), row); }
    bool anchorAt(int row) const {
        if (isOwn(row)) return isAnchorName(tk::listCellRawView(mainWindow, kMainList, row, 2));
        const TransactionRecord* t = recordOfRow(row);
        return t && isAnchorName(trimmedName(*t));
    }
    double value(int row) const { return isOwn(row) ? textRowValue(row) : recordRowValue(recordOfRow(row)); }
};

// Balances of rows anchor..1 into numbers[0..anchor-1]; the rows past the anchor are not touched.
int findAnchor(const RowReader& reader, int rows) {
    for (int r = 1; r <= rows; ++r)
        if (reader.anchorAt(r)) return r;
    return rows;
}

}  // namespace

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

void computeRunningBalance() {
    const int rows = tk::listRowCount(mainWindow, kMainList);
    if (rows == 0) return;
    if (!tk::listIsOnDemand(mainWindow, kMainList)) {
        textRunningBalance(rows);
        return;
    }
    const RowReader reader;
    const int anchor = findAnchor(reader, rows);
    std::vector<double> numbers(static_cast<std::size_t>(anchor));
    double balance = 0;
    for (int r = anchor; r >= 1; --r) {
        balance += reader.value(r);
        numbers[static_cast<std::size_t>(r - 1)] = balance;
    }
    tk::listSetRowNumbers(mainWindow, kMainList, 1, numbers);
    // Rows with cells of their own show the balance through their own Balance cell.
    for (int r : reader.own)
        if (r <= anchor)
            tk::listSetCell(mainWindow, kMainList, r, 6, moneyText(numbers[static_cast<std::size_t>(r - 1)]),
                            kBalancePad);
    // Rows older than the anchor are left as they are (empty after a fill).
}

void addNewMainRow(const std::string& dateShown, const std::string& name, float amount, const std::string& paidBy,
                   int kind) {
    const int count = ledger.transactionCount;
    const int width = tk::listRowsPerPage(mainWindow, kMainList) >= count ? 640 : 656;
    int x = 0, y = 0, oldWidth = 0, oldHeight = 0;
    tk::controlRect(mainWindow, kMainList, x, y, oldWidth, oldHeight);
    if (x != 20 || y != 20 || oldWidth != width || oldHeight != 503)
        tk::moveControl(mainWindow, kMainList, 20, 20, width, 503);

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
    const int row = tk::listInsertRowByDate(
        mainWindow, kMainList, 1, true,
        {{dateShown, 0}, {name, kNamePad}, {moneyText(amount), -68}, {paidBy, 0}, {kindText(kind), 0}, {"", 0}}, count);
    // The new record's entry, appended last, moves to its row.
    std::vector<std::int32_t>& map = ledger.rowToRecord.raw();
    if (row >= 1 && row <= count && count <= static_cast<int>(map.size()))
        std::rotate(map.begin() + (row - 1), map.begin() + (count - 1), map.begin() + count);
    computeRunningBalance();
}

void reportFirstFilledPaint(int fd) {
    tk::whenListPaintedWithRows(mainWindow, kMainList, [fd] {
        const char done = '1';
        [[maybe_unused]] const ssize_t n = ::write(fd, &done, 1);
        ::_exit(0);
    });
}
