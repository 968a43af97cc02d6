// What the file commands do with a file that cannot be read or that someone else changed: the user is
// told, and no save writes over such a file unless the user picks it again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/backups.h"
#include "ui_test_support.h"

namespace {

const std::vector<Tx> kTwo = {{20240101, "Pay", 10, Income}, {20240102, "Food", 4, Expense}};

// Files that are there but cannot be read; each makes itself in the folder and says why it fails.
struct Unreadable {
    const char* what;
    std::string (*make)(const std::string& dir);
    const char* reason;
};

const Unreadable kUnreadable[] = {
    {"a pipe",
     [](const std::string& dir) {
         const std::string p = dir + "/pipe.bgt";
         ::mkfifo(p.c_str(), 0600);
         return p;
     },
     "not a regular file"},
    {"a file past the size limit",
     [](const std::string& dir) {
         const std::string p = dir + "/huge.bgt";
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0600);
         if (fd >= 0) {
             (void)::ftruncate(fd, kMaxBudgetFileBytes + 1);  // sparse: no disk is used
             ::close(fd);
         }
         return p;
     },
     "are not read"},
};

TEST_F(UiTest, AnUnreadableFileAtStartUpIsToldAndNeverSavedOver) {
    for (const Unreadable& c : kUnreadable) {
        SCOPED_TRACE(c.what);
        startAfresh();
        const std::string file = c.make(dir);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        queueMessageBoxAnswer(tk::IDOK);
        run(quoted(file), [&](tk::Window w) {
            ASSERT_EQ(messageBoxes().size(), 1u);
            EXPECT_EQ(messageBoxes()[0].caption, "Open File");
            EXPECT_THAT(messageBoxes()[0].text, HasSubstr(file));
            EXPECT_THAT(messageBoxes()[0].text, HasSubstr(c.reason));
            EXPECT_EQ(rowCount(), 0);
            EXPECT_EQ(ledger.budgetPath, "");
            EXPECT_EQ(tk::statusText(w, kStatusBar, 1), "");
            // Save has no file to write: it asks for a name, and Cancel writes nothing.
            queueFileDialogAnswer("");
            queueMessageBoxAnswer(tk::IDYES);
            tk::testing::menuCommand(w, kCmdSave);
            EXPECT_EQ(fileDialogs().size(), 1u);
        });
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        ::unlink(file.c_str());
    }
}

TEST_F(UiTest, OpenOfAnUnreadableFileKeepsTheLedgerOnScreen) {
    const std::string mine = writeBudget("mine.bgt", kTwo);
    for (const Unreadable& c : kUnreadable) {
        SCOPED_TRACE(c.what);
        startAfresh();
        const std::string file = c.make(dir);
        run(quoted(mine), [&](tk::Window w) {
            ASSERT_EQ(rowCount(), 2);
            queueFileDialogAnswer(file);
            queueMessageBoxAnswer(tk::IDOK);
            tk::testing::menuCommand(w, kCmdOpen);
            ASSERT_EQ(messageBoxes().size(), 1u);
            EXPECT_EQ(messageBoxes()[0].caption, "Open File");
            EXPECT_THAT(messageBoxes()[0].text, HasSubstr(file));
            EXPECT_THAT(messageBoxes()[0].text, HasSubstr(c.reason));
            EXPECT_EQ(rowCount(), 2);
            EXPECT_EQ(ledger.budgetPath, mine);
        });
        ::unlink(file.c_str());
    }
}

struct ChangedCase {
    const char* what;
    int answer;          // to "has been changed on disk"
    std::string saveAs;  // the name chosen in the Save As offered after No ("" cancels)
    bool overwritten;
};

TEST_F(UiTest, SaveAsksBeforeWritingOverAFileChangedOnDisk) {
    const std::string theirs = "\"1.11\"\r\n0,0\r\n0\r\n";
    const ChangedCase cases[] = {
        {"Yes overwrites", tk::IDYES, "", true},
        {"No and Cancel writes nothing", tk::IDNO, "", false},
        {"No keeps both", tk::IDNO, "copy.bgt", false},
    };
    for (const ChangedCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        const std::string file = writeBudget("shared.bgt", kTwo);
        run(quoted(file), [&](tk::Window w) {
            // Someone else writes the file meanwhile (a new file under the name, as editors do).
            writeFile(file + ".new", theirs);
            ASSERT_EQ(::rename((file + ".new").c_str(), file.c_str()), 0);
            queueMessageBoxAnswer(tk::IDYES);  // "Save this file now?"
            queueMessageBoxAnswer(c.answer);
            if (c.answer == tk::IDNO) queueFileDialogAnswer(c.saveAs.empty() ? "" : path(c.saveAs));
            tk::testing::menuCommand(w, kCmdSave);
            ASSERT_EQ(messageBoxes().size(), 2u);
            EXPECT_EQ(messageBoxes()[1].caption, "Save File");
            EXPECT_THAT(messageBoxes()[1].text, HasSubstr(file));
            EXPECT_THAT(messageBoxes()[1].text, HasSubstr("changed on disk"));
            EXPECT_EQ(fileDialogs().size(), c.answer == tk::IDNO ? 1u : 0u);
            // Saved once, the file is the program's own again: no second question.
            if (c.overwritten) {
                queueMessageBoxAnswer(tk::IDYES);
                tk::testing::menuCommand(w, kCmdSave);
                EXPECT_EQ(messageBoxes().size(), 3u);
            }
        });
        EXPECT_EQ(readFile(file) == theirs, !c.overwritten);
        if (!c.saveAs.empty()) {
            LedgerState copy;
            EXPECT_TRUE(readBudgetFile(copy, path(c.saveAs)).opened);
            EXPECT_EQ(copy.transactionCount, 2);
        }
        ::unlink(file.c_str());
    }
}

// A save keeps the file it replaces beside it; when it cannot, the save goes on and the status bar says so.
TEST_F(UiTest, TheStatusBarSaysWhenNoBackupWasMade) {
    const std::string names[] = {"short.bgt", std::string(240, 'x') + ".bgt"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        startAfresh();
        const std::string file = writeBudget(name, kTwo);
        run(quoted(file), [&](tk::Window w) {
            ledger.dirty = 1;
            queueMessageBoxAnswer(tk::IDYES);  // "Save this file now?"
            tk::testing::menuCommand(w, kCmdSave);
            EXPECT_EQ(ledger.dirty, 0);
            const std::string status = tk::statusText(w, kStatusBar, 1);
            if (name.size() < 100) {
                EXPECT_EQ(status, file);
            } else {
                // What happened first, where a long path cannot push it out of sight.
                EXPECT_EQ(status, "No backup was made (the name of the backup would be too long); the save of " + file +
                                      " went on.    " + file);
            }
        });
        std::string error;
        EXPECT_EQ(listBackups(file, error).size(), name.size() < 100 ? 1u : 0u);
    }
}

}  // namespace
