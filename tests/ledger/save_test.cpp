#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/ledger.h"
#include "ledger_fixtures.h"
#include "tests/support/files.h"

namespace {

int entriesIn(const std::string& folder) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
        closedir(d);
    }
    return n;
}

class SafeSave : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pursely-save-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        target = folder + "/budget.bgt";
        st = lunchLedger();
        st.dirty = 1;
    }
    void TearDown() override {
        setWriteFaultForTesting(-1);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder, target;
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

TEST_F(SafeSave, NewFileGetsTheUmaskModeAndOldFileKeepsItsMode) {
    const mode_t old = umask(027);
    ASSERT_TRUE(writeBudgetFile(st, target).ok);
    umask(old);
    struct stat s {};
    ASSERT_EQ(stat(target.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0640u);
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ASSERT_TRUE(writeBudgetFile(st, target).ok);
    ASSERT_EQ(stat(target.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0604u);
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

TEST_F(SafeSave, DiskFullMidwayKeepsTheOldFile) {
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
        EXPECT_EQ(entriesIn(folder), 1) << "temporary file left behind";
    }
    setWriteFaultForTesting(size);
    EXPECT_TRUE(writeBudgetFile(st, target).ok);  // exactly enough room
    EXPECT_EQ(readFile(target), kLunchFile);
    setWriteFaultForTesting(-1);
}

}  // namespace
