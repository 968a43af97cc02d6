/*
 * Shows the splits of one transaction as category and amount rows in a modal list.
 * openCategoryView maps the row to a record, copies that record and builds the dialog, whose
 * callback posts itself a message that runs fill. The amounts come from the copy, while category
 * names are looked up in the ledger when fill runs.
 */
#include "views/category_view.h"

#include <algorithm>

#include "ledger/conversions.h"
#include "ui/main_list.h"
#include "ui/toolkit/toolkit.h"
#include "views/placement.h"

namespace {

using namespace tk;

void fill(Window w, const TransactionRecord& t) {
    // Splits are numbered from 1 and at most four are read, so a splitCount of 6 still gives four
    // rows.
    const int splits = std::min<int>(t.splitCount, 4);
    for (int j = 1; j <= splits; ++j) {
        // Null when no category is found; the row is kept with an empty name so its amount still
        // shows.
        const CategoryRecord* c = splitCategoryRecord(ledger, t, j);
        const float amount = t.splitAmt(j);
        listInsertRow(w, kCategoryViewList, j,
                      {{c ? c->name.trimmed() : std::string()}, {amount == 0 ? std::string() : moneyText(amount)}});
    }
}

}  // namespace

void openCategoryView(int row) {
    if (row < 1 || row > ledger.rowToRecord.size()) return;
    const int record = ledger.rowToRecord(row);
    // The record must lie within both the count in use and the array's own size before it is read.
    if (record < 1 || record > ledger.transactionCount || record > ledger.transactions.size()) return;
    // A copy: the view must not hold a reference into the ledger while its loop runs.
    const TransactionRecord t = ledger.transactions(record);

    int x, y;
    placeOverMainWindow(100, 75, x, y);
    Window w = createDialog(mainWindow, kCategoryViewTitle, x, y, 206, 136,
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    addControl(w, Control::ListView, kCategoryViewList, "", 2, 0, 206, 136, LVS_SINGLESEL | WS_TABSTOP,
               WS_EX_CLIENTEDGE | LVS_EX_GRIDLINES);
    setAccessibleName(w, kCategoryViewList, "Categories");
    listAddColumn(w, kCategoryViewList, "Category", 142, Align::Left);
    listAddColumn(w, kCategoryViewList, "Amount", 60, Align::Center);
    showModal(w, [t](Window window, const Message& m) -> int {
        switch (m.message) {
        case WM_INITDIALOG:
            setFocus(window, kCategoryViewList);
            // Posted rather than called, so the list is filled after initialisation has returned.
            postMessage(window, kAfterInitMessage);
            return 1;
        case kAfterInitMessage: fill(window, t); return 1;
        case WM_COMMAND:
            if (m.id == IDOK || m.id == IDCANCEL) endDialog(window);
            return 1;
        default: return 0;
        }
    });
}
