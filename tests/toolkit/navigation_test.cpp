// Dialog navigation and the menu bar from the keyboard: Tab stops, option groups, F10 and Alt alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace tk;
namespace tt = tk::testing;

constexpr int kFrame = 10, kFirst = 11, kSecond = 12, kThird = 13, kName = 20, kNote = 21, kGo = 30, kTaken = 31;

class NavigationTest : public ::testing::Test {
  protected:
    Window w = 0;
    std::vector<int> commands;

    // A frame, a group of three options (only the first a tab stop), a text box with no style, a
    // read-only box without the tab-stop style, a plain button and a push-like one without it.
    void SetUp() override {
        w = createDialog(0, "Navigation", kDefaultPosition, kDefaultPosition, 300, 200,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
        addControl(w, Control::GroupFrame, kFrame, "Type", 5, 5, 200, 70);
        addControl(w, Control::OptionButton, kFirst, "One", 10, 20, 80, 15, WS_GROUP | WS_TABSTOP | BS_NOTIFY);
        addControl(w, Control::OptionButton, kSecond, "Two", 10, 40, 80, 15, BS_NOTIFY);
        addControl(w, Control::OptionButton, kThird, "Three", 100, 20, 80, 15, BS_NOTIFY);
        setChecked(w, kFirst, true);
        addControl(w, Control::TextBox, kName, "", 10, 90, 100, 20);
        addControl(w, Control::TextBox, kNote, "", 10, 120, 100, 20, ES_READONLY);
        addControl(w, Control::PushButton, kGo, "Go", 150, 90, 60, 25);
        addControl(w, Control::PushButton, kTaken, "x", 150, 120, 20, 20, BS_PUSHLIKE);
        showModeless(w, [this](Window, const Message& m) {
            if (m.message == WM_COMMAND) commands.push_back(m.id);
            return 0;
        });
        tt::pump();
    }
    void TearDown() override { tt::destroyAllWindows(); }

    std::vector<int> tabWalk(int from, int steps, int modifiers = 0) {
        setFocus(w, from);
        std::vector<int> seen;
        for (int i = 0; i < steps; ++i) {
            tt::pressKey(w, 0, VK_TAB, modifiers);
            seen.push_back(focusedControl(w));
        }
        return seen;
    }
};

TEST_F(NavigationTest, TabStopsOnlyAtTabStopsAndEntersTheGroupOnce) {
    // The group is one stop; the read-only box and the push-like button have no tab-stop style.
    EXPECT_EQ(tabWalk(kName, 4), (std::vector<int>{kGo, kFirst, kName, kGo}));
    EXPECT_EQ(tabWalk(kGo, 3, FSHIFT), (std::vector<int>{kName, kFirst, kGo}));
}

TEST_F(NavigationTest, TabEntersTheGroupAtItsCheckedOption) {
    setChecked(w, kThird, true);
    EXPECT_EQ(tabWalk(kGo, 2), (std::vector<int>{kThird, kName}));
    EXPECT_EQ(tabWalk(kName, 1, FSHIFT), (std::vector<int>{kThird}));
}

TEST_F(NavigationTest, ArrowsCheckTheNextOptionOfTheGroupAndWrap) {
    struct Step {
        int key, focus;
    };
    const std::vector<Step> steps = {
        {VK_DOWN, kSecond}, {VK_RIGHT, kThird}, {VK_DOWN, kFirst}, {VK_UP, kThird}, {VK_LEFT, kSecond}};
    setFocus(w, kFirst);
    for (const Step& s : steps) {
        commands.clear();
        tt::pressKey(w, 0, s.key);
        EXPECT_EQ(focusedControl(w), s.focus);
        for (int id : {kFirst, kSecond, kThird}) EXPECT_EQ(isChecked(w, id), id == s.focus) << id;
        // The window hears it as a click on the option.
        EXPECT_EQ(commands, std::vector<int>{s.focus});
    }
}

TEST_F(NavigationTest, ArrowsWithCtrlOrOutsideTheGroupCheckNothing) {
    setFocus(w, kFirst);
    tt::pressKey(w, 0, VK_DOWN, FCONTROL);
    EXPECT_TRUE(isChecked(w, kFirst));
    tt::pressKey(w, kGo, VK_DOWN);
    EXPECT_TRUE(isChecked(w, kFirst));
    EXPECT_FALSE(isChecked(w, kSecond));
}

TEST_F(NavigationTest, HiddenOrDisabledOptionsAreSkipped) {
    enableControl(w, kSecond, false);
    setFocus(w, kFirst);
    tt::pressKey(w, 0, VK_DOWN);
    EXPECT_TRUE(isChecked(w, kThird));
    showControl(w, kThird, false);
    setFocus(w, kName);
    tt::pressKey(w, 0, VK_TAB, FSHIFT);
    // The checked option is hidden: the group's own tab stop takes the focus.
    EXPECT_EQ(focusedControl(w), kFirst);
}

class MenuKeysTest : public ::testing::Test {
  protected:
    Window w = 0;
    std::vector<int> commands;
    void SetUp() override {
        w = createDialog(0, "Menus", kDefaultPosition, kDefaultPosition, 300, 200,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
        addControl(w, Control::TextBox, kName, "", 10, 10, 100, 20);
        Menu bar = createMenuBar(), file = createPopupMenu(), help = createPopupMenu();
        appendMenuItem(file, "New", 901);
        appendMenuSeparator(file);
        appendMenuItem(file, "Exit\tALT+F4", 908);
        appendMenuSeparator(file);
        appendMenuItem(help, "About", 952);
        appendSubmenu(bar, file, "File");
        appendSubmenu(bar, help, "Help");
        attachMenu(w, bar);
        showModeless(w, [this](Window, const Message& m) {
            if (m.message == WM_COMMAND) commands.push_back(m.id);
            return 0;
        });
        tt::pump();
        setFocus(w, kName);
    }
    void TearDown() override { tt::destroyAllWindows(); }
};

TEST_F(MenuKeysTest, F10OpensTheFirstPopupWithItsSeparatorsAtBothPlaces) {
    EXPECT_EQ(tt::openMenu(w).caption, "");
    tt::pressKey(w, kName, VK_F10);
    const tt::OpenMenu open = tt::openMenu(w);
    EXPECT_EQ(open.caption, "File");
    EXPECT_EQ(open.shown, (std::vector<std::string>{"New", "", "Exit\tALT+F4", ""}));
    // The keys now work the menu: Escape closes the popup, and nothing reached the window.
    tt::pressKey(w, 0, VK_ESCAPE);
    EXPECT_EQ(tt::openMenu(w).caption, "");
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(isWindow(w));
}

TEST_F(MenuKeysTest, AltAloneOpensTheMenuButAltWithAKeyDoesNot) {
    tt::pressKey(w, kName, VK_MENU);
    EXPECT_EQ(tt::openMenu(w).caption, "File");
    tt::pressKey(w, 0, VK_ESCAPE);
    tt::pressKey(w, 0, VK_ESCAPE);
    ASSERT_EQ(tt::openMenu(w).caption, "");
    // Alt held for another key, or F10 with a modifier, leaves the menu closed.
    tt::pressKey(w, kName, 'X', FALT);
    tt::pressKey(w, kName, VK_F10, FSHIFT);
    tt::pressKey(w, kName, VK_MENU, FCONTROL);
    EXPECT_EQ(tt::openMenu(w).caption, "");
}

}  // namespace
