// The main window: its controls, the transaction list and its fill, padCell, the running balance,
// the menus. Command dispatch and the file commands live in commands.h.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/toolkit.h"

inline constexpr int kMainList = 101;
inline constexpr int kStatusBar = 120;
inline constexpr int kExitButton = 108;
inline constexpr unsigned kStartupMessage = tk::WM_USER + 500;  // 1524
inline constexpr int kDeleteCommand = 923;  // "Del TransX"

extern tk::Window mainWindow;

// Pads a text with blanks to a width in pixels measured in the control's font (see tk::padText).
std::string padCell(std::string_view text, int width, tk::Window window, int controlId);

tk::Window buildMainWindow();
void buildMenus();
void addStatusBar();
void fillMainList();
void computeRunningBalance();
