// The program as installed into a staging root (build/stage, laid out as the package is): with the
// system folders put below that root, the install-folder rule sends its data to the staged data folder,
// where it finds the installed template and help file and saves private budget files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ledger/ledger.h"
#include "tests/support/run_command.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

const std::string kStage = PURSELY_STAGE;
const std::string kStagedProgram = kStage + "/opt/Tamsoria/Pursely/pursely";
const std::string kStagedData = kStage + "/var/opt/Tamsoria/Pursely/";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string leafOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

class Staged : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kStagedProgram)) << "the build was not staged into " << kStage;
        fs::remove(kStagedData + "household.bgt");
        ledger = LedgerState{};
        setSystemFolderRoot(kStage);
    }
    void TearDown() override {
        setSystemFolderRoot("");
        fs::remove(kStagedData + "household.bgt");
    }
};

TEST_F(Staged, ProgramReadsTheInstalledDataAndSavesPrivateFiles) {
    bool ran = false;
    tk::testing::onWindowOpen(kMainTitle, [&](tk::Window w) {
        ran = true;
        EXPECT_EQ(ledger.dataFolder, kStagedData);
        // Every data file the build puts beside the program was installed, unchanged.
        for (const std::string& path : {ledger.templatePath, ledger.helpPath}) {
            const std::string built = PURSELY_BUILD_BIN "/" + leafOf(path);
            if (!fs::exists(built)) continue;
            EXPECT_TRUE(isExistingFile(path)) << path;
            EXPECT_EQ(slurp(path), slurp(built)) << path;
        }
        // New takes the catalogs from the installed template; Open and Save start in the data folder.
        tk::testing::queueFileDialogAnswer(kStagedData + "household.bgt");
        tk::testing::menuCommand(w, kCmdNew);
        tk::testing::queueFileDialogAnswer("");
        tk::testing::menuCommand(w, kCmdOpen);
        ASSERT_EQ(tk::testing::fileDialogs().size(), 2u);
        for (const tk::testing::FileDialogRecord& d : tk::testing::fileDialogs())
            EXPECT_EQ(d.initialFolder, kStagedData) << d.title;
        tk::endDialog(w);
    });
    runProgram("", kStagedProgram);
    ASSERT_TRUE(ran);

    LedgerState fromTemplate;
    fromTemplate.templatePath = kStagedData + "Pursely.ini";
    readCategoryTemplate(fromTemplate);
    ASSERT_GT(fromTemplate.expenseCount, 0);
    LedgerState saved;
    readBudgetFile(saved, kStagedData + "household.bgt");
    ASSERT_EQ(saved.expenseCount, fromTemplate.expenseCount);
    ASSERT_EQ(saved.incomeCount, fromTemplate.incomeCount);
    for (int i = 1; i <= saved.expenseCount; ++i)
        EXPECT_EQ(saved.expenseCategories(i).name.trimmed(), fromTemplate.expenseCategories(i).name.trimmed());

    struct stat st {};
    ASSERT_EQ(::stat((kStagedData + "household.bgt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "a budget file is its owner's alone";
    ASSERT_EQ(::stat(kStagedData.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u) << "every user saves here and removes only their own files";
}

// The staged program itself: the same rule through the same seam, and a start on a budget file.
TEST_F(Staged, StagedProgramUsesTheStagedDataFolder) {
    const std::string help =
        " env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + shellQuoted(kStagedProgram) + " --help";
    EXPECT_THAT(runCommand("PURSELY_SYSTEM_ROOT=" + shellQuoted(kStage + "/") + help).output,
                HasSubstr("Data folder of this copy: " + kStagedData + "\n"));
    // Without the root the staged copy is just a copy somewhere else: its data stays beside it.
    EXPECT_THAT(runCommand("env -u PURSELY_SYSTEM_ROOT" + help).output,
                HasSubstr("Data folder of this copy: " + kStage + "/opt/Tamsoria/Pursely/\n"));

    // Started offscreen on a budget file it keeps running until it is stopped.
    const CommandResult run =
        runCommand("PURSELY_SYSTEM_ROOT=" + shellQuoted(kStage) + " QT_QPA_PLATFORM=offscreen timeout 2 " +
                   shellQuoted(kStagedProgram) + " " + shellQuoted(PURSELY_EXAMPLE) + " 2>&1");
    EXPECT_EQ(run.status, 124) << run.output;
}

}  // namespace
