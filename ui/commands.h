// Command dispatch of the main window and the file commands.
#pragma once

#include "ui/toolkit/toolkit.h"

// Handles of the modeless search and filters windows while they are open (0 otherwise).
extern tk::Window searchWindow;
extern tk::Window filtersWindow;

int mainCallback(tk::Window window, const tk::Message& message);
// The whole program after tk::initialize: builds the main window and runs it modally. Returns the exit code.
int runProgram();
