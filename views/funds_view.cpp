/*
 * Lists the transactions that move money to or from the fund, with a running total by date or by
 * category. fill loads the rows and posts the By Date command, so the first totals take the same
 * path as a button press. Both orders work from the list's cells rather than the ledger, and add
 * from the bottom row up. byDate also stores its final total in ledger.fundBalance; byCategory
 * leaves that value alone.
 */
#include "views/funds_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ledger/conversions.h"
#include "ui/main_list.h"
#include "ui/toolkit/toolkit.h"
#include "views/placement.h"

namespace {

using namespace tk;

constexpr int kCategoryPad = 128;
constexpr int kAmountPad = -70;
constexpr int kDateTotalPad = -80;
constexpr int kCategoryTotalPad = -65;
constexpr const char* kToFundText = "To fund";
constexpr const char* kFromFundText = "From fund";

// The cells pad themselves in the list's font, which is the funds window's own.
enum Column { DateColumn = 1, CategoryColumn, DirectionColumn, AmountColumn, TotalColumn };

// Only the first split names the row, even when there are more. No splits, or a category that
// isn't found, gives an empty name, which byCategory treats as a group of its own.
std::string categoryOf(const TransactionRecord& t) {
    if (t.splitCount == 0) return {};
    const CategoryRecord* c = splitCategoryRecord(ledger, t, 1);
    return c ? c->name.trimmed() : std::string();
}

void fill(Window w) {
    // Positions are gathered first because listSetRows needs the row count up front; row 1 then
    // reads funds[0].
    std::vector<int> funds;
    for (int i = 1; i <= ledger.transactionCount && i <= ledger.transactions.size(); ++i) {
        const int kind = ledger.transactions(i).kind;
        if (kind == ToFund || kind == FromFund) funds.push_back(i);
    }
    listSetRows(w, kFundsList, static_cast<int>(funds.size()), [&](int row, std::vector<Cell>& cells, long long& data) {
        const int record = funds[static_cast<std::size_t>(row - 1)];
        const TransactionRecord& t = ledger.transactions(record);
        cells.resize(5);
        cells[0] = {dateText(t.date), 0};
        cells[1] = {categoryOf(t), kCategoryPad};
        cells[2] = {t.kind == ToFund ? kToFundText : kFromFundText, 0};
        cells[3] = {moneyText(t.amount), kAmountPad};
        cells[4] = {std::string(), 0};
        // The record's position travels with the row, and byCategory carries it along when it
        // rewrites the list.
        data = record;
    });
    postCommand(w, kByDateButton);
}

// A row's effect on the fund: its Amount as shown, taken out again for a From fund row.
float rowAmount(Window w, int row) {
    // Reading the cell back means the totals add up the amounts as displayed. The direction is
    // recognised by its text, so fill and this test must share kFromFundText: a From fund row
    // showing 20.00 counts as -20.
    const float a = static_cast<float>(numberFromText(listCellTextView(w, kFundsList, row, AmountColumn)));
    return listCellTextView(w, kFundsList, row, DirectionColumn) == kFromFundText ? -a : a;
}

void byDate(Window w) {
    listSortByDate(w, kFundsList, DateColumn, true);
    float total = 0;
    // Each total covers its own row and those below it. From the bottom up, 100 in, 30 out and 50
    // in give 100, 70 and 120, leaving the full balance in the top row.
    for (int row = listRowCount(w, kFundsList); row >= 1; --row) {
        total += rowAmount(w, row);
        listSetCell(w, kFundsList, row, TotalColumn, moneyText(total), kDateTotalPad);
    }
    // With no rows this sets the balance to 0.
    ledger.fundBalance = total;
}

// Case-blind order for the reader, ties broken by the exact text so that names differing only in case
// still form groups of their own; equal names keep their order.
void byCategory(Window w) {
    const int rows = listRowCount(w, kFundsList);
    // Owned copies of the cells, since listSetRows replaces the very rows they were read from.
    struct Row {
        std::string date, category, direction, amount, lowered;
        long long data;
    };
    std::vector<Row> all;
    all.reserve(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r) {
        Row row{listCellText(w, kFundsList, r, DateColumn),
                listCellText(w, kFundsList, r, CategoryColumn),
                listCellText(w, kFundsList, r, DirectionColumn),
                listCellText(w, kFundsList, r, AmountColumn),
                std::string(),
                listRowData(w, kFundsList, r)};
        // Lowered once per row here, not again in every comparison of the sort.
        row.lowered = lowerAnsi(row.category);
        all.push_back(std::move(row));
    }
    // Being stable, the sort keeps the date order left by byDate inside each category, so the
    // group totals also build up in that order.
    std::stable_sort(all.begin(), all.end(), [](const Row& a, const Row& b) {
        if (a.lowered != b.lowered) return a.lowered < b.lowered;
        return a.category < b.category;
    });
    listSetRows(w, kFundsList, rows, [&](int r, std::vector<Cell>& cells, long long& data) {
        const Row& row = all[static_cast<std::size_t>(r - 1)];
        cells.resize(5);
        cells[0] = {row.date, 0};
        cells[1] = {row.category, kCategoryPad};
        cells[2] = {row.direction, 0};
        cells[3] = {row.amount, kAmountPad};
        // Left blank until the loop below fills it, as a total depends on the rows beneath.
        cells[4] = {std::string(), 0};
        data = row.data;
    });
    float total = 0;
    std::string previous;
    for (int r = rows; r >= 1; --r) {
        const std::string_view category = listCellTextView(w, kFundsList, r, CategoryColumn);
        // A new name restarts the sum. From the bottom up, Food 10, Food 5 and Car 7 give 10, 15
        // and 7, so the top row of each group holds that group's total.
        if (category != previous) {
            total = 0;
            previous = std::string(category);
        }
        total += rowAmount(w, r);
        listSetCell(w, kFundsList, r, TotalColumn, moneyText(total), kCategoryTotalPad);
    }
}

int fundsCallback(Window w, const Message& m) {
    switch (m.message) {
    case WM_INITDIALOG:
        setFocus(w, kFundsList);
        // Posting lets the dialog finish initialising before the list is filled; fill then posts
        // By Date in turn.
        postMessage(w, kAfterInitMessage);
        return 1;
    case kAfterInitMessage: fill(w); return 1;
    case WM_COMMAND:
        switch (m.id) {
        case kByDateButton: byDate(w); break;
        case kByCategoryButton: byCategory(w); break;
        case IDOK:
        case IDCANCEL: endDialog(w); break;
        default: break;
        }
        return 1;
    default: return 0;
    }
}

}  // namespace

void openFundsView() {
    int x, y;
    placeOverMainWindow(100, 75, x, y);
    Window w =
        createDialog(mainWindow, kFundsViewTitle, x, y, 500, 345, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    // LVS_NOSORTHEADER keeps header clicks from acting as sort buttons, so the order changes
    // through the two buttons, which also recompute the totals.
    addControl(w, Control::ListView, kFundsList, "", 5, 5, 492, 275,
               LVS_SINGLESEL | LVS_NOSORTHEADER | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE | LVS_EX_GRIDLINES);
    setAccessibleName(w, kFundsList, "Funds");
    addControl(w, Control::PushButton, kByDateButton, "By Date", 100, 290, 90, 30);
    addControl(w, Control::PushButton, kByCategoryButton, "By Catg", 200, 290, 90, 30);
    // Sharing IDCANCEL sends this button through the same case that closes the dialog for a cancel
    // command.
    addControl(w, Control::PushButton, IDCANCEL, "Cancel", 330, 290, 90, 30);
    listAddColumn(w, kFundsList, "Date", 80, Align::Left);
    listAddColumn(w, kFundsList, "Category", 150, Align::Center);
    listAddColumn(w, kFundsList, "ToFrom", 75, Align::Center);
    listAddColumn(w, kFundsList, "Amount", 80, Align::Center);
    listAddColumn(w, kFundsList, "Total", 90, Align::Center);
    showModal(w, fundsCallback);
}
