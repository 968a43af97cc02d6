// Command dispatch of the main window and the file commands.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/toolkit.h"

// Handles of the newest modeless search and filters windows (0 until one opens; see tk::isWindow).
extern tk::Window searchWindow;
extern tk::Window filtersWindow;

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
inline constexpr int kSearchButtonOfSearchWindow = 296;

int mainCallback(tk::Window window, const tk::Message& message);
// The whole program after tk::initialize: builds the main window and runs it modally. Returns the exit code.
int runProgram();
// The same with a given command-line tail and program path (tests, benchmarks).
int runProgram(std::string commandLineTail, std::string programPath);

// Writes the ledger to path. An empty path writes nothing and says nothing; a path that is not a full
// path, or a write that fails, is told to the user in a message box. True when the file was written.
bool saveLedgerTo(const std::string& path);
inline constexpr const char* kSaveCaption = "Save File";
