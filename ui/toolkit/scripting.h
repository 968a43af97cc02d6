// Answers the test seam scripts in place of the user, and what it hears of windows opening.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/toolkit.h"

class QAction;
class QFileDialog;

namespace tk::detail {

// What the test seam (a library of its own, which only tests and benchmarks link) answers in place of
// the user. The program installs none: then nothing is scripted and no hook runs.
struct SeamHooks {
    bool scripting = false;
    bool (*messageBox)(std::string_view text, std::string_view caption, unsigned style, int& answer) = nullptr;
    bool (*fileDialog)(bool save, std::string_view title, std::string_view initialFolder,
                       const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags,
                       std::string& answer) = nullptr;
    bool (*popupMenu)(const std::vector<MenuEntry>& entries, int x, int y, int& answer) = nullptr;
    void (*windowShown)(Window window) = nullptr;
    // The seam's own record of what a window paints (fresh: emptied, as a paint starts).
    struct PaintRecord* (*paintRecord)(Window window, bool fresh) = nullptr;
};
SeamHooks& seamHooks();
// Whether a test seam is linked.
inline bool seamLinked() {
    return seamHooks().windowShown != nullptr;
}

// What a window painted the last time, for the seam.
struct PaintedText {
    int x = 0, y = 0;
    std::string text;
    FontSpec font;
    std::uint32_t textRgb = 0;
    long long backgroundRgb = -1;
};
struct PaintedBitmap {
    std::string resource;
    int sourceX = 0, sourceY = 0, width = 0, height = 0, x = 0, y = 0;
    bool andCombined = false;
};
struct PaintedRect {
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t rgb = 0;
};
struct PaintRecord {
    std::vector<PaintedText> texts;
    std::vector<PaintedBitmap> bitmaps;
    std::vector<PaintedRect> fills;
};

// Through the hooks (seam_hooks.cpp).
bool scripting();
bool scriptedMessageBox(std::string_view text, std::string_view caption, unsigned style, int& answer);
bool scriptedFileDialog(bool save, std::string_view title, std::string_view initialFolder,
                        const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags,
                        std::string& answer);
bool scriptedPopupMenu(const std::vector<MenuEntry>& entries, int x, int y, int& answer);
void windowShown(Window window);  // runs the open hooks queued for its title
// Where the seam records what the window paints; null without a seam (nothing is recorded then).
PaintRecord* paintRecord(Window window, bool fresh = false);
QAction* findMenuAction(Window window, int command);  // the menu item of a command, or null
// Opens the first popup of the window's menu bar, as F10 or Alt alone does; false without a bar.
bool openMenuBar(Window window);
// Sets a file dialog's filters from the pairs (menus_boxes.cpp).
void applyFileFilters(QFileDialog& dialog, const std::vector<FileFilter>& filters);
// The desktop seam (desktop.cpp): forget recorded opens and take a busy pointer away.
void resetDesktopSeam();
void endBusyCursor();
struct DesktopOpenRecord {
    std::string target;
    ShowMode mode = ShowMode::Normal;
    bool busyPointer = false;  // the hourglass was showing when it was handed over
};
const std::vector<DesktopOpenRecord>& recordedDesktopOpens();

}  // namespace tk::detail
