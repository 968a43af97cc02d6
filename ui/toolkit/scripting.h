// Answers the test seam scripts in place of the user, and what it hears of windows opening.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/toolkit.h"

class QAction;
class QFileDialog;

namespace tk::detail {

bool scripting();
bool scriptedMessageBox(std::string_view text, std::string_view caption, unsigned style, int& answer);
bool scriptedFileDialog(bool save, std::string_view title, std::string_view initialFolder,
                        const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags,
                        std::string& answer);
bool scriptedPopupMenu(const std::vector<MenuEntry>& entries, int& answer);
void windowShown(Window window);                      // runs the open hooks queued for its title
QAction* findMenuAction(Window window, int command);  // the menu item of a command, or null
// Opens the first popup of the window's menu bar, as F10 or Alt alone does; false without a bar.
bool openMenuBar(Window window);
// Sets a file dialog's filters from the pairs (menus_boxes.cpp).
void applyFileFilters(QFileDialog& dialog, const std::vector<FileFilter>& filters);
// The desktop seam (desktop.cpp): forget recorded opens and take a busy pointer away.
void resetDesktopSeam();
void endBusyCursor();

}  // namespace tk::detail
