// What the file dialogs offer: the filter texts as given, and the files each filter shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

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

}  // namespace
