// The test seam itself, and the toolkit behaviours the windows lean on: scripted boxes and dialogs,
// open hooks inside nested loops, menus, accelerators, takeover, option groups, painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace tk;
namespace tt = tk::testing;

// Returns 0 for whatever arrives, which leaves the message to the toolkit. It suits a window whose
// whole script sits in an open hook, such as the outer dialog of the nested loop test.
int ignore(Window, const Message&) {
    return 0;
}

// Answers come off the queue first in, first out: IDYES goes to the first box and IDNO to the
// second. They must be queued before the call, because messageBox returns its scripted answer at
// once instead of waiting for a user.
TEST(Seam, MessageBoxesTakeQueuedAnswersInOrderAndAreRecorded) {
    tt::queueMessageBoxAnswer(IDYES);
    tt::queueMessageBoxAnswer(IDNO);
    EXPECT_EQ(messageBox(0, "Save changes?", "Pursely", MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(messageBox(0, "Really?", "Other", MB_YESNO), IDNO);
    ASSERT_EQ(tt::messageBoxes().size(), 2u);
    EXPECT_EQ(tt::messageBoxes()[0].text, "Save changes?");
    EXPECT_EQ(tt::messageBoxes()[0].caption, "Pursely");
    EXPECT_EQ(tt::messageBoxes()[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(tt::messageBoxes()[1].answer, IDNO);
    EXPECT_TRUE(tt::problems().empty());
}

TEST(Seam, UnscriptedBoxesAndLeftoverAnswersAreProblems) {
    // A box with no queued answer gives IDCANCEL, even under MB_OK, and an unscripted file dialog
    // gives an empty path. The test runs on instead of blocking, and each such call is noted as a
    // problem.
    EXPECT_EQ(messageBox(0, "Surprise", "Caption", MB_OK), IDCANCEL);
    EXPECT_EQ(openFileDialog(0, "Open", "/tmp", {}, "bgt", 0), "");
    tt::queueMessageBoxAnswer(IDOK);
    tt::queueFileDialogAnswer("/tmp/x.bgt");
    tt::onWindowOpen("Never opened", [](Window) {});
    // Five problems are expected: the two unscripted calls in the order they happened, then the
    // three leftovers, which are the box answer, the file answer and the hook that did not run.
    // Taking them also empties the problem list and the record of message boxes, as the last two
    // checks show.
    auto p = tt::takeProblems();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_NE(p[0].find("Surprise"), std::string::npos);
    EXPECT_NE(p[1].find("Open"), std::string::npos);
    EXPECT_NE(p[2].find("left unused"), std::string::npos);
    EXPECT_NE(p[3].find("/tmp/x.bgt"), std::string::npos);
    EXPECT_NE(p[4].find("Never opened"), std::string::npos);
    EXPECT_TRUE(tt::problems().empty());
    EXPECT_TRUE(tt::messageBoxes().empty());
}

TEST(Seam, EveryResetReportsThePendingProblemsOnce) {
    std::vector<std::string> reported;
    // The problems below are made on purpose, so they are collected here instead of going to the
    // reporter that was set before. That one is kept so it can be put back.
    auto previous = tt::setProblemReporter([&](const std::string& p) { reported.push_back(p); });
    messageBox(0, "First row", "Caption", MB_OK);
    tt::reset();
    tt::queueMessageBoxAnswer(IDOK);  // a second row leaves its answer unused
    tt::reset();
    tt::reset();  // nothing pending: nothing reported again
    // Put back before the ASSERT, which leaves the test when it fails. The collecting lambda
    // refers to the local vector and must not stay installed once that vector is gone. The three
    // resets reported 1 + 1 + 0 problems, hence the size of 2.
    tt::setProblemReporter(previous);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[0].find("First row"), std::string::npos);
    EXPECT_NE(reported[1].find("left unused"), std::string::npos);
}

TEST(Seam, FileDialogsRecordWhatTheyWereAsked) {
    tt::queueFileDialogAnswer("/data/new.bgt");
    // An empty answer scripts a cancelled dialog: the open call below takes it and returns an
    // empty path. Both calls share one queue, so the save dialog, called first, gets the path.
    tt::queueFileDialogAnswer("");
    std::vector<FileFilter> filters = {{"Pursely (*.bgt)", "*.bgt"}, {"All files (*.*)", "*.*"}};
    EXPECT_EQ(saveFileDialog(0, "Save As", "/data", filters, "bgt", OFN_OVERWRITEPROMPT), "/data/new.bgt");
    EXPECT_EQ(openFileDialog(0, "Open", "/data", filters, "bgt", OFN_FILEMUSTEXIST), "");
    ASSERT_EQ(tt::fileDialogs().size(), 2u);
    const auto& save = tt::fileDialogs()[0];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.title, "Save As");
    EXPECT_EQ(save.initialFolder, "/data");
    EXPECT_EQ(save.defaultExtension, "bgt");
    ASSERT_EQ(save.filters.size(), 2u);
    EXPECT_EQ(save.filters[0].name, "Pursely (*.bgt)");
    EXPECT_EQ(save.flags, OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(tt::fileDialogs()[1].save);
}

TEST(Seam, HooksRunInsideNestedModalLoopsInOrder) {
    std::vector<std::string> log;
    Window outer = createDialog(0, "Outer", kDefaultPosition, kDefaultPosition, 200, 100);
    // The hook runs inside showModal(outer), so it has to be registered before that call. Each
    // inner showModal then runs a loop of its own within the outer one and comes back before the
    // next pass starts.
    tt::onWindowOpen("Outer", [&](Window w) {
        log.push_back("outer open");
        for (int k = 0; k < 2; ++k) {
            Window inner = createDialog(w, "Inner", kDefaultPosition, kDefaultPosition, 100, 50);
            int r = showModal(inner, [&](Window h, const Message& m) {
                // Posted, not sent, so it waits for the inner loop to fetch it. The expected log
                // has it ahead of the hook's own line, which means the hook runs after messages
                // posted during WM_INITDIALOG have been delivered.
                if (m.message == WM_INITDIALOG) postMessage(h, WM_USER + 500);
                if (m.message == WM_USER + 500) log.push_back("inner posted");
                return 0;
            });
            log.push_back("inner returned " + std::to_string(r));
        }
        // The second argument of endDialog becomes the result of the matching showModal: 5 here
        // for the outer window, 1 and 2 for the two inner ones.
        endDialog(w, 5);
    });
    // Two hooks for one caption are used up in the order they were registered, one for each window
    // opened. The first inner dialog therefore ends with 1 and the second with 2.
    tt::onWindowOpen("Inner", [&](Window w) {
        log.push_back("first inner");
        endDialog(w, 1);
    });
    tt::onWindowOpen("Inner", [&](Window w) {
        log.push_back("second inner");
        endDialog(w, 2);
    });
    EXPECT_EQ(showModal(outer, ignore), 5);
    EXPECT_EQ(log, (std::vector<std::string>{"outer open", "inner posted", "first inner", "inner returned 1",
                                             "inner posted", "second inner", "inner returned 2"}));
}

// Both windows have the same caption, so the lookup has to choose: b, created last, wins until it
// is ended, then a is found again. A caption that no open window has gives 0.
TEST(Seam, FindWindowGivesTheNewestOpenOne) {
    Window a = createDialog(0, "Same", 0, 0, 50, 50);
    Window b = createDialog(0, "Same", 0, 0, 50, 50);
    EXPECT_EQ(tt::findWindow("Same"), b);
    endDialog(b);
    EXPECT_EQ(tt::findWindow("Same"), a);
    EXPECT_EQ(tt::findWindow("None such"), 0);
}

// Gives each test a fresh window with a two-popup menu bar attached but not yet shown. A test that
// wants to receive commands shows the window with its own handler.
class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = createDialog(0, "Menus", kDefaultPosition, kDefaultPosition, 300, 200,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
        Menu bar = createMenuBar();
        Menu file = createPopupMenu();
        appendMenuItem(file, "&Open\tCtrl+O", 201);
        appendMenuSeparator(file);
        appendMenuItem(file, "E&xit", 299);
        Menu help = createPopupMenu();
        appendMenuItem(help, "About", 952);
        appendSubmenu(bar, file, "&File");
        appendSubmenu(bar, help, "Help");
        attachMenu(w, bar);
    }
    Window w = 0;
};

TEST_F(MenuTest, MenusAreRecordedAsBuiltAndTheirCommandsArrive) {
    // The entries come back as a tree, with captions exactly as given, ampersand and tab included.
    // A separator counts as a child with an empty caption and command 0, which is why File has
    // three children.
    auto entries = menuEntries(windowMenu(w));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].caption, "&File");
    ASSERT_EQ(entries[0].children.size(), 3u);
    EXPECT_EQ(entries[0].children[0].caption, "&Open\tCtrl+O");
    EXPECT_EQ(entries[0].children[0].command, 201);
    EXPECT_EQ(entries[0].children[1].caption, "");
    EXPECT_EQ(entries[0].children[1].command, 0);
    EXPECT_EQ(entries[1].children[0].command, 952);
    std::vector<int> commands;
    showModeless(w, [&](Window, const Message& m) {
        if (m.message == WM_COMMAND) commands.push_back(m.id);
        return 0;
    });
    tt::menuCommand(w, 299);
    tt::menuCommand(w, 952);
    EXPECT_EQ(commands, (std::vector<int>{299, 952}));
    // No item of this menu has the id 12345, so the call is noted as a problem. Taking the problem
    // here both checks it and removes it, so a later reset has nothing left to report.
    tt::menuCommand(w, 12345);
    EXPECT_EQ(tt::takeProblems().size(), 1u);
}

TEST_F(MenuTest, TheMenuBarLiesOutsideTheClientArea) {
    int cw = 0, ch = 0, ow = 0, oh = 0;
    clientSize(w, cw, ch);
    outerSize(w, ow, oh);
    // The size given to createDialog is that of the client area. The menu bar is added around it,
    // so the client height stays 200 and the outer height grows.
    EXPECT_EQ(cw, 300);
    EXPECT_EQ(ch, 200);
    EXPECT_GE(oh, 200 + 15);  // at least a menu bar's height more
}

TEST(Seam, PopupMenusAreScripted) {
    Menu popup = createPopupMenu();
    appendMenuItem(popup, "Print item", 124);
    appendMenuItem(popup, "Close", 132);
    // trackPopupMenu returns the queued command as if the user had picked that item, here Close.
    // The menu is still recorded with its entries, so a test can check what was offered.
    tt::queuePopupMenuAnswer(132);
    EXPECT_EQ(trackPopupMenu(0, popup, 10, 10), 132);
    ASSERT_EQ(tt::popupMenus().size(), 1u);
    EXPECT_EQ(tt::popupMenus()[0][0].caption, "Print item");
}

TEST(Keys, AcceleratorsOfTheRunningLoopActInItsOwnedModelessWindows) {
    Window main = createDialog(0, "Main", 0, 0, 300, 200);
    addControl(main, Control::PushButton, 102, "Add", 10, 10, 80, 30);
    // Each entry is a key, its command and the modifiers it needs, none when left out. F3 is bound
    // with Shift, so the plain F3 pressed below must not produce 123.
    setAccelerators(main, {{VK_F1, 951}, {VK_RETURN, 299}, {VK_F3, 123, FSHIFT}});
    std::vector<int> mainCommands, searchCommands;
    tt::onWindowOpen("Main", [&](Window h) {
        // The search window is owned by the main one, whose modal loop is running while this hook
        // works. That is why Enter and F1 pressed in the search box arrive as 299 and 951 in the
        // main window.
        Window search = createDialog(h, "Search", 0, 0, 200, 100);
        addControl(search, Control::TextBox, 290, "", 10, 10, 100, 22);
        showModeless(search, [&](Window, const Message& m) {
            if (m.message == WM_COMMAND) searchCommands.push_back(m.id);
            return 0;
        });
        tt::pressKey(search, 290, VK_RETURN);  // the main window's Enter, not the search box's
        tt::pressKey(search, 290, VK_F1);
        tt::pressKey(h, 102, VK_F3);  // without Shift: no accelerator
        endDialog(h);
    });
    showModal(main, [&](Window, const Message& m) {
        if (m.message == WM_COMMAND) mainCommands.push_back(m.id);
        return 0;
    });
    EXPECT_EQ(mainCommands, (std::vector<int>{299, 951}));
    EXPECT_TRUE(searchCommands.empty());
}

TEST(Keys, WithoutARunningLoopAnOwnedWindowUsesItsOwnersAccelerators) {
    Window main = createDialog(0, "Main", 0, 0, 300, 200);
    // Neither window runs a modal loop here, so the table is found through the owner. Enter is in
    // it and goes to the main window as 299. Escape is not, so the search window's own dialog
    // handling turns it into IDCANCEL.
    setAccelerators(main, {{VK_RETURN, 299}});
    std::vector<int> mainCommands, searchCommands;
    showModeless(main, [&](Window, const Message& m) {
        if (m.message == WM_COMMAND) mainCommands.push_back(m.id);
        return 0;
    });
    Window search = createDialog(main, "Search", 0, 0, 200, 100);
    addControl(search, Control::TextBox, 290, "", 10, 10, 100, 22);
    showModeless(search, [&](Window, const Message& m) {
        if (m.message == WM_COMMAND) searchCommands.push_back(m.id);
        return 0;
    });
    tt::pressKey(search, 290, VK_RETURN);
    tt::pressKey(search, 290, VK_ESCAPE);
    EXPECT_EQ(mainCommands, (std::vector<int>{299}));
    EXPECT_EQ(searchCommands, (std::vector<int>{IDCANCEL}));
}

TEST(Keys, ATakenOverControlSeesKeysAndMouseFirst) {
    Window w = createDialog(0, "Takeover", 0, 0, 300, 200);
    addControl(w, Control::TextBox, 10, "", 10, 10, 100, 22);
    // From here on the window's handler sees this control's key and mouse messages before the
    // control does. A nonzero return takes the message, while 0 lets the control act on it.
    takeOverControl(w, 10);
    std::vector<std::string> log;
    bool eatDigits = true;
    showModeless(w, [&](Window, const Message& m) -> int {
        // WM_COMMAND is let through whatever its id, because it carries the id of the command.
        // Enter arrives as IDOK, not as 10, and would otherwise be dropped before the line that
        // logs it.
        if (m.id != 10 && m.message != WM_COMMAND) return 0;
        // A key down carries the virtual key code, so typing a logs 65, the code of the A key,
        // while WM_CHAR carries the character itself. For digits the two agree: 1 is 49 in both.
        if (m.message == WM_KEYDOWN) log.push_back("down " + std::to_string(m.key));
        if (m.message == WM_CHAR) log.push_back(std::string("char ") + static_cast<char>(m.key));
        if (m.message == WM_LBUTTONDOWN) log.push_back("mouse");
        if (m.message == WM_COMMAND && m.id == IDOK) log.push_back("ok");
        if (m.message == WM_KEYDOWN && m.key >= '0' && m.key <= '9') return eatDigits ? 1 : 0;
        // The character needs its own refusal: the expected log has "char 1" even though "down 49"
        // was already taken, so taking the key down does not hold the character back.
        if (m.message == WM_CHAR && m.key >= '0' && m.key <= '9') return eatDigits ? 1 : 0;
        return 0;
    });
    tt::typeText(w, 10, "a1");
    EXPECT_EQ(text(w, 10), "a");  // the digit was taken
    eatDigits = false;
    tt::typeText(w, 10, "2");
    EXPECT_EQ(text(w, 10), "a2");
    tt::pressKey(w, 10, VK_RETURN);  // the dialog takes Enter first
    tt::click(w, 10);
    EXPECT_EQ(log,
              (std::vector<std::string>{"down 65", "char a", "down 49", "char 1", "down 50", "char 2", "ok", "mouse"}));
}

TEST(Controls, OptionButtonsFormGroupsFromWsGroup) {
    Window w = createDialog(0, "Options", 0, 0, 300, 200);
    // WS_GROUP starts a group, and the options added after it belong to it until the next one with
    // that style. The groups are 1001 to 1003 and 2001 to 2002, so the order of these calls
    // matters.
    addControl(w, Control::OptionButton, 1001, "Expense", 10, 10, 80, 20, WS_GROUP);
    addControl(w, Control::OptionButton, 1002, "Income", 10, 30, 80, 20);
    addControl(w, Control::OptionButton, 1003, "To fund", 10, 50, 80, 20);
    addControl(w, Control::OptionButton, 2001, "Cash", 150, 10, 80, 20, WS_GROUP);
    addControl(w, Control::OptionButton, 2002, "Check", 150, 30, 80, 20);
    std::vector<int> clicks;
    showModeless(w, [&](Window, const Message& m) {
        if (m.message == WM_COMMAND && m.code == BN_CLICKED) clicks.push_back(m.id);
        return 0;
    });
    setChecked(w, 1001, true);
    setChecked(w, 2002, true);
    tt::click(w, 1003);
    EXPECT_FALSE(isChecked(w, 1001));
    EXPECT_TRUE(isChecked(w, 1003));
    EXPECT_TRUE(isChecked(w, 2002));  // the other group is untouched
    tt::click(w, 1003);               // clicking a checked option keeps it checked
    EXPECT_TRUE(isChecked(w, 1003));
    // Checking from the program clears the rest of the group just as a click does, so 1003 loses
    // its mark.
    setChecked(w, 1002, true);
    EXPECT_FALSE(isChecked(w, 1003));
    EXPECT_EQ(clicks, (std::vector<int>{1003, 1003}));  // setChecked reports nothing
}

TEST(Controls, CombosSortAndFindItemsAndControlsReportTheirClicks) {
    Window w = createDialog(0, "Controls", 0, 0, 300, 200);
    addControl(w, Control::ComboBox, 30, "", 10, 10, 120, 150, CBS_SORT);
    // SS_NOTIFY is what makes a label report clicks. Label 41 lacks it, so clicking it adds
    // nothing to the expected list.
    addControl(w, Control::Label, 40, "<", 10, 50, 20, 20, SS_NOTIFY);
    addControl(w, Control::Label, 41, "plain", 40, 50, 60, 20);
    addControl(w, Control::CheckBox, 50, "Flag", 10, 80, 80, 20);
    std::vector<std::pair<int, int>> got;
    showModeless(w, [&](Window, const Message& m) {
        if (m.message == WM_COMMAND) got.push_back({m.id, m.code});
        return 0;
    });
    // Positions count from 1 and the list is sorted without regard to case. Pear lands at 1, apple
    // goes in front of it at 1, and Banana falls between them at 2. By character codes, the
    // lower-case apple would come last.
    EXPECT_EQ(comboAdd(w, 30, "Pear"), 1);
    EXPECT_EQ(comboAdd(w, 30, "apple"), 1);
    EXPECT_EQ(comboAdd(w, 30, "Banana"), 2);
    EXPECT_EQ(comboSelected(w, 30), 0);  // filling a drop-down list chooses nothing
    // An insert at a given position ignores the sort order: Cherry becomes item 1, ahead of apple.
    comboInsert(w, 30, 1, "Cherry");
    EXPECT_EQ(comboSelected(w, 30), 0);
    EXPECT_EQ(comboItem(w, 30, 1), "Cherry");
    comboClear(w, 30);
    comboAdd(w, 30, "Pear");
    comboAdd(w, 30, "apple");
    comboAdd(w, 30, "Banana");
    EXPECT_EQ(comboItem(w, 30, 3), "Pear");
    // The search ignores case but compares the whole text, so "BANANA" finds item 2 while the
    // prefix "Ban" gives 0, the value for no item.
    EXPECT_EQ(comboFind(w, 30, "BANANA"), 2);
    EXPECT_EQ(comboFind(w, 30, "Ban"), 0);
    comboSelect(w, 30, 3);
    EXPECT_EQ(comboSelected(w, 30), 3);
    EXPECT_TRUE(got.empty());  // a selection set by the program reports nothing
    // Acts as the user's choice, unlike comboSelect, so the window hears CBN_SELENDOK and then
    // CBN_SELCHANGE.
    tt::chooseComboItem(w, 30, 2);
    EXPECT_EQ(comboSelected(w, 30), 2);
    EXPECT_EQ(text(w, 30), "Banana");
    tt::click(w, 40);
    tt::click(w, 41);
    tt::click(w, 50);
    EXPECT_TRUE(isChecked(w, 50));
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                       {30, CBN_SELENDOK}, {30, CBN_SELCHANGE}, {40, STN_CLICKED}, {50, BN_CLICKED}}));
    comboSelect(w, 30, 0);
    EXPECT_EQ(comboSelected(w, 30), 0);
    enableControl(w, 50, false);
    tt::click(w, 50);
    EXPECT_TRUE(isChecked(w, 50));  // a disabled control takes no click
}

TEST(Controls, StatusBarPartsAndTexts) {
    Window w = createDialog(0, "Status", 0, 0, 400, 300);
    // The zero position and size are not used as given: the bar takes the full client width and
    // places itself at the bottom edge.
    addControl(w, Control::StatusBar, 120, "", 0, 0, 0, 0);
    int x, y, cw, ch;
    controlRect(w, 120, x, y, cw, ch);
    EXPECT_EQ(cw, 400);
    EXPECT_EQ(y + ch, 300);  // inside the client area, at its bottom
    statusSetText(w, 120, 1, "/home/a.bgt");
    EXPECT_EQ(statusText(w, 120, 1), "/home/a.bgt");
    // The numbers are the right edges of the parts, and -1 runs the last one to the end of the
    // bar. Splitting the bar keeps the text of part 1, and asking for a part that does not exist
    // gives an empty text.
    statusSetParts(w, 120, {259, -1});
    statusSetText(w, 120, 2, "Topic");
    EXPECT_EQ(statusText(w, 120, 1), "/home/a.bgt");
    EXPECT_EQ(statusText(w, 120, 2), "Topic");
    EXPECT_EQ(statusText(w, 120, 3), "");
}

TEST(Controls, TreeItemsNestAndReportSelection) {
    Window w = createDialog(0, "Tree", 0, 0, 300, 300);
    addControl(w, Control::TreeView, 60, "", 10, 10, 200, 250);
    std::vector<long long> selections;
    showModeless(w, [&](Window, const Message& m) {
        // The notification carries the newly selected item in param, or 0 when the selection is
        // cleared. Unlike a combo box, the tree also reports selections made by the program.
        if (m.message == WM_NOTIFY && m.id == 60 && m.code == TVN_SELCHANGED) selections.push_back(m.param);
        return 0;
    });
    TreeItem intro = treeAdd(w, 60, 0, "Introduction", 1);
    TreeItem start = treeAdd(w, 60, intro, "Starting", 2);
    TreeItem files = treeAdd(w, 60, intro, "Files", 3);
    TreeItem menus = treeAdd(w, 60, 0, "Menus", 4);
    EXPECT_EQ(treeChildren(w, 60, 0), (std::vector<TreeItem>{intro, menus}));
    EXPECT_EQ(treeChildren(w, 60, intro), (std::vector<TreeItem>{start, files}));
    EXPECT_EQ(treeParent(w, 60, files), intro);
    EXPECT_EQ(treeText(w, 60, files), "Files");
    EXPECT_EQ(treeData(w, 60, files), 3);
    // Parent 0 means the top level, but any other parent has to exist. A failed add returns 0, so
    // the result should be checked before it serves as a parent, or its children would land at the
    // top level.
    EXPECT_EQ(treeAdd(w, 60, 999, "orphan"), 0);  // no such parent
    treeExpand(w, 60, intro, true);
    treeSelect(w, 60, files);
    EXPECT_EQ(treeSelected(w, 60), files);
    treeSetBold(w, 60, files, true);
    EXPECT_TRUE(treeIsBold(w, 60, files));
    EXPECT_FALSE(treeIsBold(w, 60, start));
    treeSelect(w, 60, 0);
    EXPECT_EQ(treeSelected(w, 60), 0);
    // Just the first and last reports are checked, which leaves open how many notifications arrive
    // in between.
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(selections.front(), files);
    EXPECT_EQ(selections.back(), 0);
    treeClear(w, 60);
    EXPECT_TRUE(treeChildren(w, 60, 0).empty());
    EXPECT_EQ(treeText(w, 60, files), "");
}

TEST(Paint, PaintedPartsAreRecordedAndTheBitmapIsCombinedByAnd) {
    Window w = createDialog(0, "Painting", 0, 0, 160, 160, WS_POPUP | DS_MODALFRAME);
    setBackground(w, 0xFFFFFF);
    FontSpec font;
    font.face = "Courier New";
    font.points = 9;
    showModeless(w, [&](Window h, const Message& m) {
        if (m.message != WM_PAINT) return 0;
        // The green has to be painted before the bitmap, since AND works on the pixels already
        // there. Green AND white stays 0x00FF00, and green AND black gives 0.
        paintFillRect(h, 10, 10, 40, 40, 0x00FF00);
        paintText(h, 60, 10, " 15", font, 0x000000, 0xFFFFFF);
        paintBitmapAnd(h, "pursely", 0, 0, 32, 32, 10, 10);
        return 1;
    });
    int ow = 0, oh = 0;
    outerSize(w, ow, oh);
    // The frame adds 3 px on each side: 160 + 2 * 3 = 166. The style has no caption, so the height
    // grows by the same 6 px as the width.
    EXPECT_EQ(ow, 166);  // the dialog frame lies around the 160 x 160 client area
    EXPECT_EQ(oh, 166);
    tt::PaintRecord rec = tt::paint(w);
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_EQ(rec.texts[0].text, " 15");
    EXPECT_EQ(rec.texts[0].x, 60);
    EXPECT_EQ(rec.texts[0].font.face, "Courier New");
    ASSERT_EQ(rec.bitmaps.size(), 1u);
    EXPECT_TRUE(rec.bitmaps[0].andCombined);
    EXPECT_EQ(rec.bitmaps[0].width, 32);
    ASSERT_EQ(rec.fills.size(), 1u);
    // AND of green with the icon: no red or blue can come out of it anywhere in the square.
    bool changed = false;
    // Every third pixel in both directions is sampled, 11 by 11 points. At least one must differ
    // from plain green, or the bitmap left no trace.
    for (int y = 10; y < 42; y += 3)
        for (int x = 10; x < 42; x += 3) {
            std::uint32_t p = tt::pixelAt(w, x, y);
            EXPECT_EQ(p & 0xFF00FF, 0u) << x << "," << y;
            if (p != 0x00FF00) changed = true;
        }
    EXPECT_TRUE(changed);
    EXPECT_EQ(tt::pixelAt(w, 100, 100), 0xFFFFFFu);
}

TEST(Units, DialogUnitsFollowTheFontsBaseUnits) {
    setDefaultFont("MS Sans Serif", 8);
    Window w = createDialog(0, "About", kDefaultPosition, kDefaultPosition, 200, 100, 0, 0, Units::DialogUnits);
    addControl(w, Control::PushButton, 1, "OK", 4, 8, 40, 16);
    // Changed only after the window and its button exist, so the sizes measured below come from
    // the font that was the default when they were created.
    setDefaultFont("Arial", 10);
    int cw, ch, x, y, bw, bh;
    clientSize(w, cw, ch);
    controlRect(w, 1, x, y, bw, bh);
    // 4 horizontal units are one average character, 8 vertical ones a character height.
    const int charH = lineHeight(w, 0);
    // The button was placed at 4, 8 with size 40 by 16 units. So x is one average character width,
    // y one character height, the width 40 / 4 = 10 times x and the height twice the character
    // height.
    EXPECT_EQ(y, charH);
    EXPECT_EQ(bh, 2 * charH);
    EXPECT_EQ(bw, 10 * x);
    EXPECT_EQ(cw, 50 * x);
    // 100 units may not come to whole pixels. A character height of 13 would give 162.5, and the
    // tolerance of 0.5 accepts rounding either way.
    EXPECT_NEAR(ch, 100.0 * charH / 8, 0.5);
    EXPECT_GT(x, 3);
}

}  // namespace

// Option buttons and check boxes draw their captions after a 13 px indicator and a 4 px gap, the text up
// to the right edge: a caption that fits there looks the same in a narrow control as in a wide
// one. A group frame's top line runs through the middle of its caption, which sits on it near the left.
TEST(Looks, CaptionsFitTheirControlsAndTheGroupCaptionSitsOnTheFrameLine) {
    setDefaultFont("Arial", 10);
    Window w = createDialog(0, "Looks", kDefaultPosition, kDefaultPosition, 450, 200);
    addControl(w, Control::GroupFrame, -1, "Type", 10, 5, 225, 62);
    addControl(w, Control::OptionButton, 11, "From fund", 20, 80, 75, 15);
    addControl(w, Control::OptionButton, 12, "From fund", 220, 80, 200, 15);
    addControl(w, Control::CheckBox, 13, "From fund", 20, 120, 75, 15);
    addControl(w, Control::CheckBox, 14, "From fund", 220, 120, 200, 15);
    showModeless(w, [](Window, const Message&) { return 0; });
    tt::pump();
    // Row 80 holds the option buttons and row 120 the check boxes. Each narrow control at x 20 is
    // compared pixel by pixel with the first 75 columns of its wide twin at x 220.
    for (int y : {80, 120}) {
        EXPECT_EQ(tt::pixelBlock(w, 20, y, 75, 15), tt::pixelBlock(w, 220, y, 75, 15)) << y;
        // The wide one draws nothing past 76 px (the last column may hold the edge of a glyph's
        // smoothing, which the narrow one's edge cuts).
        const std::uint32_t background = tt::pixelAt(w, 419, y + 7);
        // The wide control spans x 220 to 419. Skipping its first 76 columns leaves 296 to 419,
        // which is 124 columns, and each pixel there must equal the background sampled at the
        // right edge.
        const auto rest = tt::pixelBlock(w, 296, y, 124, 15);
        for (std::size_t i = 0; i < rest.size(); ++i) ASSERT_EQ(rest[i], background) << y << " column " << 76 + i % 124;
    }

    const std::uint32_t shadow = 0xA0A0A0;
    // The frame's top is at 5 and its line lies half a text height lower: a line height of 16
    // would put it at 13. Control 11 supplies the font measurements.
    const int lineY = 5 + lineHeight(w, 11) / 2;
    const int captionWidth = textWidth(w, 11, "Type");
    // A single row of pixels starting at the frame's left edge, so an index is a distance from
    // that edge: line[200] is x 210 in the window.
    const std::vector<std::uint32_t> line = tt::pixelBlock(w, 10, lineY, 225, 1);
    EXPECT_EQ(line[1], shadow);    // left of the caption
    EXPECT_EQ(line[200], shadow);  // right of it
    int darkInk = 0, shadowUnderCaption = 0;
    // The caption starts 8 px inside the frame, which is x 18 in the window, where the pixel block
    // below begins. The line must be broken along the whole width of the text.
    for (int x = 8; x < 8 + captionWidth; ++x) {
        if (line[static_cast<std::size_t>(x)] == shadow) ++shadowUnderCaption;
    }
    // Counts the pixels whose low byte is below 0x60. The frame's shadow colour has 0xA0 there and
    // does not count, so the total shows that the caption itself was drawn.
    for (std::uint32_t p : tt::pixelBlock(w, 18, 5, captionWidth, lineHeight(w, 11)))
        if ((p & 0xFF) < 0x60) ++darkInk;
    EXPECT_EQ(shadowUnderCaption, 0);
    EXPECT_GT(darkInk, 10);
    // Nothing of the frame above its line.
    for (std::uint32_t p : tt::pixelBlock(w, 10, 5, 6, lineY - 5)) EXPECT_NE(p, shadow);
    endDialog(w);
    // The default font outlives this window and would carry over into tests that run later, so it
    // is set again here.
    setDefaultFont("MS Sans Serif", 8);
}
