// Windows, messages, loops, controls and keys through the toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace tk;
namespace tt = tk::testing;

// Drives modal and modeless windows with scripted clicks, keys, resizes and close requests, then
// checks what their callbacks were told and how the windows ended up. A modal test registers its
// onWindowOpen hook before showModal, because showModal returns only when the dialog ends and the
// hook is what brings that about. Log keeps messages as text so that a test can ask later whether
// one arrived; other tests count in captured variables instead.
struct Log {
    std::vector<std::string> lines;
    // Message 5 with id 20 and code 3 is stored as 5:20:3. From WM_USER upwards the param follows
    // as a fourth number.
    void add(const Message& m) {
        lines.push_back(std::to_string(m.message) + ":" + std::to_string(m.id) + ":" + std::to_string(m.code) +
                        (m.message >= WM_USER ? ":" + std::to_string(m.param) : ""));
    }
    // Compares only the start of each line, so an entry that also carries a param is still found
    // by its first three numbers.
    bool has(unsigned message, int id, int code) const {
        std::string k = std::to_string(message) + ":" + std::to_string(id) + ":" + std::to_string(code);
        for (auto& l : lines)
            if (l.rfind(k, 0) == 0) return true;
        return false;
    }
};

TEST(Windows, ModalLoopGetsInitSizeThenPostedMessageAfterShowAndHookRunsInsideLoop) {
    Window w = createDialog(0, "Modal one", kDefaultPosition, kDefaultPosition, 300, 200,
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    addControl(w, Control::PushButton, 10, "Go", 10, 10, 80, 24);
    std::vector<unsigned> order;
    bool shownAtPost = false;
    int postedParam = 0;
    tt::onWindowOpen("Modal one", [&](Window h) {
        EXPECT_EQ(h, w);
        // The posted start-up message came first.
        EXPECT_EQ(postedParam, 77);
        tt::click(h, 10);
    });
    // The hook's click on button 10 arrives here as WM_COMMAND, and the 42 given to endDialog
    // becomes showModal's return value.
    int r = showModal(w, [&](Window h, const Message& m) -> int {
        order.push_back(m.message);
        // Posting puts the message in the queue, so the first WM_SIZE is still handled before it.
        // The hook relies on its having been delivered by the time the hook runs.
        if (m.message == WM_INITDIALOG) postMessage(h, WM_USER + 500, 77);
        if (m.message == WM_USER + 500) {
            shownAtPost = true;
            postedParam = static_cast<int>(m.param);
        }
        if (m.message == WM_COMMAND && m.id == 10) endDialog(h, 42);
        return 0;
    });
    EXPECT_EQ(r, 42);
    // An ASSERT, so that a short list stops the test before order[0] and order[1] are read.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], WM_INITDIALOG);
    EXPECT_EQ(order[1], WM_SIZE);
    EXPECT_TRUE(shownAtPost);
    EXPECT_EQ(order.back(), WM_DESTROY);
    EXPECT_FALSE(isWindow(w));
}

TEST(Windows, ModalDisablesOnlyItsOwnerAndEnablesItAgain) {
    Window main = createDialog(0, "Owner", 10, 10, 200, 100);
    // This window belongs to main as well, just as the modal dialog will, yet it must stay usable
    // while main is disabled.
    Window side = createDialog(main, "Side", 10, 10, 100, 100);
    bool mainCommand = false;
    showModeless(main, [&](Window, const Message& m) {
        if (m.message == WM_COMMAND) mainCommand = true;
        return 0;
    });
    showModeless(side, [](Window, const Message&) { return 0; });
    Window modal = createDialog(main, "Inner", kDefaultPosition, kDefaultPosition, 100, 60);
    addControl(modal, Control::PushButton, IDOK, "OK", 10, 10, 60, 24);
    // Controls may be added to a window that is already showing; main and side both are by now.
    addControl(main, Control::PushButton, 5, "B", 10, 10, 60, 24);
    addControl(main, Control::TextBox, 6, "", 10, 40, 60, 22);
    addControl(side, Control::TextBox, 7, "", 10, 10, 60, 22);
    tt::onWindowOpen("Inner", [&](Window h) {
        tt::click(main, 5);  // the owner takes no input now
        tt::typeText(main, 6, "x");
        tt::pressKey(main, 6, VK_RETURN);
        tt::typeText(side, 7, "ok");  // the owner's other window does
        endDialog(h, 1);
    });
    // Blocks until the hook has tried its input and ended the dialog, so the checks below see what
    // happened while the loop ran.
    showModal(modal, [](Window, const Message&) { return 0; });
    EXPECT_FALSE(mainCommand);  // not even Enter's IDOK
    EXPECT_EQ(text(main, 6), "");
    EXPECT_EQ(text(side, 7), "ok");
    // After the loop the owner works again.
    tt::click(main, 5);
    EXPECT_TRUE(mainCommand);
}

TEST(Windows, AResizableWindowReportsItsNewClientSizeAndKeepsTheStatusBarAtTheBottom) {
    Window w = createDialog(0, "Help", 0, 0, 400, 300, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    // The empty rectangle is no mistake for a status bar: the window places it, across the client
    // width and against the bottom edge.
    addControl(w, Control::StatusBar, 120, "", 0, 0, 0, 0);
    Menu bar = createMenuBar();
    Menu file = createPopupMenu();
    appendMenuItem(file, "Close", 132);
    appendSubmenu(bar, file, "File");
    attachMenu(w, bar);
    std::vector<std::pair<int, int>> sizes;
    showModeless(w, [&](Window, const Message& m) {
        if (m.message == WM_SIZE) sizes.push_back({m.x, m.y});
        return 0;
    });
    ASSERT_FALSE(sizes.empty());
    // The size given to createDialog is the client area, so neither the frame nor the menu bar
    // takes anything from 400 by 300.
    EXPECT_EQ(sizes.front(), std::make_pair(400, 300));
    int ow = 0, oh = 0;
    // Resizing works on the outer size. Starting from the present one cancels out frame and menu,
    // which leaves a client area of 400 + 100 by 300 + 50.
    outerSize(w, ow, oh);
    moveWindow(w, 10, 10);
    showWindow(w, true);
    tt::pump();
    // The user drags the frame 100 pixels wider and 50 taller.
    tt::resizeWindow(w, ow + 100, oh + 50);
    int cw = 0, ch = 0;
    clientSize(w, cw, ch);
    EXPECT_EQ(cw, 500);
    EXPECT_EQ(ch, 350);
    EXPECT_EQ(sizes.back(), std::make_pair(500, 350));
    int x, y, sw, sh;
    controlRect(w, 120, x, y, sw, sh);
    EXPECT_EQ(sw, 500);
    EXPECT_EQ(y + sh, 350);
}

TEST(Windows, IsWindowVisibleFollowsShowHideAndEnd) {
    Window w = createDialog(0, "Filters", kDefaultPosition, kDefaultPosition, 200, 100);
    EXPECT_FALSE(isWindowVisible(w));  // created, not shown yet
    showModeless(w, [](Window, const Message&) { return 0; });
    EXPECT_TRUE(isWindowVisible(w));
    showWindow(w, false);
    EXPECT_FALSE(isWindowVisible(w));
    showWindow(w, true);
    EXPECT_TRUE(isWindowVisible(w));
    endDialog(w);
    tt::pump();
    EXPECT_FALSE(isWindowVisible(w));
    // The null handle is a valid question and answers false, as an ended window does.
    EXPECT_FALSE(isWindowVisible(0));
}

TEST(Windows, CloseBoxAsksTheCallbackAndNonzeroRefuses) {
    Window w = createDialog(0, "Closing", 0, 0, 100, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU);
    int asks = 0;
    bool refuse = true;
    showModeless(w, [&](Window, const Message& m) {
        if (m.message == WM_SYSCOMMAND && m.code == SC_CLOSE) {
            ++asks;
            // The callback does not end the window itself. Returning 0 lets the close go ahead,
            // and nonzero stops it.
            return refuse ? 1 : 0;
        }
        return 0;
    });
    tt::closeBox(w);
    tt::pump();
    EXPECT_EQ(asks, 1);
    EXPECT_TRUE(isWindow(w));
    refuse = false;
    // No pump follows, so requestClose has to ask the callback and close the window before it
    // returns.
    requestClose(w);
    EXPECT_EQ(asks, 2);
    EXPECT_FALSE(isWindow(w));
}

TEST(Windows, TheCloseBoxOfAnOwnerWhoseDialogIsOpenDoesNothing) {
    Window main = createDialog(0, "Owner", 10, 10, 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU);
    int asks = 0;
    showModeless(main, [&](Window, const Message& m) {
        if (m.message == WM_SYSCOMMAND && m.code == SC_CLOSE) ++asks;
        return 0;
    });
    Window modal = createDialog(main, "Inner", kDefaultPosition, kDefaultPosition, 100, 60);
    tt::onWindowOpen("Inner", [&](Window h) {
        tt::closeBox(main);
        // Gives a queued close request the chance to arrive, so that a count of 0 means ignored
        // and not merely late.
        tt::pump();
        EXPECT_EQ(asks, 0);
        EXPECT_TRUE(isWindow(main));
        endDialog(h, 1);
    });
    showModal(modal, [](Window, const Message&) { return 0; });
    EXPECT_TRUE(isWindow(main));
    tt::closeBox(main);  // once the dialog is gone the box works again
    tt::pump();
    EXPECT_EQ(asks, 1);
    EXPECT_FALSE(isWindow(main));
}

TEST(Windows, EnterGivesIdOkAndEscapeIdCancelWithoutClosing) {
    Window w = createDialog(0, "Keys", 0, 0, 200, 100);
    addControl(w, Control::TextBox, 20, "", 10, 10, 100, 22);
    addControl(w, Control::PushButton, 30, "Other", 10, 40, 80, 24);
    Log log;
    showModeless(w, [&](Window, const Message& m) {
        log.add(m);
        return 0;
    });
    // The window has no button with the id IDOK or IDCANCEL; the keys produce those commands all
    // the same.
    tt::pressKey(w, 20, VK_RETURN);
    EXPECT_TRUE(log.has(WM_COMMAND, IDOK, BN_CLICKED));
    tt::pressKey(w, 20, VK_ESCAPE);
    EXPECT_TRUE(log.has(WM_COMMAND, IDCANCEL, BN_CLICKED));
    EXPECT_TRUE(isWindow(w));
    // Enter on a focused push button is that button's click.
    tt::pressKey(w, 30, VK_RETURN);
    EXPECT_TRUE(log.has(WM_COMMAND, 30, BN_CLICKED));
}

// A window the window system activates only later still reports a focus given by setFocus at once,
// and only once.
TEST(Windows, SetFocusIsReportedAtOnceEvenInAWindowNotActiveYet) {
    Window a = createDialog(0, "Focus A", 0, 0, 300, 200);
    addControl(a, Control::TextBox, 10, "", 10, 10, 200, 60, ES_MULTILINE);
    addControl(a, Control::TextBox, 11, "", 10, 100, 200, 22);
    Window b = createDialog(0, "Focus B", 400, 0, 300, 200);
    addControl(b, Control::TextBox, 20, "", 10, 10, 200, 22);
    int gained = 0, lost = 0;
    showModeless(a, [&](Window, const Message& m) {
        if (m.message == WM_COMMAND && m.id == 10 && m.code == EN_SETFOCUS) ++gained;
        if (m.message == WM_COMMAND && m.id == 10 && m.code == EN_KILLFOCUS) ++lost;
        return 0;
    });
    reportFocus(a, 10);
    showModeless(b, [](Window, const Message&) { return 0; });
    // With b in front, a is the inactive window that the setFocus below is meant for.
    bringToFront(b);
    tt::pump();
    // Showing the windows may have moved the focus already, so counting starts again here.
    gained = lost = 0;
    setFocus(a, 10);
    // Checked before any pump: the notice has to come from within setFocus. After a is activated
    // the count must still be 1, or the same focus would have been reported twice.
    EXPECT_EQ(gained, 1);
    bringToFront(a);
    tt::pump();
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(focusedControl(a), 10);
    setFocus(a, 11);
    EXPECT_EQ(lost, 1);
    setFocus(a, 10);
    EXPECT_EQ(gained, 2);
    endDialog(a);
    endDialog(b);
}

}  // namespace

namespace {

TEST(WindowPlace, ADefaultPlacedWindowIsCentredWithItsMenuBarCounted) {
    Window w = createDialog(0, "Centred", kDefaultPosition, kDefaultPosition, 300, 200,
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    Menu bar = createMenuBar(), file = createPopupMenu();
    appendMenuItem(file, "New", 901);
    appendSubmenu(bar, file, "File");
    attachMenu(w, bar);
    // Given a position of its own, this window must stay at 40, 30 even though a menu bar is
    // attached after it was placed.
    Window placed = createDialog(0, "Placed", 40, 30, 100, 100);
    attachMenu(placed, createMenuBar());
    int ax = 0, ay = 0, aw = 0, ah = 0, x = 0, y = 0, ow = 0, oh = 0;
    workArea(ax, ay, aw, ah);
    windowPosition(w, x, y);
    outerSize(w, ow, oh);
    ASSERT_GT(oh, 200);  // the bar is part of the window
    // Centring uses the outer size. In a work area 1000 high that starts at 0, an outer height of
    // 260 gives y = (1000 - 260) / 2 = 370.
    EXPECT_EQ(x, ax + (aw - ow) / 2);
    EXPECT_EQ(y, ay + (ah - oh) / 2);
    windowPosition(placed, x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    endDialog(w);
    endDialog(placed);
}

// A key letter answers the box within the key's own handling, as Enter does: nothing left for a timer.
TEST(MessageBoxKeys, ALetterAnswersAtOnce) {
    // The answer is read straight after the key, so a box that answered later would show up as -1.
    struct Row {
        int key, modifiers;
        int answer;  // the box's answer; -1 while it still shows after the key
    };
    const Row rows[] = {
        {'Y', 0, IDYES},
        {'N', FSHIFT, IDNO},
        {'Q', 0, -1},         // no button of that letter
        {'N', FCONTROL, -1},  // a shortcut of something else
    };
    for (const Row& row : rows)
        EXPECT_EQ(tt::messageBoxAnswerToKey(MB_YESNO, row.key, row.modifiers), row.answer)
            << static_cast<char>(row.key) << " " << row.modifiers;
}

}  // namespace
