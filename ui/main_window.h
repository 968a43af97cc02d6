// The main window: its controls, the transaction list and its fill, padCell, the running balance,
// the menus. Other windows use its face, main_list.h. Command dispatch and the file commands live in
// commands.h; start-up and paths in startup.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/running_balance.h"
#include "ui/main_list.h"
#include "ui/toolkit/toolkit.h"

inline constexpr int kMainList = 101;
inline constexpr int kStatusBar = 120;
inline constexpr int kExitButton = 108;

inline constexpr int kAddButton = 102;
inline constexpr int kEditButton = 103;
inline constexpr int kDeleteButton = 104;
inline constexpr int kShowCatgsButton = 105;
inline constexpr int kShowFundsButton = 106;
inline constexpr int kAnalysisButton = 107;

inline constexpr const char* kMainTitle = "Pursely - Ver 1.11";
inline constexpr const char* kExitCaption = "Exit program";

// The pads of the padded cells; a row added by the entry dialog pads its amount a little less.
inline constexpr int kNamePad = 220;
inline constexpr int kAmountPad = -70;
inline constexpr int kNewRowAmountPad = -68;
inline constexpr int kBalancePad = -75;
// The pads of search and filter result rows.
inline constexpr int kResultNamePad = 187;
inline constexpr int kResultAmountPad = -68;

// Menu and accelerator commands (the buttons' commands are their ids, see main_window.h).
enum MainCommand : int {
    kCmdNew = 901,
    kCmdOpen = 902,
    kCmdSave = 903,
    kCmdSaveAs = 904,
    kCmdPrint = 905,
    kCmdSettings = 906,
    kCmdTruncate = 907,
    kCmdExit = 908,
    kCmdAddTransaction = 921,
    kCmdEditTransaction = 922,
    kCmdDeleteTransaction = 923,
    kCmdShowCategories = 931,
    kCmdShowFunds = 932,
    kCmdSearch = 933,
    kCmdFilters = 934,
    kCmdAnalysis = 935,
    kCmdYearlySummary = 936,
    kCmdHelp = 951,
    kCmdAbout = 952,
    kCmdEnter = 299,
};

// Pads a text with blanks to a width in pixels measured in the control's font (see tk::padText).
std::string padCell(std::string_view text, int width, tk::Window window, int controlId);

// Builds the main window and fills in the main list's face (main_list.h) for the other windows.
tk::Window buildMainWindow();
void buildMenus();
void addStatusBar();
// The main list (main_list.cpp): every transaction newest first, its rows asked for as they are drawn.
void fillMainList();
// The main list shows only the given transactions (array positions): in that order, or sorted newest
// first; rowToRecord maps the rows, the Balance column stays empty. One reset of the list, as fillMainList.
void showResultRows(const std::vector<std::int32_t>& records, bool newestFirst);
// The whole ledger listed again after a results view: the full list as it was before the results, when
// neither it nor the ledger changed since, else made anew (fillMainList).
void showFullList();
void computeRunningBalance();
// A transaction just appended to the ledger as a new row: the list widened if it needs a scroll bar, the
// row put where its date belongs (where a re-sort newest first would put it) with rowToRecord following
// it, with the cells the entry dialog shows for it, and the balance brought up to date.
void addNewMainRow(const std::string& dateShown, const std::string& name, float amount, const std::string& paidBy,
                   int kind);
// Deletes a row of the main list (its transaction is already gone from the ledger); the balance follows
// at the next updateRunningBalance.
void removeMainRow(int row);
// The Balance column brought up to date after addNewMainRow and removeMainRow, recomputing only what
// they changed.
void updateRunningBalance();

// 640 pixels wide while every row fits on one page, 656 (room for the vertical scroll bar) otherwise;
// rows is the count the list is about to hold.
void fitMainListWidth();
void fitMainListWidth(int rows);

// Shows budgetPath in the status bar.
// The status bar shows budgetPath, after what the last save wants said (`notice`, a program text), if anything.
void showBudgetPath(const std::string& notice = std::string());

// ---- What the face (main_list.h) is filled in with, and what ui/ itself uses of the list -------------------

// The face's entries of the same names (mainListRowCount is its rowCount).
void showResults(std::string_view title, const std::vector<std::int32_t>& records, bool newestFirst);
bool showingResultTitle();
void setExitCaption(std::string_view caption);
int mainListRowCount();
const TransactionRecord* recordOfRow(int row);
int showFullListKeeping(int row);
void removeTransactionRow(int row);
void addTransactionRow(const TransactionRecord& record, const std::string& dateShown, const std::string& paidBy);
// True while the list shows a search or filter result (the Exit button reads "Back").
bool showingPartOfList();
// Back's work: the title and the Exit caption again, the whole ledger listed, the filters window shown
// again if it is open.
void restoreFullList();
// The list row showing the transaction at array position rec; 0 when none does.
int mainRowOfRecord(int rec);
