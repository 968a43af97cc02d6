// Command dispatch of the main window and the file commands.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/main_window.h"
#include "ui/toolkit/toolkit.h"

int mainCallback(tk::Window window, const tk::Message& message);
// The whole program after tk::initialize: builds the main window and runs it modally. Returns the exit code.
int runProgram();
// The same with a given command-line tail and program path (tests, benchmarks); beforeLoop, when given,
// runs once the main window is built, just before it is shown.
int runProgram(std::string commandLineTail, std::string programPath, const std::function<void()>& beforeLoop = {});

// Writes the ledger to path. An empty path writes nothing and says nothing; a path that is not a full
// path, or a write that fails, is told to the user in a message box. True when the file was written.
bool saveLedgerTo(const std::string& path);
inline constexpr const char* kSaveCaption = "Save File";

// Printer errors are told in the toolkit's message box, over whatever printer layer is installed.
void showPrinterErrorsInMessageBoxes();
