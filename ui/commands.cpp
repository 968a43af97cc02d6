#include "ui/commands.h"

#include <cstdlib>

#include "base/ansi.h"
#include "ledger/budget_file.h"
#include "ledger/names.h"
#include "ledger/template_file.h"
#include "print/printer.h"
#include "ui/main_window.h"
#include "ui/program_help.h"
#include "ui/startup.h"
#include "views/about_window.h"
#include "views/category_view.h"
#include "views/filters.h"
#include "views/funds_view.h"
#include "views/search.h"
#include "views/settings_window.h"

#include "entry/entry_dialog.h"
#include "help/help_window.h"

namespace {

std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return lowerAnsi(std::string_view(path).substr(dot));
}

// What the last save wants said in the status bar beside the file's name (no backup made, another
// user's file); empty when nothing.
std::string g_saveNotice;

// A failed save is told in a message box; a save that went through keeps its notices for the status bar.
bool tellSaveResult(const std::string& path, const WriteResult& result) {
    g_saveNotice.clear();
    if (result.ok) {
        for (const std::string& notice : result.notices)
            g_saveNotice += (g_saveNotice.empty() ? "" : " ") + tk::pathText(notice);
        return true;
    }
    const std::string reason = path.front() == '/' ? tk::pathText(result.reason) : "It is not a full path to a file.";
    tk::messageBox(
        mainWindow,
        "Could not save " + tk::pathText(path) + ":\r\n" + reason + "\r\nYour changes are kept; nothing was lost.",
        kSaveCaption, tk::MB_OK | tk::MB_ICONERROR);
    return false;
}

std::string askSavePath() {
    return tk::saveFileDialog(mainWindow, "Save File", ledger.dataFolder,
                              {{"Budget (*.bgt)", "*.bgt"}, {"All Files (*.*)", "*.*"}}, "bgt",
                              tk::OFN_HIDEREADONLY | tk::OFN_LONGNAMES | tk::OFN_OVERWRITEPROMPT);
}

// The ledger goes to path; the name becomes budgetPath only once the ledger is in it, so a failed write
// leaves the old name (and the old file) as they were.
bool saveAs(const std::string& path) {
    if (path.empty() || !saveLedgerTo(path)) return false;
    ledger.budgetPath = path;
    showBudgetPath(g_saveNotice);
    return true;
}

void commandSaveAs() {
    saveAs(askSavePath());
}

// Saves over the open file, asking first when someone else changed it since it was read or saved here;
// No keeps both and offers another name.
bool saveToCurrentFile() {
    const std::string path = ledger.budgetPath;
    if (path.empty()) return false;
    // The check is the save's own, under its lock: of two programs saving this file the second asks.
    // A file that appeared under a name that was new at start-up counts as changed too.
    WriteResult result =
        path.front() == '/' ? writeBudgetFileIfUnchanged(ledger, path, ledger.budgetStamp) : WriteResult{};
    if (result.changedOnDisk) {
        const int answer = tk::messageBox(
            mainWindow,
            "The file " + tk::pathText(path) +
                " has been changed on disk since it was opened or last saved.\r\nDo you want to overwrite it?\r\n"
                "Choose No to keep both and save under another name.",
            kSaveCaption, tk::MB_YESNO | tk::MB_ICONEXCLAMATION);
        if (answer != tk::IDYES) return saveAs(askSavePath());
        result = writeBudgetFile(ledger, path);
    }
    if (!tellSaveResult(path, result)) return false;
    showBudgetPath(g_saveNotice);
    return true;
}

// Writes the open ledger where it belongs. With no file yet, the user is offered Save As first, so a
// "save" before closing or opening another file can never drop the changes silently.
bool saveBeforeLeaving() {
    if (ledger.budgetPath.empty()) return saveAs(askSavePath());
    return saveToCurrentFile();
}

void commandSave() {
    if (ledger.budgetPath.empty()) commandSaveAs();
    if (tk::messageBox(mainWindow, "Save this file now?", kSaveCaption, tk::MB_YESNO | tk::MB_ICONQUESTION) ==
        tk::IDYES)
        saveToCurrentFile();
}

// Asks before unsaved changes would be dropped; false when they must stay (Cancel, or a failed save).
bool mayDropChanges() {
    if (ledger.dirty != 1) return true;
    switch (tk::messageBox(mainWindow, "This file has been changed... do you want to save it?", "File Changed",
                           tk::MB_YESNOCANCEL | tk::MB_ICONEXCLAMATION)) {
    case tk::IDYES: return saveBeforeLeaving();
    case tk::IDNO: return true;
    default: return false;
    }
}

// Nonzero keeps the window open.
int closeCheck() {
    return mayDropChanges() ? 0 : 1;
}

// New replaces the ledger, so unsaved changes are asked about first, as at closing.
void commandNew() {
    if (!mayDropChanges()) return;
    ledger.transactionCount = 0;
    tk::listClear(mainWindow, kMainList);
    ledger.rowToRecord.recreate(0);
    readCategoryTemplate(ledger);
    deriveNamesAndFund(ledger);
    ledger.budgetPath.clear();
    commandSaveAs();
}

void commandOpen() {
    const std::string path = tk::openFileDialog(mainWindow, "Open File", ledger.dataFolder,
                                                {{"Pursely (*.bgt)", "*.bgt"}, {"All Files (*.*)", "*.*"}}, "lbl",
                                                tk::OFN_HIDEREADONLY | tk::OFN_LONGNAMES);
    std::vector<std::string> repairs;
    std::string openError;
    if (!path.empty() && lowerExtension(path) == ".bgt") {
        bool open = true;
        if (ledger.dirty == 1 &&
            tk::messageBox(mainWindow, "Current file has changed...\r\nSave it before opening the new file?",
                           kSaveCaption, tk::MB_YESNO | tk::MB_ICONQUESTION) == tk::IDYES)
            open = saveBeforeLeaving();  // a failed save keeps the changed ledger on screen
        if (open) {
            // A file that cannot be read changes nothing: the ledger on screen and its file name stay.
            ReadReport report = readBudgetFile(ledger, path);
            if (report.opened) {
                tk::listClear(mainWindow, kMainList);
                ledger.budgetPath = path;
                repairs = std::move(report.repairs);
                showBudgetPath();
                deriveNamesAndFund(ledger);
            } else {
                openError = std::move(report.error);
            }
        }
    }
    fillMainList();
    if (!openError.empty()) tellOpenError(path, openError);
    tellRepairs(path, repairs);
}

void commandDelete() {
    const int row = tk::listSelectedRow(mainWindow, kMainList);
    if (row == 0) return;
    if (tk::messageBox(mainWindow, "Are you sure you want to delete this transaction?", "Delete transaction",
                       tk::MB_YESNO | tk::MB_ICONEXCLAMATION) != tk::IDYES)
        return;
    removeTransactionAtRow(ledger, row);
    removeMainRow(row);
    ledger.dirty = 1;
    fitMainListWidth();
    updateRunningBalance();
}

void commandExitOrBack() {
    if (showingPartOfList()) {
        restoreFullList();
    } else {
        tk::requestClose(mainWindow);
    }
}

void runCommand(int command) {
    const int selected = tk::listSelectedRow(mainWindow, kMainList);
    switch (command) {
    case kCmdNew: commandNew(); break;
    case kCmdOpen: commandOpen(); break;
    case kCmdSave: commandSave(); break;
    case kCmdSaveAs: commandSaveAs(); break;
    case kCmdExit: tk::requestClose(mainWindow); break;
    case kCmdAddTransaction:
    case kAddButton: openTransactionDialog(0); break;
    case kCmdEditTransaction:
    case kEditButton:
        if (selected != 0) openTransactionDialog(selected);
        break;
    case kCmdDeleteTransaction:
    case kDeleteButton: commandDelete(); break;
    case kExitButton: commandExitOrBack(); break;
    case kCmdSettings: openSettingsWindow(); break;
    case kCmdShowCategories:
    case kShowCatgsButton:
        if (selected != 0) openCategoryView(selected);
        break;
    case kCmdShowFunds:
    case kShowFundsButton: openFundsView(); break;
    case kCmdAbout: openAboutWindow(); break;
    case kCmdSearch: openSearchWindow(); break;
    case kCmdFilters: openFiltersWindow(); break;
    case kCmdHelp: openHelpWindow(ledger.helpPath, ""); break;
    case kCmdEnter:
        if (searchWindow != 0 && tk::isWindow(searchWindow)) tk::sendCommand(searchWindow, kSearchButton);
        break;
    // The help window comes with its own module; Print, Truncate, Analysis and Yearly summary do nothing.
    default: break;
    }
}

}  // namespace

bool saveLedgerTo(const std::string& path) {
    if (path.empty()) return false;
    return tellSaveResult(path, path.front() == '/' ? writeBudgetFile(ledger, path) : WriteResult{});
}

int mainCallback(tk::Window window, const tk::Message& message) {
    switch (message.message) {
    case tk::WM_INITDIALOG: initializeMainWindow(); return 0;
    case tk::kAfterInitMessage: handleStartupMessage(); return 0;
    case tk::WM_NOTIFY:
        if (message.id == kMainList && message.code == tk::NM_DBLCLK) {
            const int row = tk::listSelectedRow(mainWindow, kMainList);
            if (row != 0) openCategoryView(row);
        }
        return 0;
    case tk::WM_COMMAND:
        runCommand(message.id);
        if (window == mainWindow && message.id >= kAddButton && message.id <= kExitButton && tk::isWindow(window))
            tk::resetButtonStyle(window, message.id);
        return 0;
    case tk::WM_SYSCOMMAND:
        if (message.code == tk::SC_CLOSE) return closeCheck();
        return 0;
    case tk::WM_DESTROY:
        // The help window has no owner, but closing the main window ends the program: it goes too.
        if (window == mainWindow)
            if (const tk::Window help = helpWindow(); help != 0 && tk::isWindow(help)) tk::endDialog(help);
        return 0;
    default: return 0;
    }
}

int runProgram(std::string commandLineTail, std::string programPath, const std::function<void()>& beforeLoop) {
    setStartupInputs(std::move(commandLineTail), std::move(programPath));
    openProgramHelp = [](std::string_view title) { openHelpWindow(ledger.helpPath, title); };
    searchWindow = 0;
    filtersWindow = 0;
    tk::setDefaultFont("Arial", 10);
    buildMainWindow();
    buildMenus();
    addStatusBar();
    if (beforeLoop) beforeLoop();
    tk::showModal(mainWindow, mainCallback);
    mainWindow = 0;
    return 0;
}

void showPrinterErrorsInMessageBoxes() {
    setPrinterErrorReport([](const std::string& text, const std::string& caption, unsigned style) {
        tk::messageBox(0, text, caption, style);
    });
}

int runProgram() {
    return runProgram(tk::commandLineTail(), tk::programPath());
}
