/*
 * Edits the expense and income catalogs in the global ledger while a modal window is up; names,
 * flags and committed goals go straight into the records, so closing has nothing to save back and
 * nothing to undo. settingsCallback routes commands, keys and clicks to handlers that share st,
 * which holds the catalog in view, the half-done Add or Chg, and the cell cursor. Structural
 * changes redraw everything through showCatalog, while cell edits touch one cell. Handlers note a
 * change in catalogChanged, and closeWindow then rebuilds the index maps once; Reset does that
 * work at once.
 */
#include "views/settings_window.h"

#include <algorithm>
#include <string>

#include "base/ansi.h"
#include "ledger/template_file.h"
#include "ui/main_list.h"
#include "ui/program_help.h"
#include "ui/toolkit/toolkit.h"
#include "ledger/catalog.h"
#include "views/settings_rules.h"

using namespace tk;

namespace {

// Rows and columns count from 1, and 0 means no cell is chosen. pendingAdd is 0 when idle, a
// positive insert position after a first press with a row selected, or -1 when the name goes at
// the end. pendingChange is 0 or the position being renamed. goalEntry holds the keys typed into a
// goal cell and not yet committed.
struct SettingsState {
    Window window = 0;
    int catalogInView = 1;
    int catalogChanged = 0;
    int pendingAdd = 0;
    int pendingChange = 0;
    int cellRow = 0;
    int cellColumn = 0;
    std::string goalEntry;
};
SettingsState st;

int rowCount() {
    return catalogCount(ledger, st.catalogInView);
}

// Returns null for a position outside the catalog in view, so handlers can pass the cursor as it
// stands, including row 0 when nothing is chosen.
CategoryRecord* categoryAt(int position) {
    Array1<CategoryRecord>& cats = catalogOf(ledger, st.catalogInView);
    if (position < 1 || position > rowCount() || position > cats.size()) return nullptr;
    return &cats(position);
}

void showFlag(int row, int column, int flag) {
    listSetCellUtf16(st.window, kSettingsCells, row, column, flag ? checkMarkText : clearFlagText);
}

// ---- Showing a catalog -----------------------------------------------------------------------------------

void showCatalog(int catalog) {
    // Rebuilds the combo box and the list from the ledger in the same order, so a position in
    // either one is also the position in the catalog. Add, Chg and the cell handlers rely on that.
    const Window w = st.window;
    st.catalogInView = catalog == 2 ? 2 : 1;
    setChecked(w, st.catalogInView == 1 ? kSettingsExpenses : kSettingsIncomes, true);
    setText(w, kSettingsCatalogLabel, st.catalogInView == 1 ? "Expenses:" : "Incomes:");
    listSetColumnCaption(w, kSettingsCells, 1, st.catalogInView == 1 ? "Expense" : "Income");
    comboClear(w, kSettingsNameBox);
    listClear(w, kSettingsCells);
    for (int i = 1; i <= rowCount(); ++i) {
        const CategoryRecord& c = *categoryAt(i);
        comboAdd(w, kSettingsNameBox, c.name.raw());
        listInsertRow(w, kSettingsCells, i, {{c.name.raw()}, {goalCellText(c.goal)}});
        showFlag(i, 3, c.essential);
        showFlag(i, 4, c.fixed);
        showFlag(i, 5, c.automatic);
    }
    // The cursor cannot stay on a row the other catalog lacks.
    if (st.cellRow > rowCount()) st.cellRow = st.cellColumn = 0;
}

// ---- Add and Chg -----------------------------------------------------------------------------------------

// Enter commits goals again once Add or Chg has done its work.
void finishTwoPress(int button) {
    resetButtonStyle(st.window, button);
    setDefaultButton(st.window, IDOK);
}

// Finishes an Add. The early returns for a blank or duplicate name leave pendingAdd set, so the
// next press comes back here with whatever is then typed.
void addSecondPress() {
    const Window w = st.window;
    const std::string typed = comboEditText(w, kSettingsNameBox);
    // A category without a name could not be told from the others; Add waits for one.
    if (trimBlanks(typed).empty()) {
        setFocus(w, kSettingsNameBox);
        return;
    }
    if (st.pendingAdd > 0) {
        comboInsert(w, kSettingsNameBox, st.pendingAdd, typed);
    } else {
        // Only -1 gets here: with 12 categories the new one takes position 13.
        st.pendingAdd = rowCount() + 1;
        comboAdd(w, kSettingsNameBox, typed);
    }
    // Uniqueness is judged on the key made from the name, not on the typed text itself, and only
    // within the catalog in view.
    const std::string key = categoryKey(typed);
    if (findCategoryByKey(ledger, st.catalogInView, key) != 0) {
        messageBox(w, "Not a unique category", key, MB_ICONINFORMATION);
        return;
    }
    if (rowCount() >= kMaxCategories) {
        // A split names its category by one byte: a 256th category could never be booked to.
        messageBox(w, "This catalog is full: a catalog holds at most 255 categories.", "Settings", MB_ICONINFORMATION);
        // The typed name is already in the combo box but never became a category; redrawing from
        // the ledger takes it out again.
        st.pendingAdd = 0;
        showCatalog(st.catalogInView);
        finishTwoPress(kSettingsAdd);
        return;
    }
    if (st.pendingAdd > rowCount() + 1) st.pendingAdd = rowCount() + 1;  // the other catalog may be shorter
    insertCategory(ledger, st.catalogInView, st.pendingAdd, typed);
    st.pendingAdd = 0;
    st.catalogChanged = 1;
    showCatalog(st.catalogInView);
    finishTwoPress(kSettingsAdd);
}

// Add takes two presses when a row is selected: the first remembers the row and empties the edit
// field, the second inserts the typed name at that position, pushing the selected category down.
// When nothing is selected but a name is already typed, one press does both.
void addPressed() {
    const Window w = st.window;
    if (st.pendingAdd != 0) {
        addSecondPress();
        return;
    }
    // Makes Enter press Add while the name is being typed; finishTwoPress hands Enter back to the
    // goal cells.
    setDefaultButton(w, kSettingsAdd);
    st.pendingAdd = comboSelected(w, kSettingsNameBox);
    if (st.pendingAdd > 0) {
        comboSetEditText(w, kSettingsNameBox, "");
    } else if (!comboEditText(w, kSettingsNameBox).empty()) {
        st.pendingAdd = -1;
        addSecondPress();
    }
    setFocus(w, kSettingsNameBox);
}

// The first press picks the category to rename and the second stores the typed name. The position
// is remembered in between because editing the text may lose the combo box's selection.
void changePressed() {
    const Window w = st.window;
    if (st.pendingChange == 0) {
        setDefaultButton(w, kSettingsChange);
        st.pendingChange = comboSelected(w, kSettingsNameBox);
        const std::string shown = comboEditText(w, kSettingsNameBox);
        // The rows hold raw names with their padding. Trailing blanks are cut for editing, but the
        // lookup below uses the text as it was read before the cut, so that it can still match a
        // row.
        comboSetEditText(w, kSettingsNameBox, trimTrailingBlanks(shown));
        // Text that matches no row names nothing to rename, so the next press counts as a first
        // press again.
        if (comboFind(w, kSettingsNameBox, shown) == 0) st.pendingChange = 0;
        setFocus(w, kSettingsNameBox);
        return;
    }
    const int k = st.pendingChange;
    const std::string typed = comboEditText(w, kSettingsNameBox);
    if (CategoryRecord* c = categoryAt(k)) {
        c->name.set(typed);
        st.catalogChanged = 1;
    }
    st.pendingChange = 0;
    showCatalog(st.catalogInView);
    finishTwoPress(kSettingsChange);
    setFocus(w, kSettingsNameBox);
}

// ---- Reset -----------------------------------------------------------------------------------------------

void resetPressed() {
    const int answer = messageBox(st.window,
                                  "Be careful, this will reset your catelogs to their defaults\r\n"
                                  "... Your changes will be lost, are you sure you want to proceed?",
                                  "Reset catelogs", MB_YESNO | MB_ICONEXCLAMATION);
    if (answer != IDYES) return;
    // Both catalogs are replaced before the splits are checked against them, and the index maps
    // are rebuilt last, from the final state. The ledger is marked dirty here, so catalogChanged
    // need not be set.
    readCategoryTemplate(ledger);
    dropSplitsBeyondCatalogs(ledger);
    ledger.dirty = 1;
    rebuildIndexMaps(ledger);
    // The cursor and any half-typed goal belonged to the old rows; keeping them could apply the
    // next key to a different category.
    st.cellRow = st.cellColumn = 0;
    st.goalEntry.clear();
    showCatalog(st.catalogInView);
}

void helpPressed() {
    if (openProgramHelp) openProgramHelp("Help for Pursely");
}

// ---- The cells -------------------------------------------------------------------------------------------

void commitGoal() {
    // Runs on Enter. Flags are stored as soon as they are toggled, so in columns 3 to 5 Enter only
    // removes the highlight.
    const Window w = st.window;
    if (st.cellColumn >= 3 && st.cellColumn <= 5) {
        listDeselectRow(w, kSettingsCells, st.cellRow);
        return;
    }
    if (st.cellColumn != 2) return;
    CategoryRecord* c = categoryAt(st.cellRow);
    if (!c) return;
    // Reads the cell rather than goalEntry, so Enter on an untouched goal stores the shown number
    // again instead of 0. A typed "12.5" stays visible as typed while 12 is stored; the stored
    // value appears once the cursor moves on.
    const std::string typed = listCellText(w, kSettingsCells, st.cellRow, 2);
    listSetCell(w, kSettingsCells, st.cellRow, 2, centredGoalText(typed));
    listDeselectRow(w, kSettingsCells, st.cellRow);
    c->goal = goalFromText(typed);
    st.goalEntry.clear();
    st.catalogChanged = 1;
}

// Puts the stored goal back into the cell when an entry is left without Enter. It finds the cell
// through the cursor, so it must run before cellRow or cellColumn changes.
void discardGoalEntry() {
    if (st.cellColumn == 2) {
        if (const CategoryRecord* c = categoryAt(st.cellRow))
            listSetCell(st.window, kSettingsCells, st.cellRow, 2, goalCellText(c->goal));
        st.goalEntry.clear();
    }
}

// Expects the cursor in columns 3 to 5; any column other than 3 or 4 would flip the automatic
// flag. The old state is taken from the mark on screen, so the user always gets the opposite of
// what is shown.
void toggleFlag() {
    CategoryRecord* c = categoryAt(st.cellRow);
    if (!c) return;
    std::uint8_t& flag = st.cellColumn == 3 ? c->essential : st.cellColumn == 4 ? c->fixed : c->automatic;
    const bool wasSet = listCellShownUtf16(st.window, kSettingsCells, st.cellRow, st.cellColumn) == checkMarkText;
    flag = wasSet ? 0 : 1;
    showFlag(st.cellRow, st.cellColumn, flag);
    st.catalogChanged = 1;
}

void moveCursor(int key) {
    const Window w = st.window;
    discardGoalEntry();
    if (st.cellRow >= 1) listDeselectRow(w, kSettingsCells, st.cellRow);
    const int rows = rowCount();
    const int page = listRowsPerPage(w, kSettingsCells);
    switch (key) {
    case VK_UP:
        if (st.cellRow > 1) --st.cellRow;
        break;
    case VK_DOWN:
        if (st.cellRow < rows) ++st.cellRow;
        break;
    // Left stops at column 2, the goal, because the name in column 1 is edited through the combo
    // box.
    case VK_LEFT:
        if (st.cellColumn > 2) --st.cellColumn;
        break;
    case VK_RIGHT:
        if (st.cellColumn < 5) ++st.cellColumn;
        break;
    // Paging stops at the ends: with 30 rows and 10 to a page, Page Down goes from row 15 to 25,
    // and from row 25 to 30.
    case VK_PRIOR: st.cellRow = st.cellRow > page ? st.cellRow - page : 1; break;
    case VK_NEXT: st.cellRow = st.cellRow < rows - page ? st.cellRow + page : rows; break;
    default: break;
    }
}

// The cell shows the entry itself, so with an empty entry the first digit replaces the shown goal:
// 7 typed over 250 gives "7", not "2507". Nothing reaches the record until commitGoal.
void editGoal(int key) {
    if (st.cellColumn != 2 || !categoryAt(st.cellRow)) return;
    if (key >= VK_0 && key <= VK_0 + 9)
        st.goalEntry.push_back(static_cast<char>('0' + key - VK_0));
    else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        st.goalEntry.push_back(static_cast<char>('0' + key - VK_NUMPAD0));
    else if (key == VK_DECIMAL || key == VK_OEM_PERIOD)
        st.goalEntry.push_back('.');
    else if (key == VK_BACK) {
        if (!st.goalEntry.empty()) st.goalEntry.pop_back();
    } else if (key == VK_DELETE)
        st.goalEntry.clear();
    listSetCell(st.window, kSettingsCells, st.cellRow, 2, st.goalEntry);
}

void cellKey(int key) {
    const Window w = st.window;
    const bool digit = (key >= VK_0 && key <= VK_0 + 9) || (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9);
    if (digit || key == VK_DECIMAL || key == VK_OEM_PERIOD || key == VK_BACK || key == VK_DELETE) {
        editGoal(key);
    } else if (key == VK_SPACE) {
        if (st.cellColumn >= 3 && st.cellColumn <= 5) toggleFlag();
    } else if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_PRIOR ||
               key == VK_NEXT) {
        moveCursor(key);
    }
    // Moving or committing removes the highlight, so it is set again after each key, as long as
    // the cursor is on an existing row.
    if (st.cellRow >= 1 && st.cellRow <= rowCount()) {
        listSelectRow(w, kSettingsCells, st.cellRow);
        listEnsureVisible(w, kSettingsCells, st.cellRow);
    }
}

void cellPress(int x, int y) {
    const Window w = st.window;
    int row = 0, column = 0;
    listHitTest(w, kSettingsCells, x, y, row, column);
    // A click below the last row or outside the rows leaves the cursor and any half-typed goal as
    // they were.
    if (row < 1) return;
    discardGoalEntry();
    setFocus(w, kSettingsCells);
    if (st.cellRow >= 1) listDeselectRow(w, kSettingsCells, st.cellRow);
    st.cellRow = row;
    st.cellColumn = column;
    if (column >= 2) listSelectRow(w, kSettingsCells, row);
}

// ---- The window ------------------------------------------------------------------------------------------

void closeWindow() {
    // Renames and insertions leave the index maps stale while the window is open; one rebuild here
    // covers them all.
    if (st.catalogChanged == 1) {
        rebuildIndexMaps(ledger);
        ledger.dirty = 1;
    }
}

int settingsCallback(Window w, const Message& m) {
    switch (m.message) {
    case WM_INITDIALOG:
        // st outlives the window, so each opening starts afresh; a pending Add or an old cursor
        // must not carry over.
        st = SettingsState{};
        st.window = w;
        takeOverControl(w, kSettingsCells);
        // Posted rather than called, so the first catalog is filled in by the same path as a click
        // on Expenses.
        postCommand(w, kSettingsExpenses);
        return 1;
    case WM_COMMAND:
        switch (m.id) {
        case kSettingsExpenses:
        case kSettingsIncomes: showCatalog(m.id == kSettingsExpenses ? 1 : 2); return 1;
        case kSettingsAdd: addPressed(); return 1;
        case kSettingsChange: changePressed(); return 1;
        case kSettingsReset: resetPressed(); return 1;
        case kSettingsHelp: helpPressed(); return 1;
        case IDOK: commitGoal(); return 1;
        case IDCANCEL: return 1;  // Escape does not close the window
        default: return 0;
        }
    case WM_SYSCOMMAND:
        // closeWindow only finishes the data; returning 0 leaves the closing itself to the
        // toolkit.
        if (m.code == SC_CLOSE) closeWindow();
        return 0;
    case WM_KEYDOWN:
        if (m.id != kSettingsCells) return 0;
        cellKey(m.key);
        return 1;
    // The key press was already handled in WM_KEYDOWN, so its character is swallowed for the
    // cells.
    case WM_CHAR: return m.id == kSettingsCells ? 1 : 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (m.id != kSettingsCells) return 0;
        cellPress(m.x, m.y);
        return 1;
    default: return 0;
    }
}

}  // namespace

void openSettingsWindow() {
    const Window w = createDialog(mainWindow, kSettingsTitle, kDefaultPosition, kDefaultPosition, 480, 400,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    addControl(w, Control::GroupFrame, -1, "Catelogs", 10, 10, 100, 65);
    addControl(w, Control::OptionButton, kSettingsExpenses, "Expenses", 20, 30, 75, 15,
               WS_GROUP | WS_TABSTOP | BS_NOTIFY);
    addControl(w, Control::OptionButton, kSettingsIncomes, "Incomes", 20, 50, 75, 15, BS_NOTIFY);
    addControl(w, Control::Label, kSettingsCatalogLabel, "Expenses:", 150, 35, 50, 15);
    // 50 pixels cut "Expenses:" short in the dialog font; the label grows to the right, where nothing is.
    const int labelWidth = std::max({50, textWidth(w, kSettingsCatalogLabel, "Expenses:") + 4,
                                     textWidth(w, kSettingsCatalogLabel, "Incomes:") + 4});
    moveControl(w, kSettingsCatalogLabel, 150, 35, labelWidth, 15);
    addControl(w, Control::ComboBox, kSettingsNameBox, "", 150, 50, 180, 200, WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN);
    addControl(w, Control::PushButton, kSettingsAdd, "Add", 197, 80, 50, 25);
    addControl(w, Control::PushButton, kSettingsChange, "Chg", 249, 80, 50, 25);
    addControl(w, Control::PushButton, kSettingsReset, "Reset", 360, 50, 60, 25);
    addControl(w, Control::PushButton, kSettingsHelp, "?", 430, 50, 25, 25);
    addControl(w, Control::Label, -2, "Flags: Essential, Fixed, Automatic", 8, 130, 200, 15);
    addControl(w, Control::ListView, kSettingsCells, "", 8, 150, 460, 232, LVS_SINGLESEL | WS_TABSTOP,
               WS_EX_CLIENTEDGE | LVS_EX_GRIDLINES);
    setChecked(w, kSettingsExpenses, true);
    // The order fixes the column numbers used by the handlers: 1 name, 2 goal, 3 essential, 4
    // fixed, 5 automatic.
    listAddColumn(w, kSettingsCells, "Expense", 180, Align::Left);
    listAddColumn(w, kSettingsCells, "Goal", 80, Align::Center);
    listAddColumn(w, kSettingsCells, "Essen", 60, Align::Center);
    listAddColumn(w, kSettingsCells, "Fixed", 60, Align::Center);
    listAddColumn(w, kSettingsCells, "Auto ", 60, Align::Center);
    showModal(w, settingsCallback);
}
