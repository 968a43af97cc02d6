// Find in help, driven as a user drives it: Ctrl+F and the "Text to Find" dialog, F3, Shift+F3 and
// Escape in the help window; what is shown is read back from the tree and the text pane.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ansi.h"
#include "help/find.h"
#include "help/help_file.h"
#include "tests/help/help_test_support.h"

namespace {

using tk::testing::messageBoxes;

// Steps: "find TEXT" (Whole word left checked), "find~ TEXT" (unchecked), "cancel" (the dialog closed
// with Escape after typing), "next" (F3), "prev" (Shift+F3), "escape" (Escape in the help window).
// What each shows: the message box's text, then "topic:position" of the selected match in the text
// pane (position 1-based), each when there is one; "=" first: nothing happened, the pane keeps what
// it showed.
struct Step {
    std::string action, shows;
};
struct FindCase {
    std::string name;
    std::vector<std::string> texts;
    std::vector<Step> steps;
};

class HelpFindTest : public HelpFixture {
  protected:
    void openOn(const std::vector<std::string>& texts, const std::function<void(tk::Window)>& act) {
        std::vector<TopicSource> topics;
        for (std::size_t i = 0; i < texts.size(); ++i)
            topics.push_back({"Topic " + std::to_string(i + 1), texts[i], i == 0 ? 0 : 1});
        writeHelp(topics);
        openHelp(act);
    }

    // Ctrl+F, and in the dialog the text typed, the check box as asked, then Enter or Escape.
    static void findVia(tk::Window w, const std::string& text, bool wholeWord, bool confirm = true) {
        bool shown = false;
        tk::testing::onWindowOpen(kFindDialogTitle, [&](tk::Window d) {
            shown = true;
            EXPECT_TRUE(tk::isChecked(d, kFindWholeWord));  // checked whenever it opens
            EXPECT_EQ(tk::focusedControl(d), kFindTextBox);
            tk::testing::typeText(d, kFindTextBox, text);
            if (!wholeWord) tk::testing::click(d, kFindWholeWord);
            tk::testing::pressKey(d, kFindTextBox, confirm ? tk::VK_RETURN : tk::VK_ESCAPE);
        });
        tk::testing::pressKey(w, 0, 'F', tk::FCONTROL);
        EXPECT_TRUE(shown);
    }

    // What the window shows after a step.
    static std::string shown(tk::Window w, std::size_t boxesBefore) {
        std::string out;
        if (messageBoxes().size() > boxesBefore) {
            const auto& box = messageBoxes().back();
            out = box.text;
            EXPECT_EQ(box.caption, helpFind.searchText);
            EXPECT_EQ(box.style, tk::MB_OK | tk::MB_TASKMODAL | tk::MB_SETFOREGROUND);
        }
        int start = 0, end = 0;
        tk::textSelection(w, kHelpText, start, end);
        if (end > start)
            out += (out.empty() ? "" : " ") + std::to_string(helpState.currentTopic) + ":" + std::to_string(start + 1);
        return out;
    }

    // A match, shown anew or again after "No more found": the key selected in the pane, its topic bold
    // in a tree that shows no selection.
    static void expectMarked(tk::Window w) {
        int start = 0, end = 0;
        tk::textSelection(w, kHelpText, start, end);
        EXPECT_EQ(end - start, static_cast<int>(helpFind.searchText.size()));
        EXPECT_EQ(lowerAnsi(tk::testing::selectedTextShown(w, kHelpText)), helpFind.searchText);
        EXPECT_TRUE(tk::treeIsBold(w, kHelpTree, helpState.topicItems(helpState.currentTopic)));
        EXPECT_EQ(tk::treeSelected(w, kHelpTree), 0);
        EXPECT_EQ(tk::focusedControl(w), kHelpText);  // F2 or the caret keys go on from the match
    }

    static void perform(tk::Window w, const Step& s) {
        const std::string_view box = std::string_view(s.shows).substr(s.shows.rfind('=', 0) == 0 ? 1 : 0);
        if (box.rfind("None found", 0) == 0 || box.rfind("No more found", 0) == 0)
            tk::testing::queueMessageBoxAnswer(tk::IDOK);
        const std::string& a = s.action;
        if (a.rfind("find ", 0) == 0)
            findVia(w, a.substr(5), true);
        else if (a.rfind("find~ ", 0) == 0)
            findVia(w, a.substr(6), false);
        else if (a == "cancel")
            findVia(w, "sword", true, false);
        else if (a == "next")
            tk::testing::pressKey(w, 0, tk::VK_F3);
        else if (a == "prev")
            tk::testing::pressKey(w, 0, tk::VK_F3, tk::FSHIFT);
        else if (a == "escape")
            tk::testing::pressKey(w, 0, tk::VK_ESCAPE);
        else
            ADD_FAILURE() << "unknown step " << a;
    }
};

const std::vector<FindCase> kCases = {
    {"accented capitals in the key and in the text match their small letters",
     {"CAF\xC9 caf\xE9",
      "\xC9"
      "COLE"},
     {{"find caf\xC9", "1:1"},
      {"next", "1:6"},
      {"find \xE9"
       "cole",
       "2:1"}}},
    {"capitals in the key find every spelling",
     {"word Word", "WORD"},
     {{"find WORD", "1:1"}, {"next", "1:6"}, {"next", "2:1"}, {"next", "No more found 2:1"}}},
    {"whole words only: not inside longer words, but before a full stop, a line break, at both ends",
     {"swordfish sword.", "resword\r\nsword\r\nsword2", "\xE9sword"},
     {{"find sword", "1:11"}, {"next", "2:10"}, {"next", "3:2"}, {"next", "No more found 3:2"}}},
    {"whole word at the very start and end of a topic",
     {"x", "sword", "a sword"},
     {{"find sword", "2:1"}, {"next", "3:3"}, {"prev", "2:1"}}},
    {"without whole word the inner matches count",
     {"swordfish sword.", "resword\r\nsword"},
     {{"find~ sword", "1:1"}, {"next", "1:11"}, {"next", "2:3"}, {"next", "2:10"}, {"prev", "2:3"}}},
    {"Prev over topics holding the key only inside longer words ends with No more found",
     {"swordfish", "resword", "sword"},
     {{"find sword", "3:1"}, {"prev", "No more found 3:1"}, {"prev", "No more found 3:1"}}},
    {"Prev steps back through the topics, skipping rejected candidates",
     {"sword", "swordfish resword", "the sword"},
     {{"find sword", "1:1"}, {"next", "3:5"}, {"prev", "1:1"}, {"prev", "No more found 1:1"}}},
    {"Next after the last match selects it again, every time",
     {"one key", "two"},
     {{"find key", "1:5"}, {"next", "No more found 1:5"}, {"next", "No more found 1:5"}}},
    {"a key of two equal letters is found at 1 and 2 of three such letters",
     {"aaa"},
     {{"find~ aa", "1:1"}, {"next", "1:2"}, {"next", "No more found 1:2"}}},
    {"a key of blanks only searches nothing and ends the earlier search",
     {"sword"},
     {{"find sword", "1:1"}, {"find    ", "=1:1"}, {"next", "=1:1"}}},
    {"a cancelled dialog ends the search: F3 then does nothing",
     {"sword sword"},
     {{"find sword", "1:1"}, {"cancel", "=1:1"}, {"next", "=1:1"}, {"prev", "=1:1"}}},
    {"None found for a key that occurs nowhere, also after a search with matches",
     {"sword", "shield"},
     {{"find sword", "1:1"}, {"find spear", "None found"}, {"next", "None found"}}},
    {"a new search starts again at the first topic",
     {"spear", "x", "sword"},
     {{"find sword", "3:1"}, {"find spear", "1:1"}}},
    {"a rejected candidate is tried again one place on", {"a---"}, {{"find --", "1:3"}}},
    {"a key of one letter moves on in both directions",
     {"abab", "b"},
     {{"find~ a", "1:1"},
      {"next", "1:3"},
      {"next", "No more found 1:3"},
      {"prev", "1:1"},
      {"prev", "No more found 1:1"}}},
    {"a lone line feed or carriage return counts as one character",
     {"one\ntwo sword", "x\ry\r\nsword\nsword"},
     {{"find sword", "1:9"}, {"next", "2:6"}, {"next", "2:12"}, {"prev", "2:6"}}},
    {"Prev with no match ever shows No more found and nothing else",
     {"sword", "shield"},
     {{"find spear", "None found"}, {"prev", "=No more found"}}},
    {"Escape ends the search and removes the selection",
     {"sword"},
     {{"find sword", "1:1"}, {"escape", "="}, {"next", "="}}},
};

TEST_F(HelpFindTest, FindNextAndPrevStepAsTheUserSeesThem) {
    for (const FindCase& c : kCases) {
        SCOPED_TRACE(c.name);
        helpFind = HelpFindState{};
        openOn(c.texts, [&](tk::Window w) {
            for (const Step& s : c.steps) {
                SCOPED_TRACE(s.action);
                const std::size_t before = messageBoxes().size();
                perform(w, s);
                const bool unchanged = s.shows.rfind('=', 0) == 0;
                EXPECT_EQ(shown(w, before), unchanged ? s.shows.substr(1) : s.shows);
                if (!unchanged && s.shows.rfind("None found", 0) != 0) expectMarked(w);
            }
        });
    }
}

TEST_F(HelpFindTest, NoneFoundGivesTheTreeTheFocusOnTheShownTopic) {
    openOn({"alpha", "beta"}, [&](tk::Window w) {
        tk::treeSelect(w, kHelpTree, helpState.topicItems(2));
        tk::setFocus(w, kHelpText);
        tk::testing::queueMessageBoxAnswer(tk::IDOK);
        findVia(w, "Gamma", true);
        ASSERT_EQ(messageBoxes().size(), 1u);
        EXPECT_EQ(messageBoxes()[0].text, "None found");
        EXPECT_EQ(messageBoxes()[0].caption, "gamma");
        EXPECT_EQ(tk::focusedControl(w), kHelpTree);
        EXPECT_EQ(tk::treeSelected(w, kHelpTree), helpState.topicItems(2));
        EXPECT_EQ(helpState.currentTopic, 2);
    });
}

// The match's topic stays marked while the tree has no selection: F2 goes to the tree on it, and back.
TEST_F(HelpFindTest, F2AfterAMatchGoesToTheTreeOnItsTopic) {
    openOn({"alpha", "the key", "gamma"}, [&](tk::Window w) {
        findVia(w, "key", true);
        ASSERT_EQ(shown(w, 0), "2:5");
        tk::testing::pressKey(w, kHelpText, tk::VK_F1 + 1);  // F2
        EXPECT_EQ(tk::focusedControl(w), kHelpTree);
        EXPECT_EQ(tk::treeSelected(w, kHelpTree), helpState.topicItems(2));
        EXPECT_FALSE(tk::treeIsBold(w, kHelpTree, helpState.topicItems(2)));
        // Back in the text the earlier selection is gone and the topic is bold again.
        tk::setTextSelection(w, kHelpText, 4, 7);
        tk::testing::pressKey(w, kHelpTree, tk::VK_F1 + 1);
        EXPECT_EQ(tk::focusedControl(w), kHelpText);
        int start = 0, end = 0;
        tk::textSelection(w, kHelpText, start, end);
        EXPECT_EQ(start, end);
        EXPECT_TRUE(tk::treeIsBold(w, kHelpTree, helpState.topicItems(2)));
    });
}

TEST_F(HelpFindTest, ChoosingAnotherTopicTakesTheMarkAway) {
    openOn({"alpha", "the key", "gamma"}, [&](tk::Window w) {
        findVia(w, "key", true);
        ASSERT_TRUE(tk::treeIsBold(w, kHelpTree, helpState.topicItems(2)));
        tk::treeSelect(w, kHelpTree, helpState.topicItems(3));
        EXPECT_FALSE(tk::treeIsBold(w, kHelpTree, helpState.topicItems(2)));
        EXPECT_EQ(tk::text(w, kHelpText), "gamma");
    });
}

TEST_F(HelpFindTest, TheSearchResumesFromWhereTheUserPutTheCaret) {
    openOn({"key one key two key three"}, [&](tk::Window w) {
        findVia(w, "key", true);
        EXPECT_EQ(shown(w, 0), "1:1");
        // A click in the pane moves the caret past the second key; F3 goes on from there.
        tk::setTextSelection(w, kHelpText, 12, 12);
        tk::testing::pressKey(w, kHelpText, tk::VK_F3);
        EXPECT_EQ(shown(w, 0), "1:17");
        tk::setTextSelection(w, kHelpText, 10, 10);
        tk::testing::pressKey(w, kHelpText, tk::VK_F3, tk::FSHIFT);
        EXPECT_EQ(shown(w, 0), "1:9");
    });
}

TEST_F(HelpFindTest, TheSearchOutlivesTheWindowAndStaysWithinAShorterFile) {
    openOn({"a", "b", "c", "key"}, [&](tk::Window w) {
        findVia(w, "key", true);
        EXPECT_EQ(shown(w, 0), "4:1");
    });
    EXPECT_EQ(helpFind.searchTopic, 4);
    // The next opening has a file of two topics: F3 goes on in the topics it has.
    openOn({"key", "no"}, [&](tk::Window w) {
        EXPECT_EQ(helpFind.lastMatchItem, 0);
        EXPECT_LE(helpFind.searchTopic, 2);
        tk::testing::queueMessageBoxAnswer(tk::IDOK);
        tk::testing::pressKey(w, 0, tk::VK_F3);
        ASSERT_EQ(messageBoxes().size(), 1u);
        // The last match of the earlier opening is gone with its tree: only the message shows.
        EXPECT_EQ(messageBoxes()[0].text, "No more found");
        tk::testing::pressKey(w, 0, tk::VK_F3, tk::FSHIFT);
        EXPECT_EQ(shown(w, 1), "1:1");
    });
}

TEST_F(HelpFindTest, TheDialogLooksAsItShouldAndItsPaneTakesNoInput) {
    openOn({"sword"}, [&](tk::Window w) {
        tk::setTextSelection(w, kHelpText, 3, 3);
        bool shownDialog = false;
        tk::testing::onWindowOpen(kFindDialogTitle, [&](tk::Window d) {
            shownDialog = true;
            int cw = 0, ch = 0;
            tk::clientSize(d, cw, ch);
            EXPECT_EQ(cw, 250);
            EXPECT_EQ(ch, 110);
            EXPECT_EQ(tk::text(d, kFindWholeWord), "Whole word");
            EXPECT_EQ(tk::text(d, tk::IDOK), "Ok");
            // The help window's keys wait while the dialog shows, and a click in the pane moves no caret.
            tk::testing::pressKey(w, kHelpText, tk::VK_F3);
            EXPECT_TRUE(messageBoxes().empty());
            tk::testing::pointerPress(w, 300, 60);
            tk::testing::pointerRelease(w, 300, 60);
            int start = 0, end = 0;
            tk::textSelection(w, kHelpText, start, end);
            EXPECT_EQ(start, 3);
            EXPECT_EQ(end, 3);
            tk::testing::typeText(d, kFindTextBox, "  Sword  ");
            tk::testing::click(d, kFindWholeWord);
            tk::testing::click(d, tk::IDOK);
        });
        tk::testing::pressKey(w, 0, 'F', tk::FCONTROL);
        EXPECT_TRUE(shownDialog);
        EXPECT_EQ(helpFind.searchText, "sword");
        EXPECT_FALSE(helpFind.wholeWord);
        EXPECT_EQ(shown(w, 0), "1:1");
        // The close box cancels as Escape does, and leaves the whole-word choice alone.
        tk::testing::onWindowOpen(kFindDialogTitle, [&](tk::Window d) { tk::testing::closeBox(d); });
        tk::testing::pressKey(w, 0, 'F', tk::FCONTROL);
        EXPECT_EQ(helpFind.searchText, "");
        EXPECT_FALSE(helpFind.wholeWord);
    });
}

// The program's own help: F3 visits every whole "savings" of it in tree order, then says "No more found".
TEST_F(HelpFindTest, F3WalksThroughTheProgramsHelpToNoMoreFound) {
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    ASSERT_TRUE(readHelpFile(PURSELY_HELP_FILE, topics, count));
    std::vector<std::string> expected;
    for (int i = 1; i <= count; ++i) {
        const std::string t = lowerAnsi(topics(i).text);
        for (std::size_t at = t.find("savings"); at != std::string::npos; at = t.find("savings", at + 1))
            if (isWholeWordAt(t, static_cast<int>(at + 1), 7))
                expected.push_back(std::to_string(i) + ":" + std::to_string(at + 1));
    }
    ASSERT_GE(expected.size(), 3u) << "the help speaks of savings";
    bool ran = false;
    tk::testing::onWindowOpen(kDefaultHelpTitle, [&](tk::Window w) {
        ran = true;
        findVia(w, "Savings", true);
        std::vector<std::string> visited = {shown(w, 0)};
        for (std::size_t k = 1; k < expected.size(); ++k) {
            tk::testing::pressKey(w, 0, tk::VK_F3);
            visited.push_back(shown(w, 0));
        }
        EXPECT_EQ(visited, expected);
        tk::testing::queueMessageBoxAnswer(tk::IDOK);
        tk::testing::pressKey(w, 0, tk::VK_F3);
        EXPECT_EQ(shown(w, 0), "No more found " + expected.back());
        tk::endDialog(w);
    });
    openHelpWindow(PURSELY_HELP_FILE, "");
    EXPECT_TRUE(ran);
}

}  // namespace
