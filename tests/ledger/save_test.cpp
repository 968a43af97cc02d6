#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ledger/ledger.h"
#include "ledger_fixtures.h"
#include "tests/support/files.h"

namespace {

class SafeSave : public ::testing::Test {
  protected:
    void SetUp() override {
        st = lunchLedger();
        st.dirty = 1;
    }
    void TearDown() override {
        setWriteFaultForTesting(-1);
        setUnnamedTempForTesting(true);
    }
    ScratchFolder scratch{"pursely-save"};
    const std::string folder = scratch.path();
    const std::string target = scratch.path("budget.bgt");
    LedgerState st;
};

TEST_F(SafeSave, WritesTheBytesAndClearsDirty) {
    const WriteResult r = writeBudgetFile(st, target);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(r.reason.empty());
    EXPECT_EQ(readFile(target), kLunchFile);
    EXPECT_EQ(st.dirty, 0);
    EXPECT_EQ(entriesIn(folder), 1);  // no temporary file left behind
}

TEST_F(SafeSave, NewFileIsTheOwnersOnlyAndOldFileKeepsItsMode) {
    const mode_t old = umask(022);
    ASSERT_TRUE(writeBudgetFile(st, target).ok);
    umask(old);
    struct stat s {};
    ASSERT_EQ(stat(target.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0600u);
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ASSERT_TRUE(writeBudgetFile(st, target).ok);
    ASSERT_EQ(stat(target.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0604u);
}

// As in the installed program's data folder, which every user saves into.
TEST_F(SafeSave, AnotherUsersFileInASharedFolderIsLeftAndNamedAsSuch) {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    writeFile(target, "theirs");
    ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another, ordinary user: no gtest in here, the exit code tells.
        if (setgid(4242) != 0 || setuid(4242) != 0) _exit(3);
        const WriteResult r = writeBudgetFile(st, target);
        if (r.ok) _exit(1);
        _exit(r.reason.find("belongs to another user") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved over it, 2: another reason, 3: could not change user";
    EXPECT_EQ(readFile(target), "theirs");
    EXPECT_EQ(entriesIn(folder), 1);
}

TEST_F(SafeSave, ReplacesTheFileALinkPointsAt) {
    writeFile(target, "old");
    const std::string link = folder + "/link.bgt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(writeBudgetFile(st, link).ok);
    struct stat s {};
    ASSERT_EQ(lstat(link.c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode));
    EXPECT_EQ(readFile(target), kLunchFile);
}

struct FailureCase {
    const char* label;
    std::string (*path)(const std::string& folder);
    const char* reasonHas;
};

TEST_F(SafeSave, FailuresLeaveTheOldFileAndDirty) {
    writeFile(folder + "/plain", "I am a file");
    ::mkdir((folder + "/sub.bgt").c_str(), 0755);
    const FailureCase cases[] = {
        {"missing folder", [](const std::string& f) { return f + "/missing/budget.bgt"; }, "does not exist"},
        {"folder is a file", [](const std::string& f) { return f + "/plain/budget.bgt"; }, "does not exist"},
        {"target is a folder", [](const std::string& f) { return f + "/sub.bgt"; }, "is a folder"},
        {"empty path", [](const std::string&) { return std::string(); }, "No file name"},
        {"relative path", [](const std::string&) { return std::string("budget.bgt"); }, "not a full path"},
        {"folder only", [](const std::string& f) { return f + "/"; }, "names a folder"},
    };
    for (const auto& c : cases) {
        const WriteResult r = writeBudgetFile(st, c.path(folder));
        EXPECT_FALSE(r.ok) << c.label;
        EXPECT_NE(r.reason.find(c.reasonHas), std::string::npos) << c.label << ": " << r.reason;
        EXPECT_EQ(st.dirty, 1) << c.label;
    }
    EXPECT_EQ(readFile(folder + "/plain"), "I am a file");
    EXPECT_FALSE(std::ifstream("budget.bgt").good());
}

TEST_F(SafeSave, ReadOnlyFolderIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write in a read-only folder; the fault seam covers this as root";
    writeFile(target, "the old budget");
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const WriteResult r = writeBudgetFile(st, target);
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("Permission denied"), std::string::npos) << r.reason;
    EXPECT_EQ(st.dirty, 1);
    EXPECT_EQ(readFile(target), "the old budget");
}

// Both kinds of temporary file: the unnamed one, and the named one of file systems without it.
TEST_F(SafeSave, DiskFullMidwayKeepsTheOldFile) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        setUnnamedTempForTesting(unnamed);
        writeFile(target, "the old budget");
        const long long size = static_cast<long long>(std::string(kLunchFile).size());
        for (long long after : {0LL, 1LL, 50LL, size - 1}) {
            setWriteFaultForTesting(after);
            const WriteResult r = writeBudgetFile(st, target);
            EXPECT_FALSE(r.ok) << after;
            EXPECT_NE(r.reason.find("Disk full"), std::string::npos) << r.reason;
            EXPECT_NE(r.reason.find(target), std::string::npos) << r.reason;
            EXPECT_EQ(st.dirty, 1);
            EXPECT_EQ(readFile(target), "the old budget");
            EXPECT_EQ(entriesBesideBackups(folder), 1) << "temporary file left behind";
        }
        setWriteFaultForTesting(size);
        EXPECT_TRUE(writeBudgetFile(st, target).ok);  // exactly enough room
        EXPECT_EQ(readFile(target), kLunchFile);
        EXPECT_EQ(entriesBesideBackups(folder), 1);
        setWriteFaultForTesting(-1);
        // A long name still leaves room for the temporary one, and an old 0600 file stays 0600.
        const std::string longTarget = folder + "/" + std::string(250, 'x') + ".bgt";
        writeFile(longTarget, "old");
        ASSERT_EQ(chmod(longTarget.c_str(), 0600), 0);
        ASSERT_TRUE(writeBudgetFile(st, longTarget).ok);
        struct stat s {};
        ASSERT_EQ(stat(longTarget.c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 07777, 0600u);
        ASSERT_EQ(unlink(longTarget.c_str()), 0);
        st.dirty = 1;
    }
}

}  // namespace
