#include "entry/entry_dialog.h"

#include <cmath>
#include <string>
#include <vector>

#include "entry/calendar.h"
#include "entry/entry_rules.h"
#include "ledger/conversions.h"
#include "ledger/names.h"
#include "ui/main_list.h"
#include "ui/program_help.h"

namespace {

using namespace tk;

constexpr int kNameLength = static_cast<int>(sizeof(TransactionRecord::name.bytes));

// Everything the open dialog keeps; the dialog is modal, so there is only ever one.
struct EntryDialog {
    Window window = 0;
    int openedRow = 0;
    int editRow = 0;  // negative while an edited record is being loaded
    int splitRows = 0;
    SuggestionState suggest;
    int currentRow = 0;
    int currentColumn = 0;
    std::string typedAmount;
    bool amountPending = false;
    std::vector<std::string> committed;  // per split row
    // Per split row: the category id of a loaded split that no catalog entry names, kept as it was
    // (with the amount its cell shows) until the row is removed; -1 for every other row.
    std::vector<int> keptIds;
};

EntryDialog dlg;

void resetAmountEditing() {
    dlg.currentRow = 0;
    dlg.currentColumn = 0;
    dlg.typedAmount.clear();
    dlg.amountPending = false;
}

// ---- Suggestions ------------------------------------------------------------------------------------

void showDateRow(bool visible) {
    showControl(dlg.window, kDateLabel, visible);
    showControl(dlg.window, kDateBox, visible);
    showControl(dlg.window, kCalendarButton, visible);
    showControl(dlg.window, kSuggestionBox, !visible);
}

void resetSuggestion() {
    dlg.suggest.reset();
    setText(dlg.window, kSuggestionBox, "");
    showDateRow(true);
}

void nameChanged() {
    searchSuggestion(ledger, dlg.suggest, text(dlg.window, kNameBox));
    if (dlg.suggest.suggestion > 0) {
        setText(dlg.window, kSuggestionBox, ledger.transactionNames(dlg.suggest.suggestion));
        showDateRow(false);
    } else {
        resetSuggestion();
    }
}

// ---- Kind and splits ----------------------------------------------------------------------------------

void fillCategoryList(int optionId) {
    const bool income = optionId == kOptIncome;
    const Array1<CategoryRecord>& catalog = income ? ledger.incomeCategories : ledger.expenseCategories;
    const int count = income ? ledger.incomeCount : ledger.expenseCount;
    comboClear(dlg.window, kCategoryList);
    for (int i = 1; i <= count && i <= catalog.size(); ++i)
        comboAdd(dlg.window, kCategoryList, catalog(i).name.trimmed());
    // A filled list starts with no choice made, so the first pick of any item adds a split.
    comboSelect(dlg.window, kCategoryList, 0);
}

// A row with an empty amount cell; a fifth is silently refused.
void addSplit(const std::string& categoryName) {
    if (dlg.splitRows >= 4) return;
    ++dlg.splitRows;
    listInsertRow(dlg.window, kSplitList, dlg.splitRows, {{trimBlanks(categoryName), 0}, {"", 0}});
    dlg.committed.resize(static_cast<std::size_t>(dlg.splitRows));
    dlg.committed.back().clear();
    dlg.keptIds.resize(static_cast<std::size_t>(dlg.splitRows));
    dlg.keptIds.back() = -1;
}

void removeSplit() {
    const int row = listSelectedRow(dlg.window, kSplitList);
    if (row < 1 || row > dlg.splitRows) return;
    listDeleteRow(dlg.window, kSplitList, row);
    dlg.committed.erase(dlg.committed.begin() + (row - 1));
    dlg.keptIds.erase(dlg.keptIds.begin() + (row - 1));
    --dlg.splitRows;
    // The current cell may have been this row or moved up with the rows below it.
    resetAmountEditing();
}

int checkedKind() {
    for (int k = 1; k <= 4; ++k)
        if (isChecked(dlg.window, kOptExpense + k - 1)) return k;
    return Expense;
}

void checkKind(int kind) {
    if (kind < 1 || kind > 4) kind = Expense;
    setChecked(dlg.window, kOptExpense + kind - 1, true);
}

// ---- Loading an edited record ---------------------------------------------------------------------------

void loadRecord() {
    const TransactionRecord& t = ledger.transactions(ledger.rowToRecord(dlg.editRow));
    dlg.editRow = -std::abs(dlg.editRow);
    checkKind(t.kind);
    setText(dlg.window, kDateBox, dateText(t.date));
    setText(dlg.window, kNameBox, t.name.raw());
    setText(dlg.window, kAmountBox, moneyText(t.amount));
    comboSelect(dlg.window, kPaidBy, (t.payment >= 1 && t.payment <= 6) ? t.payment : 0);
    listClear(dlg.window, kSplitList);
    dlg.committed.clear();
    dlg.keptIds.clear();
    const int splits = std::min<int>(t.splitCount, 4);
    dlg.splitRows = splits;
    for (int j = 1; j <= splits; ++j) {
        // A split whose id no catalog entry names shows its id in brackets and is saved as it came,
        // so that an edit never loses a split the user did not touch.
        const CategoryRecord* c = splitCategoryRecord(ledger, t, j);
        const std::string amount = t.splitAmt(j) == 0 ? std::string() : moneyText(t.splitAmt(j));
        const std::string category = c ? c->name.trimmed() : "[" + std::to_string(t.splitCat(j)) + "]";
        listInsertRow(dlg.window, kSplitList, j, {{category, 0}, {amount, 0}});
        dlg.committed.push_back(amount);
        dlg.keptIds.push_back(c ? -1 : t.splitCat(j));
    }
    dlg.editRow = std::abs(dlg.editRow);
}

// ---- Enter ----------------------------------------------------------------------------------------------

void acceptSuggestion() {
    const std::string name = ledger.transactionNames(dlg.suggest.suggestion);
    setText(dlg.window, kNameBox, name);
    showDateRow(true);
    setText(dlg.window, kSuggestionBox, "");
    // The list is newest first, so the first match is the latest transaction of that name.
    const int rows = mainList.rowCount();
    for (int r = 1; r <= rows; ++r) {
        const TransactionRecord* shown = mainList.recordOfRow(r);
        if (!shown) continue;
        const TransactionRecord& t = *shown;
        if (t.name.trimmed() != name) continue;
        const SuggestedFields f = suggestedFields(ledger, t);
        if (f.kind != 0) {
            checkKind(f.kind);
            fillCategoryList(kOptExpense + f.kind - 1);
        }
        setText(dlg.window, kAmountBox, moneyText(t.amount));
        comboSelect(dlg.window, kPaidBy, f.payment);
        if (const CategoryRecord* c = suggestedCategory(ledger, t)) addSplit(c->name.trimmed());
        break;
    }
    setFocus(dlg.window, kAmountBox);
    selectAllText(dlg.window, kAmountBox);
    dlg.suggest.reset();
}

void commitAmount() {
    if (dlg.currentColumn != 2 || dlg.currentRow < 1 || dlg.currentRow > dlg.splitRows) return;
    const std::string t = committedAmountText(listCellShown(dlg.window, kSplitList, dlg.currentRow, 2));
    listSetCell(dlg.window, kSplitList, dlg.currentRow, 2, t);
    dlg.committed[static_cast<std::size_t>(dlg.currentRow - 1)] = t;
    dlg.typedAmount.clear();
    dlg.amountPending = false;
}

void enterPressed() {
    if (dlg.suggest.suggestion > 0) {
        acceptSuggestion();
        return;
    }
    switch (focusedControl(dlg.window)) {
    case kNameBox: setFocus(dlg.window, kAmountBox); break;
    case kAmountBox: setFocus(dlg.window, kPaidBy); break;
    case kSplitList: commitAmount(); break;
    default: break;
    }
}

// ---- The split list's own mouse and keys ----------------------------------------------------------------

void splitListPress(int x, int y) {
    int row = 0, column = 0;
    listHitTest(dlg.window, kSplitList, x, y, row, column);
    if (row < 1) return;
    setFocus(dlg.window, kSplitList);
    if (dlg.currentRow >= 1 && dlg.currentRow <= dlg.splitRows) listDeselectRow(dlg.window, kSplitList, dlg.currentRow);
    dlg.currentRow = row;
    dlg.currentColumn = column;
    listSelectRow(dlg.window, kSplitList, row);
}

void dropPendingAmount() {
    if (!dlg.amountPending) return;
    if (dlg.currentRow >= 1 && dlg.currentRow <= dlg.splitRows)
        listSetCell(dlg.window, kSplitList, dlg.currentRow, 2,
                    dlg.committed[static_cast<std::size_t>(dlg.currentRow - 1)]);
    dlg.typedAmount.clear();
    dlg.amountPending = false;
}

void splitListKey(int key) {
    const bool validRow = dlg.currentRow >= 1 && dlg.currentRow <= dlg.splitRows;
    auto edit = [&](auto change) {
        // A row reached by the keys alone (no cell clicked) types into its Amount cell, as after a click there.
        if (dlg.currentColumn == 0 && validRow) dlg.currentColumn = 2;
        if (dlg.currentColumn != 2 || !validRow) return;
        change();
        // Set, never cleared here: typing then erasing still leaves the committed text to come back.
        if (!dlg.typedAmount.empty()) dlg.amountPending = true;
        listSetCell(dlg.window, kSplitList, dlg.currentRow, 2, dlg.typedAmount);
    };
    if (key >= VK_0 && key <= VK_0 + 9) {
        edit([&] { dlg.typedAmount += static_cast<char>('0' + key - VK_0); });
    } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) {
        edit([&] { dlg.typedAmount += static_cast<char>('0' + key - VK_NUMPAD0); });
    } else if (key == VK_OEM_PERIOD || key == VK_DECIMAL) {
        edit([&] { dlg.typedAmount += '.'; });
    } else if (key == VK_BACK) {
        edit([&] {
            if (!dlg.typedAmount.empty()) dlg.typedAmount.pop_back();
        });
    } else if (key == VK_DELETE) {
        edit([&] { dlg.typedAmount.clear(); });
    } else if (key == VK_UP) {
        dropPendingAmount();
        if (dlg.currentRow > 1) {
            listDeselectRow(dlg.window, kSplitList, dlg.currentRow);
            --dlg.currentRow;
        }
    } else if (key == VK_DOWN) {
        dropPendingAmount();
        if (dlg.currentRow < dlg.splitRows) {
            if (dlg.currentRow >= 1) listDeselectRow(dlg.window, kSplitList, dlg.currentRow);
            ++dlg.currentRow;
        }
    }
    if (dlg.currentRow >= 1 && dlg.currentRow <= dlg.splitRows) {
        listSelectRow(dlg.window, kSplitList, dlg.currentRow);
        listEnsureVisible(dlg.window, kSplitList, dlg.currentRow);
    }
}

// ---- Continue -------------------------------------------------------------------------------------------

// A name the list does not know yet is added to it when the user agrees; false when they do not.
bool nameKnownOrAdded(Window w, const std::string& name) {
    const int found = findTransactionName(ledger, name);
    if (found > 0) return true;
    const int answer =
        messageBox(w, "It appears that this is a new transaction name\r\n... add it to the transaction name list?",
                   name, MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
        setFocus(w, kNameBox);
        return false;
    }
    insertTransactionName(ledger, found == 0 ? 1 : -found, name);
    return true;
}

// The split list's rows into the record: a kept id as it came, a category name by its catalog id.
void readSplits(Window w, int kind, TransactionRecord& t) {
    const bool income = kind == Income;
    const Array1<CategoryRecord>& catalog = income ? ledger.incomeCategories : ledger.expenseCategories;
    const int catalogCount = std::min(income ? ledger.incomeCount : ledger.expenseCount, catalog.size());
    t.splitCount = static_cast<std::uint8_t>(dlg.splitRows);
    for (int i = 1; i <= dlg.splitRows; ++i) {
        const std::string category = trimBlanks(listCellShown(w, kSplitList, i, 1));
        const float amount = singleAmount(numberFromText(listCellShown(w, kSplitList, i, 2)));
        if (const int kept = dlg.keptIds[static_cast<std::size_t>(i - 1)]; kept >= 0) {
            t.splitCat(i) = static_cast<std::uint8_t>(kept);
            t.splitAmt(i) = amount;
            continue;
        }
        for (int p = 1; p <= catalogCount; ++p) {
            if (catalog(p).name.trimmed() != category) continue;
            // A split holds one byte; an id it cannot hold would point at another category.
            const int id = catalog(p).id;
            t.splitCat(i) = static_cast<std::uint8_t>(id >= 0 && id <= 255 ? id : 0);
            t.splitAmt(i) = amount;
        }
    }
}

void continuePressed() {
    Window w = dlg.window;
    const int kind = checkedKind();
    const std::string name = trimBlanks(text(w, kNameBox));
    if (!nameKnownOrAdded(w, name)) return;

    // An edit is the old transaction taken out (its fund effect with it) and the new one added.
    const int editRow = mainList.showFullListKeeping(dlg.editRow);
    if (editRow > 0) mainList.removeTransactionRow(editRow);

    TransactionRecord t;
    const EntryDate date = readEntryDate(text(w, kDateBox), todayText());
    t.date = date.value;
    t.name.set(name);
    bool fundEmptied = false;
    t.amount =
        applyFundTransfer(ledger, kind, std::fabs(singleAmount(numberFromText(text(w, kAmountBox)))), fundEmptied);
    if (fundEmptied) messageBox(w, "Fund is empty", "fundBalance = 0", MB_OK | MB_ICONINFORMATION);

    const int payment = comboSelected(w, kPaidBy);
    t.payment = static_cast<std::uint8_t>(payment >= 1 && payment <= 6 ? payment : 0);
    const std::string paidBy = payment > 0 ? comboItem(w, kPaidBy, payment) : std::string();
    t.kind = static_cast<std::uint8_t>(kind);
    readSplits(w, kind, t);

    mainList.addTransactionRow(t, date.shown, paidBy);
    ledger.dirty = 1;
    endDialog(w, 1);
}

// ---- The dialog -----------------------------------------------------------------------------------------

int entryCallback(Window w, const Message& m) {
    switch (m.message) {
    case WM_INITDIALOG:
        dlg.editRow = dlg.openedRow;
        setText(w, kDateBox, todayText());
        setFocus(w, kNameBox);
        resetSuggestion();
        dlg.splitRows = 0;
        takeOverControl(w, kSplitList);
        takeOverControl(w, kNameBox);
        postMessage(w, kAfterInitMessage);
        return 1;
    case kAfterInitMessage: {
        int kind = Expense;
        if (dlg.editRow != 0) {
            kind = ledger.transactions(ledger.rowToRecord(dlg.editRow)).kind;
            if (kind < 1 || kind > 4) kind = Expense;
            loadRecord();
        }
        postCommand(w, kOptExpense + kind - 1);
        setFocus(w, kNameBox);
        return 1;
    }
    case WM_COMMAND:
        if (m.id >= kOptExpense && m.id <= kOptFromFund) {
            fillCategoryList(m.id);
            return 1;
        }
        switch (m.id) {
        case kNameBox:
            if (m.code != EN_CHANGE) return 1;
            if (std::string name = text(w, kNameBox); name.find('"') != std::string::npos) {
                // A pasted double quote goes the way of a typed one; setting the text notifies again.
                std::erase(name, '"');
                setText(w, kNameBox, name);
                return 1;
            }
            if (dlg.editRow >= 0) nameChanged();
            return 1;
        case kCategoryList:
            if (m.code == CBN_SELENDOK) {
                const int item = comboSelected(w, kCategoryList);
                if (item > 0) addSplit(comboItem(w, kCategoryList, item));
            }
            return 1;
        case kRemoveButton: removeSplit(); return 1;
        case kHelpButton:
            if (openProgramHelp) openProgramHelp("Help for Pursely");
            return 1;
        case kCalendarButton: {
            const std::string picked = pickDate(w);
            if (!picked.empty()) setText(w, kDateBox, picked);
            return 1;
        }
        case IDOK: enterPressed(); return 1;
        case IDCANCEL: endDialog(w, 0); return 1;
        case kContinueButton: continuePressed(); return 1;
        default: return 0;
        }
    case WM_KEYDOWN:
        if (m.id == kSplitList) {
            splitListKey(m.key);
            return 1;
        }
        return 0;
    case WM_CHAR:
        if (m.id == kSplitList) return 1;
        // A double quote would end the name's field in the budget file, so the name box refuses it.
        if (m.id == kNameBox && m.key == '"') return 1;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (m.id == kSplitList) {
            splitListPress(m.x, m.y);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

void buildDialog() {
    Window w = createDialog(mainWindow, kEntryTitle, kDefaultPosition, kDefaultPosition, 450, 375,
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    dlg.window = w;
    addControl(w, Control::GroupFrame, -1, "Type", 10, 5, 225, 62);
    addControl(w, Control::OptionButton, 131, "Expense", 20, 22, 75, 15, WS_GROUP | WS_TABSTOP | BS_NOTIFY);
    addControl(w, Control::OptionButton, 132, "Income", 20, 42, 75, 15, BS_NOTIFY);
    addControl(w, Control::OptionButton, 133, "To fund", 120, 22, 75, 15, BS_NOTIFY);
    addControl(w, Control::OptionButton, 134, "From fund", 120, 42, 75, 15, BS_NOTIFY);
    setChecked(w, kOptExpense, true);
    addControl(w, Control::PushButton, kHelpButton, "?", 300, 20, 25, 25);
    addControl(w, Control::Label, kDateLabel, "Date: ", 53, 83, 40, 20);
    addControl(w, Control::Label, -1, "TransX ID: ", 23, 113, 65, 20);
    addControl(w, Control::Label, -1, "TransX Amt: ", 13, 143, 70, 20);
    addControl(w, Control::TextBox, kDateBox, "", 90, 80, 80, 20);
    addControl(w, Control::ImageButton, kCalendarButton, "", 180, 80, 20, 20);
    setControlImage(w, kCalendarButton, "calendarBM");
    setAccessibleName(w, kCalendarButton, "Calendar");
    addControl(w, Control::TextBox, kNameBox, "", 90, 110, 240, 20);
    setTextLimit(w, kNameBox, kNameLength);  // what the record's name field holds
    addControl(w, Control::TextBox, kSuggestionBox, "", 90, 85, 240, 20);
    setColors(w, kSuggestionBox, 0x808080, 0xFFFFFF);
    setAccessibleName(w, kSuggestionBox, "Suggested name");
    showControl(w, kSuggestionBox, false);
    addControl(w, Control::TextBox, kAmountBox, "", 90, 140, 75, 20);
    addControl(w, Control::Label, -1, "Paid by: ", 200, 143, 50, 16);
    addControl(w, Control::ComboBox, kPaidBy, "", 252, 140, 100, 140, WS_VSCROLL | WS_TABSTOP);
    for (int i = 1; i <= ledger.paymentNames.size() && i <= 6; ++i) comboAdd(w, kPaidBy, ledger.paymentNames(i));
    comboSelect(w, kPaidBy, 0);  // no payment until the user picks one
    addControl(w, Control::Label, 173, "Add category: ", 290, 174, 100, 16);
    addControl(w, Control::ComboBox, kCategoryList, "", 270, 190, 155, 200, WS_VSCROLL | WS_TABSTOP);
    addControl(w, Control::PushButton, kRemoveButton, "Remove", 270, 220, 70, 25);
    addControl(w, Control::ListView, kSplitList, "", 10, 190, 240, 95, LVS_SINGLESEL | LVS_NOSORTHEADER | WS_TABSTOP,
               WS_EX_CLIENTEDGE | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    setAccessibleName(w, kSplitList, "Splits");
    listAddColumn(w, kSplitList, "Category", 160, Align::Left);
    listAddColumn(w, kSplitList, "Amount", 76, Align::Center);
    addControl(w, Control::PushButton, kContinueButton, "Continue", 325, 280, 100, 30);
    addControl(w, Control::PushButton, IDCANCEL, "Cancel", 325, 315, 100, 30);
}

}  // namespace

void openTransactionDialog(int row) {
    if (row < 0) return;
    if (row > 0) {
        // Only a row the list shows and that maps to a transaction can be edited.
        if (row > mainList.rowCount() || !mainList.recordOfRow(row)) return;
    }
    dlg = EntryDialog{};
    dlg.openedRow = row;
    buildDialog();
    showModal(dlg.window, entryCallback);
    dlg = EntryDialog{};
}
