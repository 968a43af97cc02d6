#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ledger/digest.h"
#include "ledger/ledger.h"
#include "ledger_fixtures.h"
#include "tests/support/files.h"
#include "tools/budget_generator.h"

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
        setProcFdFolderForTesting("");
        setSaveLimitForTesting(-1);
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

// What a failed write tells the user, by the error the disk gave; the old file stays either way.
TEST_F(SafeSave, WriteErrorsAreToldInTheirOwnWords) {
    const struct {
        int error;
        std::string reason;
    } cases[] = {
        {ENOSPC, "Disk full: there is no room left to write " + target + "."},
        {EIO, "The disk reported an input/output error while writing " + target + "."},
        {EROFS, "The folder " + folder + " is on a disk that is read-only."},
        {ENOMEM, "There is not enough memory to save " + target + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        writeFile(target, "the old budget");
        setWriteFaultForTesting(10, c.error);
        const WriteResult r = writeBudgetFile(st, target);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(st.dirty, 1);
        EXPECT_EQ(readFile(target), "the old budget");
    }
}

// The stamp of a read or a save against what another program did to the file since.
struct StampCase {
    const char* what;
    std::function<void(const std::string& target)> meddle;
    bool told;  // true: changedOnDisk, nothing written
};

TEST_F(SafeSave, AFileChangedSinceItWasReadIsNotOverwritten) {
    const StampCase cases[] = {
        {"nothing", [](const std::string&) {}, false},
        {"the same size written, the time put back",
         [](const std::string& t) {
             struct stat s {};
             ::stat(t.c_str(), &s);
             std::string other = readFile(t);
             other[other.size() - 3] = '9';
             writeFile(t, other);
             const struct timespec times[2] = {s.st_atim, s.st_mtim};
             ::utimensat(AT_FDCWD, t.c_str(), times, 0);
         },
         true},
        {"only touched", [](const std::string& t) { ::utimensat(AT_FDCWD, t.c_str(), nullptr, 0); }, false},
        {"replaced by another file",
         [](const std::string& t) {
             writeFile(t + ".new", readFile(t));
             ::rename((t + ".new").c_str(), t.c_str());
         },
         true},
        {"removed", [](const std::string& t) { ::unlink(t.c_str()); }, false},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(target, kLunchFile);
        LedgerState mine;
        ASSERT_TRUE(readBudgetFile(mine, target).opened);
        mine.transactions(1).amount = 13.5f;
        mine.dirty = 1;
        c.meddle(target);
        const std::string before = readFile(target);
        const WriteResult r = writeBudgetFileIfUnchanged(mine, target, mine.budgetStamp);
        EXPECT_EQ(r.changedOnDisk, c.told) << r.reason;
        EXPECT_EQ(r.ok, !c.told) << r.reason;
        if (c.told) {
            EXPECT_EQ(readFile(target), before);
            EXPECT_EQ(mine.dirty, 1);
            EXPECT_NE(r.reason.find("has been changed on disk"), std::string::npos) << r.reason;
        } else {
            EXPECT_EQ(readFile(target), budgetFileBytes(mine));
            // The stamp of the save itself is good for the next one.
            mine.dirty = 1;
            EXPECT_TRUE(writeBudgetFileIfUnchanged(mine, target, mine.budgetStamp).ok);
        }
    }
    // A file that appeared under a name that was new when the ledger was made.
    ::unlink(target.c_str());
    writeFile(target, "someone else's");
    const WriteResult r = writeBudgetFileIfUnchanged(st, target, FileStamp{});
    EXPECT_TRUE(r.changedOnDisk);
    EXPECT_EQ(readFile(target), "someone else's");
}

// Two programs save the same file from the same read, 200 times: one saves, the other is told, and
// the file is always the whole ledger of the one that saved.
TEST_F(SafeSave, OfTwoSaversTheSecondIsAlwaysTold) {
    // In memory where there is a memory file system: the lock and the check are under test, not the disk.
    std::string memory = "/dev/shm/pursely-savers-XXXXXX";
    const bool inMemory = ::mkdtemp(memory.data()) != nullptr;
    const std::string target = inMemory ? memory + "/budget.bgt" : this->target;
    writeFile(target, kLunchFile);
    int bothSaved = 0, noneSaved = 0, notWhole = 0, failed = 0;
    for (int round = 0; round < 200; ++round) {
        const FileStamp stamp = fileStampOf(target);
        std::string bytes[2];
        LedgerState mine[2];
        for (int k = 0; k < 2; ++k) {
            mine[k] = lunchLedger();
            mine[k].transactions(1).name.set((k == 0 ? "A" : "B") + std::to_string(round));
            mine[k].dirty = 1;
            bytes[k] = budgetFileBytes(mine[k]);
        }
        // Two children, as two programs, both let go at once.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t pids[2];
        for (int k = 0; k < 2; ++k) {
            pids[k] = fork();
            ASSERT_GE(pids[k], 0);
            if (pids[k] == 0) {
                char c;
                (void)!read(go[0], &c, 1);
                const WriteResult r = writeBudgetFileIfUnchanged(mine[k], target, stamp);
                if (!r.ok && !r.changedOnDisk) fprintf(stderr, "saver %d: %s\n", k, r.reason.c_str());
                _exit(r.ok ? 0 : r.changedOnDisk ? 1 : 2);
            }
        }
        (void)!write(go[1], "gg", 2);
        int codes[2];
        for (int k = 0; k < 2; ++k) {
            int status = 0;
            waitpid(pids[k], &status, 0);
            codes[k] = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
        }
        close(go[0]);
        close(go[1]);
        if (codes[0] > 1 || codes[1] > 1) ++failed;
        if (codes[0] == 0 && codes[1] == 0) ++bothSaved;
        if (codes[0] != 0 && codes[1] != 0) ++noneSaved;
        const std::string now = readFile(target);
        if (now != bytes[0] && now != bytes[1]) ++notWhole;
        if (codes[0] == 0 && now != bytes[0]) ++notWhole;
        if (codes[1] == 0 && now != bytes[1]) ++notWhole;
    }
    if (inMemory) std::filesystem::remove_all(memory);
    EXPECT_EQ(bothSaved, 0);
    EXPECT_EQ(noneSaved, 0);
    EXPECT_EQ(notWhole, 0);
    EXPECT_EQ(failed, 0);
}

TEST_F(SafeSave, WhatIsSavedReadsBack) {
    writeFile(target, "the old budget");
    const long long size = static_cast<long long>(std::string(kLunchFile).size());
    setSaveLimitForTesting(size - 1);
    const WriteResult r = writeBudgetFile(st, target);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("too large to save"), std::string::npos) << r.reason;
    EXPECT_EQ(st.dirty, 1);
    EXPECT_EQ(readFile(target), "the old budget");
    EXPECT_EQ(entriesIn(folder), 1);
    setSaveLimitForTesting(size);
    EXPECT_TRUE(writeBudgetFile(st, target).ok);
    // The save stops where the reader would refuse the file.
    setSaveLimitForTesting(-1);
    LedgerState back;
    EXPECT_TRUE(readBudgetFile(back, target).opened);
}

TEST_F(SafeSave, WithoutProcTheTemporaryFileHasAName) {
    writeFile(target, "old");
    setProcFdFolderForTesting("/nonexistent/fd/");
    const WriteResult r = writeBudgetFile(st, target);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(readFile(target), kLunchFile);
    EXPECT_EQ(entriesBesideBackups(folder), 1);
    // And a new file the same way.
    ASSERT_TRUE(writeBudgetFile(st, folder + "/new.bgt").ok);
    EXPECT_EQ(readFile(folder + "/new.bgt"), kLunchFile);
}

// A killed save leaves one temporary file; the next save removes the user's own that are a minute old.
TEST_F(SafeSave, OwnLeftoversOfAKilledSaveAreRemoved) {
    const auto plant = [&](const std::string& name, int secondsAgo) {
        writeFile(folder + "/" + name, "partial");
        const struct timespec t[2] = {{::time(nullptr) - secondsAgo, 0}, {::time(nullptr) - secondsAgo, 0}};
        ::utimensat(AT_FDCWD, (folder + "/" + name).c_str(), t, 0);
    };
    plant(".pursely-0123456789abcdefgh.tmp", 120);  // ours, old: goes
    plant(".pursely-0123456789abcdefgi.tmp", 10);   // ours, but perhaps a save going on now: stays
    plant(".pursely-notoneofours.tmp", 120);        // not a name the save makes: stays
    plant("pursely-0123456789abcdefgh.tmp", 120);   // nor this
    ASSERT_EQ(::symlink("x", (folder + "/.pursely-0123456789abcdefgj.tmp").c_str()), 0);  // not a file: stays
    ASSERT_TRUE(writeBudgetFile(st, target).ok);
    EXPECT_FALSE(std::ifstream(folder + "/.pursely-0123456789abcdefgh.tmp").good());
    EXPECT_TRUE(std::ifstream(folder + "/.pursely-0123456789abcdefgi.tmp").good());
    EXPECT_TRUE(std::ifstream(folder + "/.pursely-notoneofours.tmp").good());
    EXPECT_TRUE(std::ifstream(folder + "/pursely-0123456789abcdefgh.tmp").good());
    EXPECT_EQ(entriesIn(folder), 5);
}

TEST_F(SafeSave, ADanglingLinksMissingFolderIsNamedAsAFolder) {
    const std::string link = folder + "/link.bgt";
    ASSERT_EQ(::symlink((folder + "/gone/budget.bgt").c_str(), link.c_str()), 0);
    const WriteResult r = writeBudgetFile(st, link);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("The folder " + folder + "/gone does not exist."), std::string::npos) << r.reason;
}

// The digest a save takes of the bytes on their way out is the one a read takes of the file, however the
// bytes were cut into pieces: else every save would look changed on disk to the next.
TEST_F(SafeSave, TheDigestOfASaveIsTheDigestOfTheFile) {
    GeneratorOptions o;
    o.transactions = 60000;  // several of the writer's chunks
    o.seed = 5;
    LedgerState big = generateLedger(o);
    // On one thread, and on several, where the digest is taken beside the writes.
    for (const unsigned threads : {1u, 3u, 0u}) {
        ParallelReading p;
        p.threads = threads;
        setParallelReadingForTesting(p);
        ASSERT_TRUE(writeBudgetFile(big, target).ok);
        EXPECT_TRUE(big.budgetStamp.hasDigest);
        EXPECT_EQ(big.budgetStamp.digest, ledger_detail::contentDigest(readFile(target))) << threads << " threads";
    }
    const std::string bytes = readFile(target);
    ASSERT_GT(bytes.size(), 2u << 20);
    LedgerState back;
    ASSERT_TRUE(readBudgetFile(back, target).opened);
    EXPECT_EQ(back.budgetStamp.digest, big.budgetStamp.digest);
    for (const std::size_t piece : {1u, 7u, 31u, 32u, 33u, 63u, 64u, 65u, 4096u, 1000003u}) {
        ledger_detail::ContentDigest d;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            d.add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(d.value(), big.budgetStamp.digest) << piece;
    }
    EXPECT_NE(ledger_detail::contentDigest(bytes.substr(1)), big.budgetStamp.digest);
}

}  // namespace
