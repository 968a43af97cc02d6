// The help window, driven as a user drives it: opened with F1 from the main window, topics chosen in the
// tree, the menus, the keys, the splitter and the frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <cstring>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "help/help_window.h"
#include "tests/help/help_example.h"
#include "tests/support/layout_check.h"
#include "tests/ui/ui_test_support.h"
#include "views/search.h"

namespace {

using tk::testing::popupMenus;

// Two chapters (level 0), each followed by one topic of level 1, which the tree hangs under it.
// The tests name topics by their place here counted from 1, so 3 is "Keys" and 4 is "Keys in
// lists". Reordering this list shifts the numbers in the tests that write it.
const std::vector<TopicSource> kTopics = {
    {"Intro", "Hi there.\r\nSecond line.", 0},
    {"Use", "A\r\nB", 1},
    {"Keys", "F1\thelp", 0},
    {"Keys in lists", "Up and Down", 1},
};

// Each test writes a help file into the fixture's folder, opens the window and checks it from a
// callback that runs while the window's loop is going. Tests that need no main window go through
// openHelp; those that start from the main window register their own callback inside run. What the
// window shows is read both from its controls and from the shared helpState, which describes the
// one help window open at the time.
class HelpWindowTest : public UiTest {
  protected:
    // F1 in the main window opens this same file, so the name has to stay the one the program
    // looks for in the test's folder.
    std::string helpFile() const { return path("Pursely.ahp"); }
    void writeHelp(const std::vector<TopicSource>& topics) { writeFile(helpFile(), helpBytesOf(topics)); }

    // Opens the help window on the help file and runs act inside its loop; the window is closed after.
    void openHelp(const std::function<void(tk::Window)>& act, std::string_view title = "") {
        // The checks in act run in a callback. If the window never opened they would be skipped in
        // silence, so ran turns that case into a failure.
        bool ran = false;
        // The callback is registered before the window opens, because openHelpWindow comes back
        // only once the window is closed. It is found by its title, and an empty title stands for
        // the default one, just as it does in the call below.
        tk::testing::onWindowOpen(title.empty() ? kDefaultHelpTitle : std::string(title), [&](tk::Window w) {
            ran = true;
            act(w);
            // Some tests close the window themselves, for example with "Find cancel", so it is
            // ended here only when it is still there. Without this the loop would go on and
            // openHelpWindow would not return.
            if (tk::isWindow(w)) tk::endDialog(w);
        });
        openHelpWindow(helpFile(), title);
        EXPECT_TRUE(ran);
    }

    // Topic numbers start at 1. The items belong to the tree of the window now open, so this is
    // asked for inside the callback, not before it.
    static tk::TreeItem item(int topic) { return helpState.topicItems(topic); }
    static void clickItem(tk::Window w, tk::TreeItem it) {
        int x = 0, y = 0;
        tk::testing::treeItemPoint(w, kHelpTree, it, x, y);
        // The assertion leaves only this helper, not the test that called it. A negative x then
        // shows up as a failure here, followed by the caller's own checks against a topic that was
        // not clicked.
        ASSERT_GE(x, 0);
        tk::testing::pointerPress(w, x, y);
        tk::testing::pointerRelease(w, x, y);
    }
};

// The callback is registered by hand instead of through openHelp because the key press in the main
// window has to do the opening.
TEST_F(HelpWindowTest, F1InTheMainWindowOpensTheHelpOnTheFirstChapter) {
    writeHelp(kTopics);
    run("", [&](tk::Window main) {
        bool opened = false;
        tk::testing::onWindowOpen(kDefaultHelpTitle, [&](tk::Window w) {
            opened = true;
            EXPECT_EQ(w, helpWindow());
            int x = 0, y = 0, cw = 0, ch = 0;
            tk::windowPosition(w, x, y);
            EXPECT_EQ(x, 100);
            EXPECT_EQ(y, 80);
            tk::clientSize(w, cw, ch);
            EXPECT_EQ(cw, 640);
            EXPECT_EQ(ch, 370);
            const tk::testing::FrameLook frame = tk::testing::frameLook(w);
            EXPECT_TRUE(frame.minimizeBox);
            EXPECT_FALSE(frame.maximizeBox);
            EXPECT_TRUE(frame.sizable);
            EXPECT_EQ(tk::treeSelected(w, kHelpTree), item(1));
            // A parent of 0 marks a top-level item. With kTopics these are items 1 and 3, and both
            // must start expanded.
            for (int i = 1; i <= helpState.topicCount; ++i)
                if (tk::treeParent(w, kHelpTree, item(i)) == 0) {
                    EXPECT_TRUE(tk::treeIsExpanded(w, kHelpTree, item(i)));
                }
            EXPECT_EQ(tk::text(w, kHelpText), "Hi there.\r\nSecond line.");
            // The heading is the title after five spaces, which set it off from the left edge.
            EXPECT_EQ(tk::text(w, kHelpHeading), "     Intro");
            EXPECT_EQ(tk::statusText(w, kHelpStatus, 1), kHelpHint);
            EXPECT_EQ(tk::statusText(w, kHelpStatus, 2), "Intro");
            EXPECT_EQ(tk::statusParts(w, kHelpStatus), (std::vector<int>{415, -1}));  // round(0.65 x 640) - 1
            EXPECT_EQ(helpState.currentTopic, 1);
            // The fonts ask for "MS Sans Serif"; the machine's metric look-alike draws them.
            EXPECT_EQ(tk::testing::fontFamilyOf(w, kHelpTree), "Liberation Sans");
            // The main window stays usable with its own keys: F1 there brings this window forward, and
            // Escape there is the main window's, not this window's.
            tk::testing::pressKey(main, kMainList, tk::VK_F1);
            tk::testing::pressKey(main, kMainList, tk::VK_ESCAPE);
            EXPECT_TRUE(tk::isWindow(w));
            // Two windows, the main one and the help: the second F1 above made no further help
            // window, and the Escape sent to the main window closed neither.
            EXPECT_EQ(tk::testing::openWindows().size(), 2u);
            tk::testing::pressKey(w, kHelpTree, tk::VK_ESCAPE);
            EXPECT_FALSE(tk::isWindow(w));
        });
        // The key press returns after the help window has closed, so the two checks that follow
        // see the state after the whole visit.
        tk::testing::pressKey(main, kMainList, tk::VK_F1);
        EXPECT_TRUE(opened);
        EXPECT_EQ(helpWindow(), 0);
    });
}

// The second status part shows the path. A topic under a chapter reads "Keys : Keys in lists",
// while a chapter has its title alone. Going from 4 back to 3 shows that the chapter's name is not
// left over from the topic before.
TEST_F(HelpWindowTest, ChoosingATopicShowsItsTextHeadingAndPath) {
    writeHelp(kTopics);
    openHelp([&](tk::Window w) {
        clickItem(w, item(4));
        EXPECT_EQ(helpState.currentTopic, 4);
        EXPECT_EQ(tk::text(w, kHelpText), "Up and Down");
        EXPECT_EQ(tk::text(w, kHelpHeading), "     Keys in lists");
        EXPECT_EQ(tk::statusText(w, kHelpStatus, 2), "Keys : Keys in lists");
        clickItem(w, item(3));
        EXPECT_EQ(tk::text(w, kHelpText), "F1\thelp");
        EXPECT_EQ(tk::statusText(w, kHelpStatus, 2), "Keys");
    });
}

TEST_F(HelpWindowTest, HeadingBandAndTextPaneHaveTheirColoursFontsAndMargins) {
    // 400 letters without a break are wider than the pane, so the first line has ink from its left
    // end on. The title is kept short so that x = 600 in the heading is bare background.
    writeHelp({{"Intro", std::string(400, 'W'), 0}});
    openHelp([&](tk::Window w) {
        // The heading in 12 points, the tree and the text in 10.
        const tk::FontSpec heading = tk::controlFont(w, kHelpHeading), text = tk::controlFont(w, kHelpText);
        EXPECT_EQ(heading.face, "MS Sans Serif");
        EXPECT_EQ(text.face, "MS Sans Serif");
        EXPECT_GT(heading.pixelHeight, text.pixelHeight);
        EXPECT_EQ(tk::controlFont(w, kHelpTree).pixelHeight, text.pixelHeight);
        EXPECT_EQ(tk::testing::pixelAt(w, 600, 8), 0xD3D3D3u);   // heading, right of its text
        EXPECT_EQ(tk::testing::pixelAt(w, 400, 35), 0xFFFACDu);  // the band
        // The 12-pixel margins of the text pane hold no text; the text starts right after the left one.
        const int top = 40, rows = 40;
        // The text pane begins at x = 250, which is 10 + 235 for the tree and 5 for the splitter.
        // Columns 250 to 261 must therefore be pure background, and the 20 columns from 262 must
        // hold at least one pixel of another colour. The second check keeps the first from passing
        // on a pane that drew nothing.
        int inkInMargin = 0;
        for (std::uint32_t px : tk::testing::pixelBlock(w, 250, top, 12, rows)) inkInMargin += px != 0xFFFACDu;
        EXPECT_EQ(inkInMargin, 0);
        bool ink = false;
        for (std::uint32_t px : tk::testing::pixelBlock(w, 262, top, 20, rows)) ink = ink || px != 0xFFFACDu;
        EXPECT_TRUE(ink);
    });
}

// Level 0 makes a chapter, and any other level, here 1, 2, -1 and 7, goes under the last chapter
// before it. "Lone" comes before the first chapter, so it has no parent to go under and stands at
// the top level.
TEST_F(HelpWindowTest, TheTreeHasTwoLevelsWhateverTheLevels) {
    writeHelp(
        {{"Lone", "a", 1}, {"One", "b", 0}, {"Two", "c", 2}, {"Minus", "d", -1}, {"Other", "e", 0}, {"Deep", "f", 7}});
    openHelp([&](tk::Window w) {
        // Parent 0 asks for the top level. "Lone", "One" and "Other" are there, in file order.
        EXPECT_EQ(tk::treeChildren(w, kHelpTree, 0), (std::vector<tk::TreeItem>{item(1), item(2), item(5)}));
        EXPECT_EQ(tk::treeChildren(w, kHelpTree, item(2)), (std::vector<tk::TreeItem>{item(3), item(4)}));
        EXPECT_EQ(tk::treeChildren(w, kHelpTree, item(5)), (std::vector<tk::TreeItem>{item(6)}));
        EXPECT_TRUE(tk::treeChildren(w, kHelpTree, item(1)).empty());
        // Each item carries its topic number, which is the way back from a chosen item to the
        // topic to show.
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(tk::treeData(w, kHelpTree, item(i)), i);
        // The first top-level item is selected, even when it is not a chapter.
        EXPECT_EQ(tk::treeSelected(w, kHelpTree), item(1));
        EXPECT_EQ(tk::text(w, kHelpText), "a");
    });
}

// Titles read back for the heading and the path are cut at 255 characters, while the tree keeps
// the full 300. The second title has 256, one past the limit, so a cut that is off by one shows.
// In the path each of the two titles is cut for itself, which gives 255 + 3 + 255 characters.
TEST_F(HelpWindowTest, LongTitlesAreWholeInTheTreeAndCutWhereReadBack) {
    const std::string longTitle(300, 'T');
    writeHelp({{longTitle, "body", 0}, {std::string(256, 'S'), "sub", 1}});
    openHelp([&](tk::Window w) {
        EXPECT_EQ(tk::treeText(w, kHelpTree, item(1)), longTitle);
        EXPECT_EQ(tk::text(w, kHelpHeading), "     " + std::string(255, 'T'));
        clickItem(w, item(2));
        EXPECT_EQ(tk::statusText(w, kHelpStatus, 2), std::string(255, 'T') + " : " + std::string(255, 'S'));
    });
}

TEST_F(HelpWindowTest, ALongTitleCanBeReadWhole) {
    const std::string longTitle = "Adding, editing and removing the categories of a transaction, step by step";
    writeHelp({{longTitle, "body", 0}, {"Short", "sub", 1}});
    openHelp([&](tk::Window w) {
        EXPECT_EQ(tk::testing::treeItemToolTip(w, kHelpTree, item(1)), longTitle);
        // The tree scrolls sideways to it rather than cutting it at the pane's edge.
        int column = 0, viewport = 0;
        // The column is what the tree can scroll across and the viewport is what it shows at once.
        // A column wider than the viewport, and at least as wide as the measured title, means the
        // end of the title can be scrolled to.
        tk::testing::treeColumnWidth(w, kHelpTree, column, viewport);
        EXPECT_GT(column, viewport);
        EXPECT_GE(column, tk::textWidth(w, kHelpTree, longTitle));
    });
}

TEST_F(HelpWindowTest, TheSplitterStaysInsideTheWindow) {
    writeHelp(kTopics);
    openHelp([&](tk::Window w) {
        // The splitter covers x = 245 to 249, so a press at 247 takes hold of it.
        tk::testing::pointerPress(w, 247, 100);
        tk::testing::pointerMove(w, -400, 100);  // far past the left edge: the tree is gone, the splitter is not
        // The tree's left edge at 10 is the limit: the tree has width 0 and the splitter sits at
        // 10. The text pane gains the tree's 235 pixels, and its right edge stays at 15 + 610 =
        // 625.
        layoutcheck::expectPlaced(w, {{kHelpTree, nullptr, 10, 5, 0, 330},
                                      {kHelpSplitter, nullptr, 10, 5, 5, 330},
                                      {kHelpText, nullptr, 15, 40, 375 + 235, 330 - 35}});
        tk::testing::pointerMove(w, 2000, 100);  // past the right edge: the text pane shrinks to nothing
        // The other limit is that same right edge: the splitter stops at 620, and the text pane
        // starts at 625 with width 0.
        layoutcheck::expectPlaced(
            w, {{kHelpSplitter, nullptr, 245 + 375, 5, 5, 330}, {kHelpText, nullptr, 250 + 375, 40, 0, 330 - 35}});
        tk::testing::pointerMove(w, 200, 100);  // and back: both are there again
        tk::testing::pointerRelease(w, 200, 100);
        // The splitter's left edge goes to the pointer's x, not to where it was held: 200 gives a
        // tree of 200 - 10 = 190. Having hit both limits leaves no trace in the sizes.
        layoutcheck::expectPlaced(w, {{kHelpTree, nullptr, 10, 5, 190, 330}, {kHelpSplitter, nullptr, 200, 5, 5, 330}});
    });
}

// The main window is closed from inside the help window's own loop, so that loop has to end too,
// or the key press below would never return.
TEST_F(HelpWindowTest, ClosingTheMainWindowClosesTheHelpAndEndsTheProgram) {
    writeHelp(kTopics);
    bool closed = false;
    run("", [&](tk::Window main) {
        tk::testing::onWindowOpen(kDefaultHelpTitle, [&](tk::Window w) {
            tk::testing::closeBox(main);
            // Closing may leave messages waiting, so they are handled before the windows are
            // checked.
            tk::testing::pump();
            EXPECT_FALSE(tk::isWindow(main));
            EXPECT_FALSE(tk::isWindow(w));
            closed = true;
        });
        tk::testing::pressKey(main, kMainList, tk::VK_F1);
        EXPECT_EQ(helpWindow(), 0);
    });
    // Shows that the callback ran to its end, since its checks would otherwise be missed
    // unnoticed.
    EXPECT_TRUE(closed);
}

TEST_F(HelpWindowTest, EmptyTopicsAndTheFourByteFileOpen) {
    // The four bytes are a topic count of 1, low byte first, with no topic data after them. The
    // length is given because the zero bytes would otherwise end the string early. The file still
    // opens, with one topic whose title and text are empty.
    writeFile(helpFile(), std::string("\x01\x00\x00\x00", 4));
    openHelp([&](tk::Window w) {
        ASSERT_EQ(helpState.topicCount, 1);
        EXPECT_EQ(tk::treeSelected(w, kHelpTree), item(1));
        EXPECT_EQ(tk::text(w, kHelpText), "");
        // With an empty title only the five leading spaces remain.
        EXPECT_EQ(tk::text(w, kHelpHeading), "     ");
    });
}

TEST_F(HelpWindowTest, AMissingOrEmptyHelpFileIsToldAndNoWindowOpens) {
    // An answer is queued ahead of each opening, because the message box is answered while
    // openHelpWindow is still running.
    tk::testing::queueMessageBoxAnswer(tk::IDOK);
    openHelpWindow(path("missing.ahp"), "");
    // A topic count of zero is a readable file with nothing in it, which gets a message of its
    // own, apart from the one for a missing file.
    writeFile(helpFile(), std::string("\0\0\0\0", 4));
    tk::testing::queueMessageBoxAnswer(tk::IDOK);
    openHelpWindow(helpFile(), "Help for Pursely");
    // A path that is there but is no plain file counts as missing.
    const std::string folder = path("folder.ahp");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    tk::testing::queueMessageBoxAnswer(tk::IDOK);
    openHelpWindow(folder, "Help for Pursely");
    const auto& boxes = tk::testing::messageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "No help available");
    EXPECT_EQ(boxes[1].text, "No help content");
    EXPECT_EQ(boxes[2].text, "No help available");
    for (const auto& b : boxes) {
        EXPECT_EQ(b.caption, "Help File");
        // The mask 0xF0 keeps the icon bits of the style, so the choice of buttons does not matter
        // to the comparison.
        EXPECT_EQ(b.style & 0xF0, tk::MB_ICONINFORMATION);
    }
    // No window may be left under the title that was asked for, nor as the current help window.
    EXPECT_EQ(tk::testing::findWindow("Help for Pursely"), 0);
    EXPECT_EQ(helpWindow(), 0);
}

// A file that was refused says why in the box; one with more topics than a help file holds opens cut.
TEST_F(HelpWindowTest, ARefusedOrCutHelpFileSaysWhy) {
    const std::string fifo = path("fifo.ahp");
    // An ordinary open of a fifo for reading waits until someone opens it for writing. No one does
    // here, so the test can only finish if the help reader does not wait on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    tk::testing::queueMessageBoxAnswer(tk::IDOK);
    openHelpWindow(fifo, "");
    EXPECT_EQ(helpWindow(), 0);
    // The first four bytes hold the stated number of topics and are overwritten with 5000000. Zero
    // bytes follow as the data. The count is then held to kMaxHelpTopics, the 10000 named in the
    // message.
    std::string many(4, '\0');
    const std::uint32_t stated = 5000000;
    std::memcpy(many.data(), &stated, 4);
    many += std::string(8 * 20000, '\0');
    writeFile(helpFile(), many);
    tk::testing::queueMessageBoxAnswer(tk::IDOK);
    // Unlike the fifo, a file with too many topics still opens after its message, so openHelp's
    // own check that the window came up applies.
    openHelp([&](tk::Window) { EXPECT_EQ(helpState.topicCount, kMaxHelpTopics); });
    const auto& boxes = tk::testing::messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The help file " + fifo + " is not a regular file, so it was not read.");
    // A refused file gets the warning icon, where a missing or empty one gets the information
    // icon.
    EXPECT_EQ(boxes[0].style & 0xF0, tk::MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[1].text, "The help file " + helpFile() +
                                 " announces 5000000 topics, more than a help file holds; only the first 10000 are "
                                 "shown.");
    for (const auto& b : boxes) EXPECT_EQ(b.caption, "Help File");
}

TEST_F(HelpWindowTest, RightClicksShowTheMenusOfTheirPane) {
    writeHelp(kTopics);
    openHelp([&](tk::Window w) {
        // Empty space below the items: no menu.
        tk::testing::rightClick(w, 50, 300);
        EXPECT_TRUE(popupMenus().empty());
        // On an item: the item is selected first.
        int x = 0, y = 0;
        tk::testing::treeItemPoint(w, kHelpTree, item(2), x, y);
        // An answer of 0 dismisses the menu without a command, so that only the selection made by
        // the right click is seen.
        tk::testing::queuePopupMenuAnswer(0);
        tk::testing::rightClick(w, x, y);
        // The right click does more than move the mark in the tree: the topic becomes the current
        // one as well, so "Print text" and the like act on what was clicked.
        EXPECT_EQ(tk::treeSelected(w, kHelpTree), item(2));
        EXPECT_EQ(helpState.currentTopic, 2);
        ASSERT_EQ(popupMenus().size(), 1u);
        std::vector<std::string> captions;
        for (const tk::MenuEntry& e : popupMenus()[0]) captions.push_back(e.caption);
        EXPECT_THAT(captions,
                    ::testing::ElementsAre("Find text\tCTRL+F", "Next\tF3", "Prev\tSHFT+F3", "Find cancel\tEscape", "",
                                           "Expand topics", "Collapse topics", "", "Print text\tCTRL+P"));
        // The text pane's menu replaces the box's own, and its commands reach the help window.
        tk::testing::queuePopupMenuAnswer(kHelpFindCancel);
        tk::testing::rightClick(w, 400, 150);
        ASSERT_EQ(popupMenus().size(), 2u);
        EXPECT_EQ(popupMenus()[1].size(), 6u);
        EXPECT_EQ(popupMenus()[1].back().caption, "Print item\tCTRL+P");
        // The chosen command reaches the help window as a message, so it takes effect only once
        // the waiting messages are handled.
        tk::testing::pump();
        EXPECT_FALSE(tk::isWindow(w));  // "Find cancel" with no search closes the window
    });
}

TEST_F(HelpWindowTest, CollapseAndExpandFromTheTreeMenu) {
    writeHelp(kTopics);
    openHelp([&](tk::Window w) {
        // The answer has to be queued before F10, since the menu is shown and answered during the
        // key press. The command itself is carried out in the pump that follows.
        tk::testing::queuePopupMenuAnswer(kHelpCollapseAll);
        tk::testing::pressKey(w, kHelpTree, tk::VK_F1 + 9);  // F10: the menu of the focused pane
        tk::testing::pump();
        EXPECT_FALSE(tk::treeIsExpanded(w, kHelpTree, item(1)));
        EXPECT_FALSE(tk::treeIsExpanded(w, kHelpTree, item(3)));
        tk::testing::queuePopupMenuAnswer(kHelpExpandAll);
        tk::testing::pressKey(w, kHelpTree, tk::VK_F1 + 9);
        tk::testing::pump();
        EXPECT_TRUE(tk::treeIsExpanded(w, kHelpTree, item(3)));
        EXPECT_EQ(popupMenus().size(), 2u);
        EXPECT_EQ(popupMenus()[0].size(), 9u);  // the tree's menu
        // Shown 40 and 50 pixels into the tree, from the window's place on the screen.
        int wx = 0, wy = 0;
        tk::windowPosition(w, wx, wy);
        // The tree's corner is at 10, 5 in the window, and the menu opens 40 and 50 further in.
        EXPECT_EQ(tk::testing::popupMenuPoints()[0], (tk::testing::ScreenPoint{wx + 10 + 40, wy + 5 + 50}));
    });
}

TEST_F(HelpWindowTest, F2MovesBetweenTreeAndTextAndMarksTheShownTopic) {
    writeHelp(kTopics);
    openHelp([&](tk::Window w) {
        clickItem(w, item(2));
        // The focus is set outright so that the first F2 is certain to start from the tree.
        tk::setFocus(w, kHelpTree);
        tk::testing::pressKey(w, kHelpTree, tk::VK_F1 + 1);
        EXPECT_EQ(tk::focusedControl(w), kHelpText);
        EXPECT_TRUE(helpState.textHasFocus);
        EXPECT_TRUE(tk::treeIsBold(w, kHelpTree, item(2)));  // the tree shows which topic the text is
        tk::testing::queuePopupMenuAnswer(0);
        tk::testing::pressKey(w, kHelpText, tk::VK_F1 + 9);  // F10 in the text: the text's menu
        ASSERT_EQ(popupMenus().size(), 1u);
        EXPECT_EQ(popupMenus()[0].size(), 6u);
        int wx = 0, wy = 0;
        tk::windowPosition(w, wx, wy);
        // The same 40 and 50 as for the tree, now counted from the text pane's corner at 250, 40.
        EXPECT_EQ(tk::testing::popupMenuPoints()[0], (tk::testing::ScreenPoint{wx + 250 + 40, wy + 40 + 50}));
        tk::testing::pressKey(w, kHelpText, tk::VK_F1 + 1);
        EXPECT_EQ(tk::focusedControl(w), kHelpTree);
        EXPECT_FALSE(helpState.textHasFocus);
        // The bold mark lasts only while the text has the focus. Back in the tree the selection
        // itself shows the topic, and it has not moved.
        EXPECT_FALSE(tk::treeIsBold(w, kHelpTree, item(2)));
        EXPECT_EQ(tk::treeSelected(w, kHelpTree), item(2));
    });
}

TEST_F(HelpWindowTest, TheSplitterDragsTheTreeAndTheTextApart) {
    writeHelp(kTopics);
    openHelp([&](tk::Window w) {
        // After the first size message: band 17 high, text pane H - 65.
        layoutcheck::expectPlaced(w, {{kHelpTree, nullptr, 10, 5, 235, 330},
                                      {kHelpSplitter, nullptr, 245, 5, 5, 330},
                                      {kHelpHeading, nullptr, 250, 5, 640 - 245 - 37, 23},
                                      {kHelpBand, nullptr, 250, 28, 640 - 245 - 37, 17},
                                      {kHelpText, nullptr, 250, 40, 640 - 245 - 20, 370 - 65}});
        tk::testing::pointerMove(w, 247, 100);
        EXPECT_EQ(tk::testing::cursorAt(w, 247, 100), "SIZEWE");
        EXPECT_NE(tk::testing::cursorAt(w, 100, 100), "SIZEWE");
        tk::testing::pointerPress(w, 247, 100);
        tk::testing::pointerMove(w, 145, 120);  // d = 145 - 245 = -100
        // Dragging moves the splitter by -100: the tree shrinks from 235 to 135 and the text grows
        // from 375 to 475. The heights follow another rule than after a size message: the band is
        // 12 high, not 17, and the text pane 330 - 35 = 295, not 370 - 65 = 305.
        layoutcheck::expectPlaced(w, {{kHelpTree, nullptr, 10, 5, 135, 330},
                                      {kHelpSplitter, nullptr, 145, 5, 5, 330},
                                      {kHelpHeading, nullptr, 150, 5, 375 + 100 - 17, 23},
                                      {kHelpBand, nullptr, 150, 28, 375 + 100 - 17, 12},
                                      {kHelpText, nullptr, 150, 40, 475, 330 - 35}});
        tk::testing::pointerRelease(w, 145, 120);
        tk::testing::pointerMove(w, 300, 120);  // no button: nothing follows
        layoutcheck::expectPlaced(w, {{kHelpSplitter, nullptr, 145, 5, 5, 330}});
        // A release away from the splitter ends the drag too: the pointer went on past the last move
        // reported, and the tree under it has the release.
        tk::testing::pointerPress(w, 147, 100);
        tk::testing::pointerMove(w, 400, 200);
        tk::testing::pointerReleaseOver(w, 300, 200);
        tk::testing::pointerMove(w, 300, 120);
        // The splitter stays at 400, the last move it was told of. Neither the release at 300 nor
        // the move after it shifts it.
        layoutcheck::expectPlaced(w, {{kHelpSplitter, nullptr, 400, 5, 5, 330}});
        // Takes the splitter back to 145, the place the sums below start from.
        tk::testing::pointerPress(w, 400, 100);
        tk::testing::pointerMove(w, 145, 120);
        tk::testing::pointerRelease(w, 145, 120);
        // The frame dragged bigger: every pane follows from the splitter's place.
        tk::testing::resizeWindow(w, 800, 500);
        int cw = 0, ch = 0;
        // The client size is asked for, not assumed to be 800 by 500, because the frame may take
        // part of it.
        tk::clientSize(w, cw, ch);
        // A size message brings back the band of 17 and the text height of ch - 65, while the
        // splitter keeps its dragged place at 145.
        layoutcheck::expectPlaced(w, {{kHelpHeading, nullptr, 150, 5, cw - 145 - 37, 23},
                                      {kHelpBand, nullptr, 150, 28, cw - 145 - 37, 17},
                                      {kHelpText, nullptr, 150, 40, cw - 145 - 20, ch - 65},
                                      {kHelpTree, nullptr, 10, 5, 135, ch - 40},
                                      {kHelpSplitter, nullptr, 145, 5, 5, ch - 40}});
        EXPECT_EQ(tk::statusParts(w, kHelpStatus),
                  (std::vector<int>{static_cast<int>(std::lround(0.65 * cw)) - 1, -1}));
    });
}

// The chosen topic stays marked in the selection colour while another window is the active one, also
// where the desktop draws an inactive window's selection grey.
TEST_F(HelpWindowTest, TheChosenTopicStaysMarkedWhileAnotherWindowIsActive) {
    writeHelp(kTopics);
    // The grey setting is shared by the whole test program. The destructor puts it back however
    // the test ends, also when an assertion leaves early.
    struct GreyInactiveSelection {
        GreyInactiveSelection() { tk::testing::useGreyInactiveSelection(true); }
        ~GreyInactiveSelection() { tk::testing::useGreyInactiveSelection(false); }
    } grey;
    run("", [&](tk::Window main) {
        bool opened = false;
        tk::testing::onWindowOpen(kDefaultHelpTitle, [&](tk::Window w) {
            opened = true;
            clickItem(w, item(3));
            int x = 0, y = 0, tx = 0, ty = 0, tw = 0, th = 0;
            tk::testing::treeItemPoint(w, kHelpTree, item(3), x, y);
            tk::controlRectInClient(w, kHelpTree, tx, ty, tw, th);
            // One row of pixels at the height of the chosen item, 2 pixels in from each side of
            // the tree so that its border is not counted.
            const auto rowPixels = [&] { return tk::testing::pixelBlock(w, tx + 2, y, tw - 4, 1); };
            // The selection colour: what most of the chosen row is drawn in while this window is active.
            std::map<std::uint32_t, int> counts;
            for (std::uint32_t px : rowPixels()) ++counts[px];
            // White is the tree's background and could outnumber the selection colour when the
            // mark does not span the row, so it is taken out before the most frequent colour is
            // picked.
            counts.erase(0xFFFFFFu);
            ASSERT_FALSE(counts.empty());
            const std::uint32_t marked = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                             return a.second < b.second;
                                         })->first;
            // Two colours count as the same when red, green and blue each differ by at most 8. So
            // 0x000080 and 0x000088 match, and 0x000080 and 0x000089 do not.
            const auto near = [](std::uint32_t a, std::uint32_t b) {
                for (int shift : {0, 8, 16})
                    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
                        return false;
                return true;
            };
            // Counts the row's pixels in the selection colour and at the same time fails on any
            // pixel of the grey 0xC0C0C0, so both calls check for grey.
            const auto markedCount = [&] {
                int n = 0, greyPixels = 0;
                for (std::uint32_t px : rowPixels()) {
                    n += near(px, marked);
                    greyPixels += px == 0xC0C0C0u;
                }
                EXPECT_EQ(greyPixels, 0);
                return n;
            };
            const int active = markedCount();
            // A count this high shows that a real stretch of the row is marked; otherwise the
            // comparison after the switch could pass on next to nothing.
            EXPECT_GT(active, 20);
            tk::testing::activate(main);
            // The comparison below means something only if the help window really lost its active
            // state.
            ASSERT_FALSE(tk::testing::isActive(w));
            // Two pixels of slack allow for small differences in drawing between the two states.
            EXPECT_GE(markedCount(), active - 2);
            EXPECT_EQ(tk::treeSelected(w, kHelpTree), item(3));
            tk::endDialog(w);
        });
        tk::testing::pressKey(main, kMainList, tk::VK_F1);
        EXPECT_TRUE(opened);
    });
}

TEST_F(HelpWindowTest, TheCatalogEditorsQuestionMarkOpensHelpForPursely) {
    writeHelp(kTopics);
    run("", [&](tk::Window main) {
        bool helped = false;
        // The callbacks are nested because the windows are: Settings runs inside the menu command
        // and the help inside the click on "?". Each has to be closed in its own callback for the
        // call that opened it to return, so the help goes first and Settings after it.
        tk::testing::onWindowOpen("Settings", [&](tk::Window settings) {
            tk::testing::onWindowOpen("Help for Pursely", [&](tk::Window w) {
                helped = true;
                int x = 0, y = 0;
                tk::windowPosition(w, x, y);
                EXPECT_EQ(x, 100);  // no owner: placed on the desktop, not over the Settings window
                EXPECT_EQ(y, 80);
                EXPECT_EQ(tk::text(w, kHelpHeading), "     Intro");
                tk::testing::closeBox(w);
            });
            tk::testing::click(settings, 178);  // "?"
            EXPECT_TRUE(tk::isWindow(settings));
            tk::endDialog(settings);
        });
        tk::testing::menuCommand(main, kCmdSettings);
        EXPECT_TRUE(helped);
    });
}

TEST_F(HelpWindowTest, F1InTheSearchWindowOpensTheHelpToo) {
    writeHelp(kTopics);
    run("", [&](tk::Window main) {
        tk::testing::menuCommand(main, kCmdSearch);
        // The search window can be looked up straight after the command, since it does not hold up
        // the caller the way Settings does.
        const tk::Window search = tk::testing::findWindow(kSearchTitle);
        ASSERT_NE(search, 0);
        bool opened = false;
        tk::testing::onWindowOpen(kDefaultHelpTitle, [&](tk::Window w) {
            opened = true;
            tk::testing::pressKey(w, kHelpTree, tk::VK_ESCAPE);
        });
        tk::testing::pressKey(search, kSearchTextBox, tk::VK_F1);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(tk::isWindow(search));  // Escape in the help closed only the help
    });
}

TEST_F(HelpWindowTest, WithAnOwnerTheOffsetsCountFromItsCorner) {
    writeHelp(kTopics);
    run("", [&](tk::Window main) {
        int mx = 0, my = 0;
        tk::windowPosition(main, mx, my);
        bool opened = false;
        tk::testing::onWindowOpen(kDefaultHelpTitle, [&](tk::Window w) {
            opened = true;
            int x = 0, y = 0;
            tk::windowPosition(w, x, y);
            EXPECT_EQ(x, mx + 30);
            EXPECT_EQ(y, my + 40);
            tk::testing::pressKey(w, kHelpTree, tk::VK_ESCAPE);
        });
        // Called directly, with the main window as owner, since F1 there places the help at 100,
        // 80 on the desktop. Here 30 and 40 are added to the owner's corner.
        openHelpWindow(helpFile(), "", main, 30, 40);
        EXPECT_TRUE(opened);
    });
}

TEST_F(HelpWindowTest, ASecondOpeningBringsTheOpenWindowForward) {
    writeHelp(kTopics);
    openHelp(
        [&](tk::Window w) {
            // The call is made inside the first window's loop and asks for another title. It
            // neither opens a second window nor starts a loop of its own, and the window already
            // open keeps its handle.
            openHelpWindow(helpFile(), "");  // returns at once
            EXPECT_EQ(helpWindow(), w);
            EXPECT_EQ(tk::testing::openWindows().size(), 1u);
        },
        "Help for Pursely");
}

}  // namespace
