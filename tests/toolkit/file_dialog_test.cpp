// What the file dialogs offer: the filter texts as given, and the files each filter shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"
#include "tests/support/files.h"

namespace {

using namespace tk;
namespace tt = tk::testing;

TEST(FileDialogFilters, PairsShowAsGivenAndAllFilesMatchesEveryFile) {
    const std::vector<FileFilter> pairs = {{"Pursely (*.bgt)", "*.bgt"}, {"All Files (*.*)", "*.*"}};
    EXPECT_EQ(tt::fileDialogFilterTexts(pairs), (std::vector<std::string>{"Pursely (*.bgt)", "All Files (*.*)"}));
    struct Case {
        int filter;
        const char* name;
        bool shown;
    };
    const Case cases[] = {{1, "home.bgt", true},
                          {1, "notes.txt", false},
                          {2, "notes.txt", true},
                          {2, "README", true},
                          {2, "home.bgt", true}};
    for (const Case& c : cases)
        EXPECT_EQ(tt::fileDialogFilterMatches(pairs, c.filter, c.name), c.shown) << c.filter << " " << c.name;
}

// Qt's own file dialog keeps its history in a settings file; the program keeps no file of settings.
TEST(FileDialogSettings, TheDialogWritesNoSettingsFile) {
    const ScratchFolder folder("pursely-dialog");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/root";
    tt::openAndCancelFileDialog(folder.path());  // the dialog saves its settings as it closes
    const std::string where = tt::qtOwnSettingsFile();
    EXPECT_NE(where.rfind(home + "/", 0), 0u) << where;
    EXPECT_FALSE(tt::qtOwnSettingsFileExists()) << where;
}

}  // namespace
