/*
 * Builds the main window with its menus and status bar, and switches its list between the whole
 * ledger and a search or filter result. Which of the two shows is not held in a variable here: the
 * window title and the Exit button's caption are the state, written by showResults and
 * restoreFullList and read back by the two showing functions. The functions that take no window
 * work on mainWindow, so buildMainWindow has to run before them. Row contents and the row map are
 * handled by showResultRows and showFullList.
 */
#include "ui/main_window.h"

#include <algorithm>
#include <vector>

#include "ledger/state.h"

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
    setAccessibleName(w, kMainList, "Transactions");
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

    // The order of these calls numbers the columns from 1, and mainCell picks a cell's text by
    // that number. Date must stay column 1, which the list is sorted by, and Balance column 6.
    listAddColumn(w, kMainList, "Date", 80, Align::Left);
    listAddColumn(w, kMainList, "Transaction", 240, Align::Center);
    listAddColumn(w, kMainList, "Amount", 80, Align::Center);
    listAddColumn(w, kMainList, "Paid by", 75, Align::Center);
    listAddColumn(w, kMainList, "Type", 70, Align::Center);
    listAddColumn(w, kMainList, "Balance", 90, Align::Center);
    // Other windows reach the list only through these pointers. An entry left out here would be
    // null, and calling it would crash.
    mainList = {.showResults = showResults,
                .showingResultTitle = showingResultTitle,
                .setExitCaption = setExitCaption,
                .rowCount = mainListRowCount,
                .recordOfRow = recordOfRow,
                .showFullListKeeping = showFullListKeeping,
                .removeTransactionRow = removeTransactionRow,
                .addTransactionRow = addTransactionRow};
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

// With a notice "Saved" and the path /a/b.bgt the bar reads "Saved    /a/b.bgt"; an empty notice
// leaves the path alone.
void showBudgetPath(const std::string& notice) {
    const std::string path = tk::pathText(ledger.budgetPath);
    tk::statusSetText(mainWindow, kStatusBar, 1, notice.empty() ? path : notice + "    " + path);
}

void fitMainListWidth() {
    fitMainListWidth(tk::listRowCount(mainWindow, kMainList));
}

// The row count is a parameter because addNewMainRow fits the width before it inserts the row. If
// 25 rows fit a page, 25 give a width of 640 and 26 give 656, which still ends at x 676, left of
// the buttons at 695.
void fitMainListWidth(int rows) {
    const int width = tk::listRowsPerPage(mainWindow, kMainList) >= rows ? 640 : 656;
    int x = 0, y = 0, oldWidth = 0, oldHeight = 0;
    tk::controlRect(mainWindow, kMainList, x, y, oldWidth, oldHeight);
    // The control is moved only when its rectangle differs, since this runs after every fill and
    // added row.
    if (x != 20 || y != 20 || oldWidth != width || oldHeight != 503)
        tk::moveControl(mainWindow, kMainList, 20, 20, width, 503);
}

// Goes by the button's caption alone, so a window that calls setExitCaption also changes this
// answer.
bool showingPartOfList() {
    return tk::text(mainWindow, kExitButton) == kBackCaption;
}

bool showingResultTitle() {
    return tk::title(mainWindow) != kMainTitle;
}

void restoreFullList() {
    tk::setTitle(mainWindow, kMainTitle);
    tk::setText(mainWindow, kExitButton, kExitCaption);
    showFullList();
    // The handle can outlive its window, so being nonzero is not enough to show it.
    if (filtersWindow != 0 && tk::isWindow(filtersWindow)) tk::showWindow(filtersWindow, true);
}

void showResults(std::string_view title, const std::vector<std::int32_t>& records, bool newestFirst) {
    tk::setTitle(mainWindow, title);
    tk::setText(mainWindow, kExitButton, kBackCaption);
    showResultRows(records, newestFirst);
}

void setExitCaption(std::string_view caption) {
    tk::setText(mainWindow, kExitButton, caption);
}

int mainListRowCount() {
    return tk::listRowCount(mainWindow, kMainList);
}

// Returns 0 when the record is not listed. The search stops at the rows shown because the map may
// be longer: after a result of 3 rows, entries 4 and up still hold earlier records, which must not
// match.
int mainRowOfRecord(int rec) {
    const int rows = tk::listRowCount(mainWindow, kMainList);
    for (int r = 1; r <= rows && r <= ledger.rowToRecord.size(); ++r)
        if (ledger.rowToRecord(r) == rec) return r;
    return 0;
}
