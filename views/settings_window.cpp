#include "views/settings_window.h"

#include <algorithm>
#include <string>

#include "help/help_window.h"
#include "ledger/ledger.h"
#include "ui/main_window.h"
#include "ui/toolkit/toolkit.h"
#include "views/catalog_edits.h"

using namespace tk;

namespace {

enum Id : int {
    kOptExpenses = 131,
    kOptIncomes = 132,
    kCatalogLabel = 173,
    kNameBox = 174,
    kAddCategory = 175,
    kChangeCategory = 176,
    kResetCatalogs = 177,
    kHelpQuestion = 178,
    kCellList = 190,
};
constexpr int kVkSpace = 0x20;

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

CategoryRecord* categoryAt(int position) {
    Array1<CategoryRecord>& cats = catalogOf(ledger, st.catalogInView);
    if (position < 1 || position > rowCount() || position > cats.size()) return nullptr;
    return &cats(position);
}

void showFlag(int row, int column, int flag) {
    listSetCellUtf16(st.window, kCellList, row, column, flag ? checkMarkText : clearFlagText);
}

// ---- Showing a catalog -----------------------------------------------------------------------------------

void showCatalog(int catalog) {
    const Window w = st.window;
    st.catalogInView = catalog == 2 ? 2 : 1;
    setChecked(w, st.catalogInView == 1 ? kOptExpenses : kOptIncomes, true);
    setText(w, kCatalogLabel, st.catalogInView == 1 ? "Expenses:" : "Incomes:");
    listSetColumnCaption(w, kCellList, 1, st.catalogInView == 1 ? "Expense" : "Income");
    comboClear(w, kNameBox);
    listClear(w, kCellList);
    for (int i = 1; i <= rowCount(); ++i) {
        const CategoryRecord& c = *categoryAt(i);
        comboAdd(w, kNameBox, c.name.raw());
        listInsertRow(w, kCellList, i, {{c.name.raw()}, {goalCellText(c.goal)}});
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

void addSecondPress() {
    const Window w = st.window;
    const std::string typed = comboEditText(w, kNameBox);
    if (st.pendingAdd > 0) {
        comboInsert(w, kNameBox, st.pendingAdd, typed);
    } else {
        st.pendingAdd = rowCount() + 1;
        comboAdd(w, kNameBox, typed);
    }
    const std::string key = categoryKey(typed);
    if (findCategoryByKey(ledger, st.catalogInView, key) != 0) {
        messageBox(w, "Not a unique category", key, MB_ICONINFORMATION);
        return;
    }
    if (rowCount() >= kMaxCategories) {
        // A split names its category by one byte: a 256th category could never be booked to.
        messageBox(w, "This catalog is full: a catalog holds at most 255 categories.", "Settings", MB_ICONINFORMATION);
        st.pendingAdd = 0;
        showCatalog(st.catalogInView);
        finishTwoPress(kAddCategory);
        return;
    }
    if (st.pendingAdd > rowCount() + 1) st.pendingAdd = rowCount() + 1;  // the other catalog may be shorter
    insertCategory(ledger, st.catalogInView, st.pendingAdd, typed);
    st.pendingAdd = 0;
    st.catalogChanged = 1;
    showCatalog(st.catalogInView);
    finishTwoPress(kAddCategory);
}

void addPressed() {
    const Window w = st.window;
    if (st.pendingAdd != 0) {
        addSecondPress();
        return;
    }
    setDefaultButton(w, kAddCategory);
    st.pendingAdd = comboSelected(w, kNameBox);
    if (st.pendingAdd > 0) {
        comboSetEditText(w, kNameBox, "");
    } else if (!comboEditText(w, kNameBox).empty()) {
        st.pendingAdd = -1;
        addSecondPress();
    }
    setFocus(w, kNameBox);
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void changePressed() {
    const Window w = st.window;
    if (st.pendingChange == 0) {
        setDefaultButton(w, kChangeCategory);
        st.pendingChange = comboSelected(w, kNameBox);
        const std::string shown = comboEditText(w, kNameBox);
        comboSetEditText(w, kNameBox, withoutTrailingBlanks(shown));
        if (comboFind(w, kNameBox, shown) == 0) st.pendingChange = 0;
        return;
    }
    const int k = st.pendingChange;
    const std::string typed = comboEditText(w, kNameBox);
    if (CategoryRecord* c = categoryAt(k)) {
        c->name.set(typed);
        st.catalogChanged = 1;
    }
    st.pendingChange = 0;
    showCatalog(st.catalogInView);
    finishTwoPress(kChangeCategory);
}

// ---- Reset -----------------------------------------------------------------------------------------------

void resetPressed() {
    const int answer = messageBox(st.window,
                                  "Be careful, this will reset your catelogs to their defaults\r\n"
                                  "... Your changes will be lost, are you sure you want to proceed?",
                                  "Reset catelogs", MB_YESNO | MB_ICONEXCLAMATION);
    if (answer != IDYES) return;
    readCategoryTemplate(ledger);
    dropSplitsBeyondCatalogs(ledger);
    ledger.dirty = 1;
    rebuildIndexMaps(ledger);
    st.cellRow = st.cellColumn = 0;
    st.goalEntry.clear();
    showCatalog(st.catalogInView);
}

void helpPressed() {
    openHelpWindow(ledger.helpPath, "Help for Pursely");
}

// ---- The cells -------------------------------------------------------------------------------------------

void commitGoal() {
    const Window w = st.window;
    if (st.cellColumn >= 3 && st.cellColumn <= 5) {
        listDeselectRow(w, kCellList, st.cellRow);
        return;
    }
    if (st.cellColumn != 2) return;
    CategoryRecord* c = categoryAt(st.cellRow);
    if (!c) return;
    const std::string typed = listCellRaw(w, kCellList, st.cellRow, 2);
    listSetCell(w, kCellList, st.cellRow, 2, centredGoalText(typed));
    listDeselectRow(w, kCellList, st.cellRow);
    c->goal = goalFromText(typed);
    st.goalEntry.clear();
    st.catalogChanged = 1;
}

void discardGoalEntry() {
    if (st.cellColumn == 2) {
        if (const CategoryRecord* c = categoryAt(st.cellRow))
            listSetCell(st.window, kCellList, st.cellRow, 2, goalCellText(c->goal));
        st.goalEntry.clear();
    }
}

void toggleFlag() {
    CategoryRecord* c = categoryAt(st.cellRow);
    if (!c) return;
    std::uint8_t& flag = st.cellColumn == 3 ? c->essential : st.cellColumn == 4 ? c->fixed : c->automatic;
    const bool wasSet = listCellUtf16(st.window, kCellList, st.cellRow, st.cellColumn) == checkMarkText;
    flag = wasSet ? 0 : 1;
    showFlag(st.cellRow, st.cellColumn, flag);
    st.catalogChanged = 1;
}

void moveCursor(int key) {
    const Window w = st.window;
    discardGoalEntry();
    if (st.cellRow >= 1) listDeselectRow(w, kCellList, st.cellRow);
    const int rows = rowCount();
    const int page = listRowsPerPage(w, kCellList);
    switch (key) {
    case VK_UP:
        if (st.cellRow > 1) --st.cellRow;
        break;
    case VK_DOWN:
        if (st.cellRow < rows) ++st.cellRow;
        break;
    case VK_LEFT:
        if (st.cellColumn > 2) --st.cellColumn;
        break;
    case VK_RIGHT:
        if (st.cellColumn < 5) ++st.cellColumn;
        break;
    case VK_PRIOR: st.cellRow = st.cellRow > page ? st.cellRow - page : 1; break;
    case VK_NEXT: st.cellRow = st.cellRow < rows - page ? st.cellRow + page : rows; break;
    default: break;
    }
}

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
    listSetCell(st.window, kCellList, st.cellRow, 2, st.goalEntry);
}

void cellKey(int key) {
    const Window w = st.window;
    const bool digit = (key >= VK_0 && key <= VK_0 + 9) || (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9);
    if (digit || key == VK_DECIMAL || key == VK_OEM_PERIOD || key == VK_BACK || key == VK_DELETE) {
        editGoal(key);
    } else if (key == kVkSpace) {
        if (st.cellColumn >= 3 && st.cellColumn <= 5) toggleFlag();
    } else if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_PRIOR ||
               key == VK_NEXT) {
        moveCursor(key);
    }
    if (st.cellRow >= 1 && st.cellRow <= rowCount()) {
        listSelectRow(w, kCellList, st.cellRow);
        listEnsureVisible(w, kCellList, st.cellRow);
    }
}

void cellPress(int x, int y) {
    const Window w = st.window;
    int row = 0, column = 0;
    listHitTest(w, kCellList, x, y, row, column);
    if (row < 1) return;
    discardGoalEntry();
    setFocus(w, kCellList);
    if (st.cellRow >= 1) listDeselectRow(w, kCellList, st.cellRow);
    st.cellRow = row;
    st.cellColumn = column;
    if (column >= 2) listSelectRow(w, kCellList, row);
}

// ---- The window ------------------------------------------------------------------------------------------

void closeWindow() {
    if (st.catalogChanged == 1) {
        rebuildIndexMaps(ledger);
        ledger.dirty = 1;
    }
}

int settingsCallback(Window w, const Message& m) {
    switch (m.message) {
    case WM_INITDIALOG:
        st = SettingsState{};
        st.window = w;
        takeOverControl(w, kCellList);
        postCommand(w, kOptExpenses);
        return 1;
    case WM_COMMAND:
        switch (m.id) {
        case kOptExpenses:
        case kOptIncomes: showCatalog(m.id == kOptExpenses ? 1 : 2); return 1;
        case kAddCategory: addPressed(); return 1;
        case kChangeCategory: changePressed(); return 1;
        case kResetCatalogs: resetPressed(); return 1;
        case kHelpQuestion: helpPressed(); return 1;
        case IDOK: commitGoal(); return 1;
        case IDCANCEL: return 1;  // Escape does not close the window
        default: return 0;
        }
    case WM_SYSCOMMAND:
        if (m.code == SC_CLOSE) closeWindow();
        return 0;
    case WM_KEYDOWN:
        if (m.id != kCellList) return 0;
        cellKey(m.key);
        return 1;
    case WM_CHAR: return m.id == kCellList ? 1 : 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (m.id != kCellList) return 0;
        cellPress(m.x, m.y);
        return 1;
    default: return 0;
    }
}

}  // namespace

void openSettingsWindow() {
    const Window w = createDialog(mainWindow, "Settings", kDefaultPosition, kDefaultPosition, 480, 400,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    addControl(w, Control::GroupFrame, -1, "Catelogs", 10, 10, 100, 65);
    addControl(w, Control::OptionButton, kOptExpenses, "Expenses", 20, 30, 75, 15, WS_GROUP | WS_TABSTOP | BS_NOTIFY);
    addControl(w, Control::OptionButton, kOptIncomes, "Incomes", 20, 50, 75, 15, BS_NOTIFY);
    addControl(w, Control::Label, kCatalogLabel, "Expenses:", 150, 35, 50, 15);
    // 50 pixels cut "Expenses:" short in the dialog font; the label grows to the right, where nothing is.
    const int labelWidth =
        std::max({50, textWidth(w, kCatalogLabel, "Expenses:") + 4, textWidth(w, kCatalogLabel, "Incomes:") + 4});
    moveControl(w, kCatalogLabel, 150, 35, labelWidth, 15);
    addControl(w, Control::ComboBox, kNameBox, "", 150, 50, 180, 200, WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN);
    addControl(w, Control::PushButton, kAddCategory, "Add", 197, 80, 50, 25);
    addControl(w, Control::PushButton, kChangeCategory, "Chg", 249, 80, 50, 25);
    addControl(w, Control::PushButton, kResetCatalogs, "Reset", 360, 50, 60, 25);
    addControl(w, Control::PushButton, kHelpQuestion, "?", 430, 50, 25, 25);
    addControl(w, Control::Label, -2, "Flags: Essential, Fixed, Automatic", 8, 130, 200, 15);
    addControl(w, Control::ListView, kCellList, "", 8, 150, 460, 232, LVS_SINGLESEL | WS_TABSTOP,
               WS_EX_CLIENTEDGE | LVS_EX_GRIDLINES);
    setChecked(w, kOptExpenses, true);
    listAddColumn(w, kCellList, "Expense", 180, Align::Left);
    listAddColumn(w, kCellList, "Goal", 80, Align::Center);
    listAddColumn(w, kCellList, "Essen", 60, Align::Center);
    listAddColumn(w, kCellList, "Fixed", 60, Align::Center);
    listAddColumn(w, kCellList, "Auto ", 60, Align::Center);
    showModal(w, settingsCallback);
}
