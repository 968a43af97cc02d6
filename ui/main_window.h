// The main window: its controls, the transaction list and its fill, padCell, the running balance,
// the menus. Command dispatch and the file commands live in commands.h; start-up and paths in startup.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/toolkit.h"

inline constexpr int kMainList = 101;
inline constexpr int kStatusBar = 120;
inline constexpr int kExitButton = 108;
inline constexpr unsigned kStartupMessage = tk::WM_USER + 500;  // 1524
inline constexpr int kDeleteCommand = 923;                      // "Del TransX"

inline constexpr int kAddButton = 102;
inline constexpr int kEditButton = 103;
inline constexpr int kDeleteButton = 104;
inline constexpr int kShowCatgsButton = 105;
inline constexpr int kShowFundsButton = 106;
inline constexpr int kAnalysisButton = 107;

inline constexpr const char* kMainTitle = "Pursely - Ver 1.11";
inline constexpr const char* kExitCaption = "Exit program";
inline constexpr const char* kBackCaption = "Back";

// List column widths and the pads of the padded cells.
inline constexpr int kNamePad = 220;
inline constexpr int kAmountPad = -70;
inline constexpr int kBalancePad = -75;
// The pads of search and filter result rows.
inline constexpr int kResultNamePad = 187;
inline constexpr int kResultAmountPad = -68;

extern tk::Window mainWindow;

// Pads a text with blanks to a width in pixels measured in the control's font (see tk::padText).
std::string padCell(std::string_view text, int width, tk::Window window, int controlId);

tk::Window buildMainWindow();
void buildMenus();
void addStatusBar();
// The main list (main_list.cpp): every transaction newest first, its rows asked for as they are drawn.
void fillMainList();
// The main list shows only the given transactions (array positions): in that order, or sorted newest
// first; rowToRecord maps the rows, the Balance column stays empty. One reset of the list, as fillMainList.
void showResultRows(const std::vector<std::int32_t>& records, bool newestFirst);
void computeRunningBalance();
// Puts the transaction just appended (the last one) into the full main list where its date belongs, with
// the cells the entry dialog shows for it, and brings the running balance up to date.
void addNewMainRow(const std::string& dateShown, const std::string& name, float amount, const std::string& paidBy,
                   int kind);
// Deletes a row of the main list (its transaction is already gone from the ledger); the balance follows
// at the next updateRunningBalance.
void removeMainRow(int row);
// The Balance column brought up to date after addNewMainRow and removeMainRow, recomputing only what
// they changed.
void updateRunningBalance();
// Writes one byte to fd and ends the process once the main list has first painted rows.
void reportFirstFilledPaint(int fd);
// numberFromText(moneyText(value)), the amount a list row shows, without making the text.
double shownMoneyValue(double value);

// 640 pixels wide while every row fits on one page, 656 (room for the vertical scroll bar) otherwise.
void fitMainListWidth();

// Shows budgetPath in the status bar.
void showBudgetPath();
