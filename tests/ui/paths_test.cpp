// Budget-file paths from the command line as the file system names them: shown right, made absolute
// without losing what a linked folder means, and passed whole whatever they hold.
#include <unistd.h>

#include <filesystem>

#include "ui_test_support.h"

namespace {

// Runs act with the current folder set to folder, and sets it back.
void inFolder(const std::string& folder, const std::function<void()>& act) {
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    act();
    ASSERT_EQ(::chdir(old), 0);
}

TEST_F(UiTest, ANonAsciiFileNameShowsAsTheFileSystemNamesIt) {
    const std::string file = writeBudget("Café budget.bgt", {{20240101, "Pay", 10, Income}});
    run(tk::joinCommandLine({file}), [&](tk::Window w) {
        EXPECT_EQ(ledger.budgetPath, file);
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(utf8FromAnsi(tk::statusText(w, kStatusBar, 1)), file);
    });
    // A message naming such a path names it right too: a folder under that name cannot be opened.
    std::filesystem::create_directory(path("Café.bgt"));
    tk::testing::queueMessageBoxAnswer(tk::IDOK);
    run(tk::joinCommandLine({path("Café.bgt")}), [&](tk::Window) {
        ASSERT_EQ(tk::testing::messageBoxes().size(), 1u);
        EXPECT_NE(utf8FromAnsi(tk::testing::messageBoxes()[0].text).find("/Café.bgt"), std::string::npos);
    });
}

TEST_F(UiTest, ARelativePathThroughALinkedFolderNamesTheFileTheShellWouldOpen) {
    // link -> real/sub, so link/.. is real: link/../x.bgt is real/x.bgt, not the x.bgt beside link.
    std::filesystem::create_directories(path("real/sub"));
    std::filesystem::create_directory_symlink(path("real/sub"), path("link"));
    const std::string real = writeBudget("real/x.bgt", {{20240101, "Pay", 10, Income}, {20240102, "Food", 4, Expense}});
    const std::string decoy = writeBudget("x.bgt", {{20240101, "Decoy", 1, Income}});
    const std::string decoyBytes = readFile(decoy);
    inFolder(dir, [&] {
        run("link/../x.bgt", [&](tk::Window w) {
            EXPECT_EQ(ledger.budgetPath, dir + "/link/../x.bgt");
            ASSERT_EQ(rowCount(), 2);
            // Save writes back to the file that was read.
            ledger.transactions(1).name.set("Wages");
            tk::testing::queueMessageBoxAnswer(tk::IDYES);
            give(w, kCmdSave);
        });
    });
    EXPECT_NE(readFile(real).find("Wages"), std::string::npos);
    EXPECT_EQ(readFile(decoy), decoyBytes);
}

TEST_F(UiTest, AnArgumentHoldingABlankAndADoubleQuoteIsPassedWhole) {
    const std::string file = writeBudget("my \"big\" budget.bgt", {{20240101, "Pay", 10, Income}});
    run(tk::joinCommandLine({file, "second"}), [&](tk::Window w) {
        EXPECT_EQ(ledger.budgetPath, file);
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(tk::statusText(w, kStatusBar, 1), file);
    });
}

TEST(StartUpRules, JoinedArgumentsComeBackWhole) {
    const std::vector<std::vector<std::string>> lines = {
        {"plain.bgt", "b"},
        {"/x y/a b.bgt", "c"},
        {"a\"b.bgt", "\"lead", "trail\""},
        {"my \"big\" budget.bgt", "two  blanks"},
        {"\"", "x"},
    };
    for (const auto& args : lines) {
        const std::string tail = tk::joinCommandLine(args);
        for (std::size_t i = 0; i < args.size(); ++i)
            EXPECT_EQ(commandLineArgument(tail, static_cast<int>(i + 1)), args[i]) << tail;
        EXPECT_EQ(commandLineArgument(tail, static_cast<int>(args.size() + 1)), "") << tail;
    }
}

}  // namespace
