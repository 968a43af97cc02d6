// A scratch folder with a help file of given topics, and the help window opened on it with a test
// acting inside its loop. For the find and print tests of the help window.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "help/find_search.h"
#include "help/help_file.h"
#include "help/help_window.h"
#include "tests/support/files.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

struct TopicSource {
    std::string title, text;
    std::int32_t level = 0;
};

inline std::string helpBytesOf(const std::vector<TopicSource>& topics) {
    Array1<HelpTopic> t;
    t.recreate(static_cast<int>(topics.size()));
    for (int i = 1; i <= t.size(); ++i) {
        const TopicSource& s = topics[static_cast<std::size_t>(i - 1)];
        t(i).title = s.title;
        t(i).text = s.text;
        t(i).level = s.level;
    }
    return helpFileBytes(t, t.size());
}

class HelpFixture : public ::testing::Test {
  protected:
    ScratchFolder folder{"pursely-help"};

    void SetUp() override { helpFind = HelpFindState{}; }

    std::string helpFile() const { return folder.path("Pursely.ahp"); }
    void writeHelp(const std::vector<TopicSource>& topics) const { folder.write("Pursely.ahp", helpBytesOf(topics)); }
    // Opens the help window and runs act inside its loop; the window is closed afterwards.
    void openHelp(const std::function<void(tk::Window)>& act) const {
        bool ran = false;
        tk::testing::onWindowOpen(kDefaultHelpTitle, [&](tk::Window w) {
            ran = true;
            act(w);
            if (tk::isWindow(w)) tk::endDialog(w);
        });
        openHelpWindow(helpFile(), "");
        EXPECT_TRUE(ran);
    }
};
