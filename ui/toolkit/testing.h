// The test seam of the toolkit: scripted answers for message boxes and file dialogs, a hook that runs
// when a window opens (to act inside its modal loop), and user actions addressed by window and control.
//
// Scripted mode: once enableScripting() has been called, message boxes and file dialogs never show;
// each takes the next queued answer (first in, first out) and is recorded. A box or dialog with no
// answer queued is recorded as a problem and answers IDCANCEL / "". Every reset() hands the problems
// pending then (with the answers left unused) to the problem reporter, which fails the running test, so a
// table test that resets per row loses none of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/scripting.h"
#include "ui/toolkit/toolkit.h"

namespace tk::testing {

void enableScripting();
// Reports every pending problem (see problems()) to the reporter, then clears the queues, the records, the
// hooks and the problems. Scripting and the reporter stay.
void reset();
// Called once for each problem at reset(); the GUI tests' main fails the running test with it.
// Returns the reporter it replaces.
std::function<void(const std::string&)> setProblemReporter(std::function<void(const std::string&)> report);
// The pending problems, cleared as reset() clears, without reporting them: for a test that expects them.
std::vector<std::string> takeProblems();

void queueMessageBoxAnswer(int answer);        // IDOK, IDYES, IDNO, IDCANCEL
void queueFileDialogAnswer(std::string path);  // "" answers as a cancel
// Popup menus (trackPopupMenu) take these in scripted mode: the command chosen, 0 for none.
void queuePopupMenuAnswer(int command);
// What each scripted popup menu held, and where on the screen it was asked to show.
const std::vector<std::vector<MenuEntry>>& popupMenus();
struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};
const std::vector<ScreenPoint>& popupMenuPoints();

struct MessageBoxRecord {
    std::string text, caption;
    unsigned style = 0;
    int answer = 0;
};
const std::vector<MessageBoxRecord>& messageBoxes();

struct FileDialogRecord {
    bool save = false;
    std::string title, initialFolder, defaultExtension;
    std::vector<FileFilter> filters;
    unsigned flags = 0;
    std::string answer;
};
const std::vector<FileDialogRecord>& fileDialogs();

// The filters a file dialog given these pairs offers, as it lists them, and whether the file name shows
// while filter number `filter` (1-based) is chosen.
std::vector<std::string> fileDialogFilterTexts(const std::vector<FileFilter>& filters);
bool fileDialogFilterMatches(const std::vector<FileFilter>& filters, int filter, std::string_view fileName);

// The real boxes and dialogs, scripting set aside for them (testing_real_boxes.cpp).
// Shows a message box of this style (MB_YESNO ...) as messageBox() does unscripted and, once it shows,
// presses the key (with FSHIFT | FCONTROL | FALT held) on it. Returns the box's answer (IDYES ...) when
// the key's own handling closed it; -1 when it still showed after the key (it is cancelled then).
int messageBoxAnswerToKey(unsigned style, int virtualKey, int modifiers);
// Opens the open-file dialog unscripted at this folder and cancels it once it shows.
void openAndCancelFileDialog(const std::string& folder);
// The file Qt's own settings (its file dialog's history among them) go to for this user, and whether it
// exists now.
std::string qtOwnSettingsFile();
bool qtOwnSettingsFileExists();

// Unscripted boxes and dialogs so far, plus every answer still queued. Empty when all went as scripted.
std::vector<std::string> problems();

// Runs once, when the next window with this title has been shown and has handled the messages it posted
// to itself while it was being initialised; the window's own loop is running then. Several hooks may be
// queued for one title; they run in order, one per opening.
void onWindowOpen(std::string title, std::function<void(Window)> action);

// The newest existing window with this title, 0 when none.
Window findWindow(std::string_view title);
std::vector<Window> openWindows();

// User actions. Each goes through the same path as the real input would and then lets queued messages
// be handled (one pumpStep) before it returns.
void click(Window window, int id);                            // a button, check box, option button or clickable label
void typeText(Window window, int id, std::string_view text);  // character by character, EN_CHANGE each
// The same with UTF-8 text, for characters the code page may not hold (a text box refuses those).
void typeUtf8(Window window, int id, std::string_view utf8);
// Pastes UTF-8 text from the clipboard into a text box at its cursor.
void pasteUtf8(Window window, int id, std::string_view utf8);
void pressKey(Window window, int id, int virtualKey);  // key down (and its character) at the control
// The same with FSHIFT | FCONTROL | FALT held. Id 0 presses it where the focus is (an open popup menu
// first); VK_MENU, VK_SHIFT or VK_CONTROL alone are pressed and let go with nothing between.
void pressKey(Window window, int id, int virtualKey, int modifiers);
void chooseComboItem(Window window, int id, int position);   // as a user choice: CBN_SELENDOK
void listClick(Window window, int id, int row, int column);  // left button in that cell
void listDoubleClick(Window window, int id, int row);
// A double click whose two clicks fall a pixel either side of the border of two neighbouring cells
// (1-based, in one row or one column), well inside the double-click distance: the first click in
// (row, column), the second, which comes as the double click, in (toRow, toColumn).
void listDoubleClickAcross(Window window, int id, int row, int column, int toRow, int toColumn);
void mouseDown(Window window, int x, int y);    // on the window's background, client pixels
void doubleClick(Window window, int x, int y);  // on the window's background, client pixels
// The left button pressed on the background at (x, y), the pointer moved by (dx, dy), the button released.
void mouseDrag(Window window, int x, int y, int dx, int dy);
// What the window's frame offers: a minimize box, a maximize box, a border the user can drag.
struct FrameLook {
    bool minimizeBox = false, maximizeBox = false, sizable = false;
};
FrameLook frameLook(Window window);
void closeBox(Window window);                                       // the close box of the caption
void resizeWindow(Window window, int outerWidth, int outerHeight);  // the user drags the frame
void menuCommand(Window window, int command);                       // choose a menu item by its command
// The popup of the window's menu bar that is open now: its caption and its items as drawn, top to bottom
// (a separator as ""); an empty caption when none is open. Keys pressed with id 0 go to an open popup.
struct OpenMenu {
    std::string caption;
    std::vector<std::string> shown;
};
OpenMenu openMenu(Window window);
// The user makes this window the active one (a click on its caption): every other window is inactive then.
void activate(Window window);
bool isActive(Window window);
void pump();  // handle everything queued
// Destroys every window left open without calling its callback again (the test's captures are gone).
void destroyAllWindows();

// What the window painted the last time (forces a paint first).
using PaintedText = detail::PaintedText;
using PaintedBitmap = detail::PaintedBitmap;
using PaintedRect = detail::PaintedRect;
using PaintRecord = detail::PaintRecord;
PaintRecord paint(Window window);

// A list cell's text as the list draws it now: padding blanks dropped to fit the column; a text that
// still does not fit ends in an ellipsis.
std::string listCellDrawn(Window window, int id, int row, int column);

// Which scroll bars a list shows now, laid out as it is drawn; and its rows' and header's heights.
struct ListLayout {
    bool vertical = false, horizontal = false;
    int rowHeight = 0, headerHeight = 0, clientHeight = 0;  // client: inside the frame
};
ListLayout listLayout(Window window, int id);

// The colour (0xRRGGBB) of a client pixel as the window draws itself now.
std::uint32_t pixelAt(Window window, int x, int y);
// The colours of a client rectangle, row by row, from one drawing (0 outside the client area).
std::vector<std::uint32_t> pixelBlock(Window window, int x, int y, int width, int height);

// The same rectangle as the screen shows it now: what the window last painted, stale parts included.
std::vector<std::uint32_t> screenBlock(Window window, int x, int y, int width, int height);

// The pointer as the user moves it, in the window's client pixels: over whatever control lies there
// (the one that took the press while the button is held, as the window system does).
void pointerPress(Window window, int x, int y);
void pointerMove(Window window, int x, int y);
void pointerRelease(Window window, int x, int y);
// The button let go at a client point with the release going to whatever lies there, not to the control
// that took the press (as when that control's hold on the pointer was lost during the drag).
void pointerReleaseOver(Window window, int x, int y);
// The pointer shape shown at a client point: cursorAt, below.
// A right click at a client point, as the user makes it (context menus and NM_RCLICK follow).
void rightClick(Window window, int x, int y);
// The middle of a tree item as drawn now, in the window's client pixels (-1, -1 when it is not shown).
void treeItemPoint(Window window, int id, TreeItem item, int& x, int& y);
// The face the control's font really uses on this machine.
std::string fontFamilyOf(Window window, int id);

// What assistive technology is told about a control: its name and its role ("push button", "radio button",
// "check box", "text", "combo box", "table", "tree", "status bar", "label", "image", "other N").
struct AccessibleLook {
    std::string name, role;
    bool operator==(const AccessibleLook&) const = default;
};
AccessibleLook accessibleLook(Window window, int id);
// The tooltip a tree item shows when the pointer rests on it.
std::string treeItemToolTip(Window window, int id, TreeItem item);
// The width of a tree's column and the room its viewport gives it, in pixels.
void treeColumnWidth(Window window, int id, int& column, int& viewport);
// The characters a text box shows selected, line breaks as "\n".
std::string selectedTextShown(Window window, int id);
// The name a list cell (1-based row and column) has for assistive technology.
std::string accessibleCellName(Window window, int id, int row, int column);

// The colours of an image button's picture as drawn at a device pixel ratio (1, 2 ...), one per pixel.
std::vector<std::uint32_t> buttonImagePixels(Window window, int id, int scale);
// A control's text and background colours as it draws them now (0xRRGGBB).
struct ControlColours {
    std::uint32_t text = 0, background = 0;
};
ControlColours controlColours(Window window, int id);

// Puts a dark palette (light text on dark windows and buttons) on the application, or back the style's own.
void useDarkPalette(bool dark);
// Puts the style's palette on the application with an inactive window's selection drawn grey (0xC0C0C0,
// as many desktops draw it), or the style's own palette back.
void useGreyInactiveSelection(bool grey);

// Saves what the window shows now as a PNG (for looking at it).
bool grabWindow(Window window, const std::string& pngPath);

// -- Desktop opens and pointers (desktop.cpp, label_looks.cpp) --
// Every address handed to the desktop in scripted mode, in order; nothing was started for them.
using DesktopOpen = detail::DesktopOpenRecord;  // target, mode, busyPointer (the hourglass showed)
const std::vector<DesktopOpen>& desktopOpens();
// The pointer the window shows over a client point: "ARROW", "HAND", "WAIT", "IBEAM", "SIZEWE", "OTHER",
// or the resource name set for the control there.
std::string cursorAt(Window window, int x, int y);

}  // namespace tk::testing
