/*
 * Runs the help window as a modal dialog: a topic tree beside a heading, a text pane and a status
 * bar. openHelpWindow creates the controls and hands each message to callback, which passes it on
 * to set-up, layout, selection, splitter dragging or command. A tree selection ends in
 * selectionChanged, which records the item in helpState and refills the other panes. Menus and
 * shortcut keys meet in command by their ids. The file-level window handle must be set before
 * showModal, because every helper reached from callback works through it.
 */
#include "help/help_window.h"

#include "help/find.h"
#include "help/help_print.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

HelpState helpState;

namespace {

// 0 means no help window. openHelpWindow sets it, and both WM_DESTROY and the return from
// showModal clear it.
tk::Window window = 0;
// Has to be stored before the dialog runs: initialize reads the file from this path on
// WM_INITDIALOG.
std::string helpFilePath;
tk::Menu treeMenu = 0;
tk::Menu textMenu = 0;

// The splitter drag and the sizes it starts from.
bool dragging = false;
// Rectangles as they were at the press. Each move is worked out from these and not from the
// previous move, so clamping and repeated steps cannot add up to a drift.
int treeX0 = 0, treeY0 = 0, treeW0 = 0, treeH0 = 0;
int paneX0 = 0, paneY0 = 0, paneW0 = 0, paneH0 = 0;
int splitterX0 = 0;
// Refreshed by initialize and by each WM_SIZE; pointer uses the width to keep the splitter inside
// the window.
int clientW = 0, clientH = 0;

constexpr std::uint32_t kHeadingBack = 0xD3D3D3;  // RGB(211, 211, 211)
constexpr std::uint32_t kPaper = 0xFFFACD;        // RGB(255, 250, 205)

// A title as the tree gives it back: at most 255 characters.
std::string itemText(tk::TreeItem item) {
    std::string t = tk::treeText(window, kHelpTree, item);
    if (t.size() > 255) t.resize(255);
    return t;
}

// The item data is the 1-based topic index that buildTopicTree stored with the item.
int topicOf(tk::TreeItem item) {
    return static_cast<int>(tk::treeData(window, kHelpTree, item));
}

// Item 0 is ignored, so callers can pass selectedItem or markedItem while nothing is selected.
void setBold(tk::TreeItem item, bool bold) {
    if (item != 0) tk::treeSetBold(window, kHelpTree, item, bold);
}

// An index outside 1..size is still recorded as the current topic, but the pane is emptied and the
// array is not read.
void showTopicText(int topic) {
    helpState.currentTopic = topic;
    const bool known = topic >= 1 && topic <= helpState.topics.size();
    tk::setText(window, kHelpText, known ? helpState.topics(topic).text : std::string());
}

void setStatusParts(int width) {
    // The first part's right edge, -1 letting the second run to the end of the bar. For a width of
    // 640: 0.65 * 640 = 416, less 1 gives 415.
    const int first = static_cast<int>(std::lround(0.65 * width)) - 1;
    tk::statusSetParts(window, kHelpStatus, {first, -1});
}

void selectionChanged() {
    // The old item is known only through markedItem, so its bold must be removed before that field
    // is overwritten below.
    setBold(helpState.markedItem, false);
    helpState.selectedItem = tk::treeSelected(window, kHelpTree);
    helpState.markedItem = helpState.selectedItem;
    // With nothing selected, the heading, text and status bar keep what they showed last.
    if (helpState.selectedItem == 0) return;
    setBold(helpState.selectedItem, false);
    showTopicText(topicOf(helpState.selectedItem));
    const std::string title = itemText(helpState.selectedItem);
    tk::setText(window, kHelpHeading, "     " + title);
    const tk::TreeItem parent = tk::treeParent(window, kHelpTree, helpState.selectedItem);
    // An item under a chapter reads "Chapter : Topic"; a top-level item has no parent and shows
    // its title alone.
    tk::statusSetText(window, kHelpStatus, 2, parent != 0 ? itemText(parent) + " : " + title : title);
}

void clearTextSelection() {
    int start = 0, end = 0;
    tk::textSelection(window, kHelpText, start, end);
    // Start given as both ends leaves an empty selection where the old one began.
    tk::setTextSelection(window, kHelpText, start, start);
}

void textFocusGained() {
    helpState.textHasFocus = true;
    clearTextSelection();
    // While the text pane has the focus, the bold item in the tree marks the topic being read;
    // textFocusLost takes the bold away again.
    setBold(helpState.selectedItem, true);
}

void textFocusLost() {
    helpState.textHasFocus = false;
    setBold(helpState.selectedItem, false);
    if (helpState.selectedItem != 0) tk::treeSelect(window, kHelpTree, helpState.selectedItem);
}

// Toggles the focus between tree and text. Going to the tree, the flag is cleared here; going to
// the text, it is left to textFocusGained, which sets it when the pane reports the focus.
void switchPane() {
    if (helpState.textHasFocus) {
        clearTextSelection();
        if (helpState.markedItem != 0) tk::treeSelect(window, kHelpTree, helpState.markedItem);
        setBold(helpState.markedItem, false);
        tk::setFocus(window, kHelpTree);
        helpState.textHasFocus = false;
    } else {
        tk::setFocus(window, kHelpText);
    }
}

// Menus send their commands to the help window, after the menu has closed.
void showMenu(tk::Menu menu, int x, int y) {
    const int command = tk::trackPopupMenu(window, menu, x, y);
    // 0 stands for a menu closed without a choice, and nothing is sent then.
    if (command != 0) tk::postCommand(window, command);
}

void menuForFocusedPane() {
    int x = 0, y = 0, w = 0, h = 0, wx = 0, wy = 0;
    tk::controlRect(window, helpState.textHasFocus ? kHelpText : kHelpTree, x, y, w, h);
    tk::windowPosition(window, wx, wy);
    // The control's position is relative to the window, so the window's own position is added to
    // get screen coordinates. With the window at (100, 80) and the tree at (10, 5) the menu opens
    // at (150, 135).
    showMenu(helpState.textHasFocus ? textMenu : treeMenu, x + wx + 40, y + wy + 50);
}

void treeContextMenu(int screenX, int screenY) {
    // The cast keeps the low 16 bits with their sign, as screen positions left of or above the
    // main monitor are negative: 65526 becomes -10.
    int x = static_cast<std::int16_t>(screenX), y = static_cast<std::int16_t>(screenY);
    // Saved because screenToClient overwrites x and y, while the menu needs the screen position.
    const int menuX = x, menuY = y;
    tk::screenToClient(window, kHelpTree, x, y);
    const tk::TreeItem item = tk::treeHitTest(window, kHelpTree, x, y);
    // A right click beside the items opens no menu and leaves the selection alone.
    if (item == 0) return;
    // The clicked item becomes the selected and current topic first, so that a command from the
    // menu, such as printing, works on it and not on the topic shown before.
    tk::treeSelect(window, kHelpTree, item);
    helpState.currentTopic = topicOf(item);
    showMenu(treeMenu, menuX, menuY);
}

void expandAll(bool expanded) {
    for (int i = 1; i <= helpState.topicItems.size(); ++i)
        tk::treeExpand(window, kHelpTree, helpState.topicItems(i), expanded);
}

void buildMenus() {
    treeMenu = tk::createPopupMenu();
    textMenu = tk::createPopupMenu();
    for (tk::Menu m : {treeMenu, textMenu}) {
        tk::appendMenuItem(m, "Find text\tCTRL+F", kHelpFindText);
        tk::appendMenuItem(m, "Next\tF3", kHelpFindNext);
        tk::appendMenuItem(m, "Prev\tSHFT+F3", kHelpFindPrev);
        tk::appendMenuItem(m, "Find cancel\tEscape", kHelpFindCancel);
        tk::appendMenuSeparator(m);
    }
    tk::appendMenuItem(treeMenu, "Expand topics", kHelpExpandAll);
    tk::appendMenuItem(treeMenu, "Collapse topics", kHelpCollapseAll);
    tk::appendMenuSeparator(treeMenu);
    tk::appendMenuItem(treeMenu, "Print text\tCTRL+P", kHelpPrint);
    tk::appendMenuItem(textMenu, "Print item\tCTRL+P", kHelpPrint);
    // The text after the TAB in a menu item is only a label; these entries make the keys work.
    // Function key codes are consecutive, so VK_F1 + 1 is F2 and VK_F1 + 9 is F10.
    tk::setAccelerators(window, {{'F', kHelpFindText, tk::FCONTROL},
                                 {tk::VK_F1 + 1, kHelpSwitchPane, 0},
                                 {tk::VK_F3, kHelpFindNext, 0},
                                 {tk::VK_F3, kHelpFindPrev, tk::FSHIFT},
                                 {'P', kHelpPrint, tk::FCONTROL},
                                 {tk::VK_F1 + 9, kHelpShowMenu, 0},
                                 {tk::VK_ESCAPE, kHelpFindCancel, 0}});
}

// On failure the dialog has already been told to end when false is returned, which is why callback
// can ignore the result.
bool initialize() {
    tk::setWindowIcon(window, "pursely");
    HelpFileNotes notes;
    if (!readHelpFile(helpFilePath, helpState.topics, helpState.topicCount, nullptr, &notes)) {
        // A file that was refused says why; one that was read and holds nothing is "No help content".
        if (!notes.refused.empty())
            tk::messageBox(0, tk::pathText(notes.refused), kHelpFileCaption, tk::MB_OK | tk::MB_ICONEXCLAMATION);
        else
            tk::messageBox(0, "No help content", kHelpFileCaption, tk::MB_OK | tk::MB_ICONINFORMATION);
        tk::endDialog(window);
        return false;
    }
    if (notes.cutToLimit)
        tk::messageBox(0,
                       "The help file " + tk::pathText(helpFilePath) + " announces " + std::to_string(notes.stated) +
                           " topics, more than a help file holds; only the first " + std::to_string(kMaxHelpTopics) +
                           " are shown.",
                       kHelpFileCaption, tk::MB_OK | tk::MB_ICONINFORMATION);
    // Fonts first: an item's bold mark is made from the tree's font at the time.
    tk::setControlFont(window, kHelpHeading, {"MS Sans Serif", 12});
    tk::setControlFont(window, kHelpText, {"MS Sans Serif", 10});
    tk::setControlFont(window, kHelpTree, {"MS Sans Serif", 10});
    // Keeps the selected item visible while the focus is in the text pane.
    tk::treeSetStyle(window, kHelpTree, tk::TVS_SHOWSELALWAYS);
    tk::setColors(window, kHelpHeading, 0x000000, kHeadingBack);
    tk::setColors(window, kHelpBand, kPaper, kPaper);
    tk::setColors(window, kHelpText, 0x000000, kPaper);
    tk::setTextPane(window, kHelpText, 12, 12);
    // helpState outlives the window, so item handles and flags from an earlier opening have to be
    // reset before the new tree is built.
    helpState.selectedItem = helpState.markedItem = 0;
    helpState.textHasFocus = false;
    dragging = false;
    // Must come before expandAll, which walks the topicItems array filled here.
    buildTopicTree(window, kHelpTree);
    expandAll(true);
    findWindowOpened();
    // The status bar's parts first: the selection below writes the topic's path into the second.
    tk::clientSize(window, clientW, clientH);
    setStatusParts(clientW);
    tk::statusSetText(window, kHelpStatus, 1, kHelpHint);
    const std::vector<tk::TreeItem> top = tk::treeChildren(window, kHelpTree, 0);
    // Without a top-level item the heading and text stay empty.
    if (!top.empty()) {
        tk::treeSelect(window, kHelpTree, top.front());
        showTopicText(topicOf(top.front()));
        tk::setText(window, kHelpHeading, "     " + itemText(top.front()));
    }
    buildMenus();
    tk::takeOverContextMenu(window, kHelpText);
    tk::reportFocus(window, kHelpText);
    tk::reportPointer(window);
    tk::setFocus(window, kHelpTree);
    return true;
}

// Changes sizes only; positions stay. The right-hand widths follow from the splitter's x: at x =
// 245 in a client width of 640 the text pane gets 640 - 245 - 20 = 375.
void layout(int w, int h) {
    clientW = w;
    clientH = h;
    int s = 0, sy = 0, sw = 0, sh = 0;
    tk::controlRect(window, kHelpSplitter, s, sy, sw, sh);
    auto resize = [](int id, int width, int height) {
        int x = 0, y = 0, cw = 0, ch = 0;
        tk::controlRect(window, id, x, y, cw, ch);
        tk::moveControl(window, id, x, y, width, height);
    };
    int tx = 0, ty = 0, tw = 0, th = 0;
    tk::controlRect(window, kHelpTree, tx, ty, tw, th);
    resize(kHelpHeading, w - s - 37, 23);
    resize(kHelpBand, w - s - 37, 17);
    resize(kHelpText, w - s - 20, h - 65);
    // The tree keeps its current width, so a resize of the window does not undo a splitter drag.
    resize(kHelpTree, tw, h - 40);
    resize(kHelpSplitter, 5, h - 40);
    setStatusParts(w);
}

// The splitter follows the pointer from a press on it until a release anywhere.
int pointer(const tk::Message& m) {
    const bool overSplitter = m.id == kHelpSplitter;
    if (m.code == static_cast<int>(tk::WM_LBUTTONDOWN) && overSplitter) {
        dragging = true;
        tk::controlRect(window, kHelpTree, treeX0, treeY0, treeW0, treeH0);
        tk::controlRect(window, kHelpText, paneX0, paneY0, paneW0, paneH0);
        int y = 0, w = 0, h = 0;
        tk::controlRect(window, kHelpSplitter, splitterX0, y, w, h);
    } else if (m.code == static_cast<int>(tk::WM_MOUSEMOVE) && dragging && m.x != splitterX0) {
        // Kept in the client area: the tree shrinks to nothing at most, and so does the text pane.
        const int d =
            std::clamp(m.x - splitterX0, -treeW0, std::max(-treeW0, std::min(paneW0, clientW - 5 - splitterX0)));
        // With a tree of 235, a pane of 370, the splitter at 245 and a client width of 640, d runs
        // from -235 to min(370, 390) = 370. A pointer at x = 5 asks for -240 and gets -235. The
        // inner std::max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        tk::moveControl(window, kHelpTree, treeX0, treeY0, treeW0 + d, treeH0);
        tk::moveControl(window, kHelpHeading, paneX0 + d, treeY0, paneW0 - d - 17, 23);
        tk::moveControl(window, kHelpBand, paneX0 + d, treeY0 + 23, paneW0 - d - 17, 12);
        // 35 is the height of the heading and band above, 23 + 12; the pane takes what remains of
        // the tree's height.
        tk::moveControl(window, kHelpText, paneX0 + d, treeY0 + 35, paneW0 - d, treeH0 - 35);
        int y = 0, w = 0, h = 0, x = 0;
        // Only w and h are used from this call; the new x comes from the start of the drag.
        tk::controlRect(window, kHelpSplitter, x, y, w, h);
        tk::moveControl(window, kHelpSplitter, splitterX0 + d, treeY0, w, h);
    } else if (m.code == static_cast<int>(tk::WM_LBUTTONUP)) {
        dragging = false;
    }
    if (overSplitter) {
        // Returning 1 tells the dialog that the pointer shape is settled; 0 leaves the usual shape
        // in place.
        tk::pointerForThisMove("SIZEWE");
        return 1;
    }
    return 0;
}

void command(int id) {
    switch (id) {
    case kHelpExpandAll: expandAll(true); break;
    case kHelpCollapseAll: expandAll(false); break;
    case kHelpShowMenu: menuForFocusedPane(); break;
    case kHelpSwitchPane: switchPane(); break;
    case kHelpFindText: findText(); break;
    case kHelpFindNext: findNext(); break;
    case kHelpFindPrev: findPrev(); break;
    case kHelpPrint: printCurrentTopic(); break;
    case kHelpFindCancel:
        // Escape works in two stages: it cancels a find when there is one to cancel, and only
        // otherwise closes the window.
        if (!findCancel()) tk::endDialog(window);
        break;
    default: break;
    }
}

int callback(tk::Window, const tk::Message& m) {
    switch (m.message) {
    case tk::WM_INITDIALOG: initialize(); return 0;
    case tk::WM_SIZE: layout(m.x, m.y); return 0;
    case tk::WM_NOTIFY:
        if (m.id == kHelpTree && m.code == tk::TVN_SELCHANGED) selectionChanged();
        if (m.id == kHelpTree && m.code == tk::NM_RCLICK) treeContextMenu(m.x, m.y);
        return 0;
    case tk::WM_CONTEXTMENU:
        if (m.id == kHelpText) showMenu(textMenu, static_cast<std::uint16_t>(m.x), static_cast<std::uint16_t>(m.y));
        return 0;
    case tk::WM_SETCURSOR: return pointer(m);
    case tk::WM_COMMAND:
        // Focus notices from the text pane arrive as WM_COMMAND too. They return here, so that the
        // control's id never reaches command.
        if (m.id == kHelpText) {
            if (m.code == tk::EN_SETFOCUS) textFocusGained();
            if (m.code == tk::EN_KILLFOCUS) textFocusLost();
            return 0;
        }
        command(m.id);
        return 0;
    case tk::WM_DESTROY: window = 0; return 0;
    default: return 0;
    }
}

// Anything there but a folder: the reader says why it refuses what is not a plain file.
bool isThereAndNoFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

tk::Window helpWindow() {
    return window;
}

void buildTopicTree(tk::Window w, int treeId) {
    // Clearing first lets the function be called again on a tree that is already filled.
    tk::treeClear(w, treeId);
    const Array1<std::int32_t> parents = topicTreeParents(helpState.topics, helpState.topicCount);
    helpState.topicItems.recreate(parents.size());
    for (int i = 1; i <= parents.size(); ++i) {
        // Parent 0 puts the item at the top level. Any other parent must have a smaller index than
        // i, since its item is looked up in the part of topicItems already filled: parents 0, 1,
        // 1, 0 give two chapters, the first with two topics.
        const tk::TreeItem parent = parents(i) != 0 ? helpState.topicItems(parents(i)) : 0;
        helpState.topicItems(i) = tk::treeAdd(w, treeId, parent, helpState.topics(i).title, i);
    }
}

void openHelpWindow(const std::string& helpFile, std::string_view title, tk::Window owner, int xOffset, int yOffset) {
    // Comes before helpFilePath is changed, so a second call leaves the open window's path as it
    // is. isWindow guards against a handle whose window has gone.
    if (window != 0 && tk::isWindow(window)) {
        tk::bringToFront(window);
        return;
    }
    helpFilePath = helpFile;
    if (!isThereAndNoFolder(helpFile)) {
        tk::messageBox(owner, "No help available", kHelpFileCaption, tk::MB_OK | tk::MB_ICONINFORMATION);
        return;
    }
    int baseX = 0, baseY = 0;
    if (owner != 0) tk::windowPosition(owner, baseX, baseY);
    window = tk::createDialog(0, title.empty() ? std::string_view(kDefaultHelpTitle) : title, baseX + xOffset,
                              baseY + yOffset, 640, 370, tk::WS_SYSMENU | tk::WS_THICKFRAME | tk::WS_MINIMIZEBOX);
    // The rectangles join up: the tree ends at 10 + 235 = 245, where the splitter starts, and that
    // ends at 250, where the right-hand controls start. Heading, band and text stack at 5, 28 and
    // 40 and end at 330, level with the tree. A change to one needs the others changed as well.
    tk::addControl(window, tk::Control::TreeView, kHelpTree, "", 10, 5, 235, 325, tk::WS_TABSTOP);
    tk::addControl(window, tk::Control::Label, kHelpHeading, "", 250, 5, 370, 23);
    tk::addControl(window, tk::Control::Label, kHelpBand, "", 250, 28, 370, 12);
    tk::addControl(window, tk::Control::TextBox, kHelpText, "", 250, 40, 370, 290,
                   tk::WS_TABSTOP | tk::WS_VSCROLL | tk::ES_MULTILINE | tk::ES_READONLY);
    // SS_NOTIFY makes the line take part in mouse handling; a plain static control lets the
    // pointer through, and pointer could not recognise a press on it.
    tk::addControl(window, tk::Control::EtchedLine, kHelpSplitter, "", 245, 5, 5, 325, tk::SS_NOTIFY);
    tk::addControl(window, tk::Control::StatusBar, kHelpStatus, "", 0, 0, 0, 0);
    tk::setAccessibleName(window, kHelpTree, "Topics");
    tk::setAccessibleName(window, kHelpText, "Topic text");
    // Blocks until the dialog ends; initialize runs inside this call.
    tk::showModal(window, callback);
    window = 0;
}
