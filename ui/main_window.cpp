#include "ui/main_window.h"

#include <algorithm>
#include <vector>

#include "ledger/ledger.h"

tk::Window mainWindow = 0;
tk::Window searchWindow = 0;
tk::Window filtersWindow = 0;

std::string padCell(std::string_view text, int width, tk::Window window, int controlId) {
    return tk::padText(window, controlId, text, width);
}

tk::Window buildMainWindow() {
    using namespace tk;
    const unsigned style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
    Window w = createDialog(0, kMainTitle, kDefaultPosition, kDefaultPosition, 800, 578, style, 0, Units::Pixels);
    mainWindow = w;

    addControl(w, Control::ListView, kMainList, "", 20, 20, 640, 503,
               LVS_SINGLESEL | LVS_NOSORTHEADER | WS_TABSTOP | WS_VSCROLL,
               WS_EX_CLIENTEDGE | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    struct ButtonSpec {
        int id;
        const char* caption;
        int y;
    };
    static const ButtonSpec buttons[] = {
        {kAddButton, "Add transX", 30},        {kEditButton, "Edit transX", 80},
        {kDeleteButton, "Delete transX", 130}, {kShowCatgsButton, "Show catgs", 330},
        {kShowFundsButton, "Show funds", 380}, {kAnalysisButton, "Analysis ", 430},
        {kExitButton, kExitCaption, 480},
    };
    for (const ButtonSpec& b : buttons) addControl(w, Control::PushButton, b.id, b.caption, 695, b.y, 90, 40);

    listAddColumn(w, kMainList, "Date", 80, Align::Left);
    listAddColumn(w, kMainList, "Transaction", 240, Align::Center);
    listAddColumn(w, kMainList, "Amount", 80, Align::Center);
    listAddColumn(w, kMainList, "Paid by", 75, Align::Center);
    listAddColumn(w, kMainList, "Type", 70, Align::Center);
    listAddColumn(w, kMainList, "Balance", 90, Align::Center);
    return w;
}

void buildMenus() {
    using namespace tk;
    Menu bar = createMenuBar();

    Menu file = createPopupMenu();
    appendMenuItem(file, "New", kCmdNew);
    appendMenuItem(file, "Open", kCmdOpen);
    appendMenuItem(file, "Save", kCmdSave);
    appendMenuItem(file, "SaveAs", kCmdSaveAs);
    appendMenuSeparator(file);
    appendMenuItem(file, "Print", kCmdPrint);
    appendMenuItem(file, "Settings", kCmdSettings);
    appendMenuItem(file, "Truncate", kCmdTruncate);
    appendMenuItem(file, "Exit\tALT+F4", kCmdExit);
    appendMenuSeparator(file);
    appendSubmenu(bar, file, "File");

    Menu trans = createPopupMenu();
    appendMenuItem(trans, "Add TransX", kCmdAddTransaction);
    appendMenuItem(trans, "Edit TransX", kCmdEditTransaction);
    appendMenuItem(trans, "Del TransX", kCmdDeleteTransaction);
    appendSubmenu(bar, trans, "TransX");

    Menu tasks = createPopupMenu();
    appendMenuItem(tasks, "Show TrxCatgs", kCmdShowCategories);
    appendMenuItem(tasks, "Show Funds", kCmdShowFunds);
    appendMenuSeparator(tasks);
    appendMenuItem(tasks, "Search", kCmdSearch);
    appendMenuItem(tasks, "Filters", kCmdFilters);
    appendMenuItem(tasks, "Analysis", kCmdAnalysis);
    appendMenuItem(tasks, "Yearly summary", kCmdYearlySummary);
    appendSubmenu(bar, tasks, "Tasks");

    Menu help = createPopupMenu();
    appendMenuItem(help, "Help\tF1", kCmdHelp);
    appendMenuItem(help, "About", kCmdAbout);
    appendSubmenu(bar, help, "Help");

    attachMenu(mainWindow, bar);
    setAccelerators(mainWindow, {{VK_F1, kCmdHelp}, {VK_RETURN, kCmdEnter}});
}

void addStatusBar() {
    tk::addControl(mainWindow, tk::Control::StatusBar, kStatusBar, "", 0, 0, 0, 0);
    tk::statusSetParts(mainWindow, kStatusBar, {-1});
}

void showBudgetPath() {
    tk::statusSetText(mainWindow, kStatusBar, 1, tk::pathText(ledger.budgetPath));
}

namespace {

// Every fill of the main list: one reset of the list, row r showing the transaction recordOfRow(r), which
// the row carries through sorts.
template <class RecordOfRow>
void setMainRows(int count, RecordOfRow recordOfRow, int namePad, int amountPad) {
    // The few kind and payment texts, made once instead of once per row.
    std::string kinds[256], payments[256];
    for (int k = 0; k < 256; ++k) {
        kinds[k] = kindText(k);
        payments[k] = paymentText(ledger, k);
    }
    tk::listSetRows(mainWindow, kMainList, count, [&](int row, std::vector<tk::Cell>& cells, long long& data) {
        const int record = recordOfRow(row);
        const TransactionRecord& t = ledger.transactions(record);
        cells.resize(6);
        cells[0].text = dateText(t.date);
        cells[0].pad = 0;
        cells[1].text = t.name.trimmed();
        cells[1].pad = namePad;
        cells[2].text = moneyText(t.amount);
        cells[2].pad = amountPad;
        cells[3].text = payments[t.payment];
        cells[3].pad = 0;
        cells[4].text = kinds[t.kind];
        cells[4].pad = 0;
        cells[5].text.clear();
        cells[5].pad = 0;
        data = record;
    });
}

// rowToRecord's first rows read back from the rows after a sort.
void takeRowMap(int rows) {
    for (int r = 1; r <= rows; ++r)
        ledger.rowToRecord(r) = static_cast<std::int32_t>(tk::listRowData(mainWindow, kMainList, r));
}

}  // namespace

void fillMainList() {
    const int count = ledger.transactionCount;
    setMainRows(
        count, [](int row) { return row; }, kNamePad, kAmountPad);
    tk::listSortByDate(mainWindow, kMainList, 1, true);
    ledger.rowToRecord.recreate(count);
    takeRowMap(count);
    fitMainListWidth();
    computeRunningBalance();
}

void showResultRows(const std::vector<std::int32_t>& records, bool newestFirst) {
    const int count = static_cast<int>(records.size());
    setMainRows(
        count, [&records](int row) { return records[static_cast<std::size_t>(row - 1)]; }, kResultNamePad,
        kResultAmountPad);
    if (newestFirst) tk::listSortByDate(mainWindow, kMainList, 1, true);
    // Entries past the results keep what they held.
    if (ledger.rowToRecord.size() < count) ledger.rowToRecord.resize(count);
    takeRowMap(count);
    fitMainListWidth();
}

void fitMainListWidth() {
    fitMainListWidth(tk::listRowCount(mainWindow, kMainList));
}

void fitMainListWidth(int rows) {
    const int width = tk::listRowsPerPage(mainWindow, kMainList) >= rows ? 640 : 656;
    int x = 0, y = 0, oldWidth = 0, oldHeight = 0;
    tk::controlRect(mainWindow, kMainList, x, y, oldWidth, oldHeight);
    if (x != 20 || y != 20 || oldWidth != width || oldHeight != 503)
        tk::moveControl(mainWindow, kMainList, 20, 20, width, 503);
}

bool showingPartOfList() {
    return tk::text(mainWindow, kExitButton) == kBackCaption;
}

void restoreFullList() {
    tk::setTitle(mainWindow, kMainTitle);
    tk::setText(mainWindow, kExitButton, kExitCaption);
    fillMainList();
    if (filtersWindow != 0 && tk::isWindow(filtersWindow)) tk::showWindow(filtersWindow, true);
}

int mainRowOfRecord(int rec) {
    const int rows = tk::listRowCount(mainWindow, kMainList);
    for (int r = 1; r <= rows && r <= ledger.rowToRecord.size(); ++r)
        if (ledger.rowToRecord(r) == rec) return r;
    return 0;
}

void addNewMainRow(const std::string& dateShown, const std::string& name, float amount, const std::string& paidBy,
                   int kind) {
    const int count = ledger.transactionCount;
    fitMainListWidth(count);
    const int newRow = std::min(count, tk::listRowCount(mainWindow, kMainList) + 1);
    tk::listInsertRow(mainWindow, kMainList, newRow,
                      {{dateShown, 0},
                       {name, kNamePad},
                       {moneyText(amount), kNewRowAmountPad},
                       {paidBy, 0},
                       {kindText(kind), 0},
                       {"", 0}});
    // The rows carry their records through the sort; removals may have renumbered them since the fill.
    const int rows = tk::listRowCount(mainWindow, kMainList);
    for (int r = 1; r <= rows; ++r) tk::listSetRowData(mainWindow, kMainList, r, ledger.rowToRecord(r));
    tk::listSortByDate(mainWindow, kMainList, 1, true);
    takeRowMap(std::min(rows, ledger.rowToRecord.size()));
    computeRunningBalance();
}

namespace {

// A row's signed value: its Amount as displayed, negative for money that leaves the account.
double rowValue(int row) {
    const double amount = numberFromText(tk::listCellRawView(mainWindow, kMainList, row, 3));
    const std::string_view type = tk::listCellRawView(mainWindow, kMainList, row, 5);
    return (type == "Expense" || type == "To fund") ? -amount : amount;
}

bool sameLetters(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lowerAnsi(text[i]) != lowerWord[i]) return false;
    return true;
}

bool isAnchorName(std::string_view cell) {
    const std::string_view name = trimBlanksView(cell);
    return sameLetters(name, "new balance") || sameLetters(name, "beginning balance");
}

}  // namespace

void computeRunningBalance() {
    const int rows = tk::listRowCount(mainWindow, kMainList);
    if (rows == 0) return;
    int anchor = rows;
    for (int r = 1; r <= rows; ++r) {
        if (isAnchorName(tk::listCellRawView(mainWindow, kMainList, r, 2))) {
            anchor = r;
            break;
        }
    }
    double balance = 0;
    for (int r = anchor; r >= 1; --r) {
        balance += rowValue(r);  // read before the write below changes the list
        tk::listSetCell(mainWindow, kMainList, r, 6, moneyText(balance), kBalancePad);
    }
    // Rows older than the anchor are left as they are (empty after a fill).
}
