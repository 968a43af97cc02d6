// Reading and saving where a real machine makes it hard: pipes, devices, huge and sparse files, links,
// hard links, read-only files and files of another user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ledger/ledger.h"
#include "ledger_fixtures.h"
#include "tests/support/files.h"

namespace {

class OddFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);  // another user may work here too
    }
    ScratchFolder scratch{"pursely-odd"};
    // Must stay declared after scratch, because members are initialised in that order and this one
    // reads the other.
    const std::string folder = scratch.path();
};

// One path that must not be read. make creates it in the test's folder and returns it; reason is a
// piece of text the error has to contain.
struct OddInput {
    const char* what;
    std::function<std::string(const std::string& folder)> make;
    const char* reason;
};

TEST_F(OddFiles, OnlyRegularFilesWithinTheLimitAreRead) {
    const OddInput cases[] = {
        {"a pipe without a writer",
         [](const std::string& f) {
             ::mkfifo((f + "/pipe.bgt").c_str(), 0600);
             // Opening a pipe for reading normally waits for a writer, so a reader that did not
             // look at the file type first would hang here.
             return f + "/pipe.bgt";
         },
         "not a regular file"},
        {"an endless device", [](const std::string&) { return std::string("/dev/zero"); }, "not a regular file"},
        {"a random device", [](const std::string&) { return std::string("/dev/urandom"); }, "not a regular file"},
        {"a folder", [](const std::string& f) { return f; }, "is a folder"},
        {"a sparse file of 100 GB",
         [](const std::string& f) {
             // Setting the length without writing leaves a hole, so the file claims 100 GB but
             // takes up almost no disk space. The long long constant is needed because 100 << 30
             // does not fit an int.
             const int fd = ::open((f + "/sparse.bgt").c_str(), O_WRONLY | O_CREAT, 0600);
             (void)::ftruncate(fd, 100ll << 30);
             ::close(fd);
             return f + "/sparse.bgt";
         },
         "are not read"},
        {"one byte past the limit",
         [](const std::string& f) {
             const int fd = ::open((f + "/big.bgt").c_str(), O_WRONLY | O_CREAT, 0600);
             (void)::ftruncate(fd, kMaxBudgetFileBytes + 1);
             ::close(fd);
             return f + "/big.bgt";
         },
         "are not read"},
        {"a missing file", [](const std::string& f) { return f + "/missing.bgt"; }, "does not exist"},
        {"a link that leads in a loop",
         [](const std::string& f) {
             (void)::symlink((f + "/b.bgt").c_str(), (f + "/a.bgt").c_str());
             (void)::symlink((f + "/a.bgt").c_str(), (f + "/b.bgt").c_str());
             // Each link names the other, so following them never reaches a file.
             return f + "/a.bgt";
         },
         "loop"},
    };
    for (const OddInput& c : cases) {
        const std::string path = c.make(folder);
        // A filled ledger with unsaved changes, so that a reader that clears or half fills it
        // before failing is noticed.
        LedgerState st = lunchLedger();
        st.dirty = 1;
        const ReadReport r = readBudgetFile(st, path);
        EXPECT_FALSE(r.opened) << c.what;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
        EXPECT_EQ(st.transactionCount, 1) << c.what;  // the ledger is left as it was
        EXPECT_EQ(st.dirty, 1) << c.what;
        LedgerState t;
        // The template reader takes its path from the ledger and must refuse the same odd files,
        // leaving the fresh ledger without categories.
        t.templatePath = path;
        EXPECT_FALSE(readCategoryTemplate(t).opened) << c.what;
        EXPECT_EQ(t.expenseCount, 0) << c.what;
    }
}

TEST_F(OddFiles, AFileRightAtItsLimitIsReadAndTheTemplateHasItsOwn) {
    std::string bytes = kLunchFile;
    LedgerState st;
    writeFile(scratch.path("ok.bgt"), bytes);
    EXPECT_TRUE(readBudgetFile(st, scratch.path("ok.bgt")).opened);
    // A successful read also records the state of the file, which changedOnDisk later compares
    // against.
    EXPECT_TRUE(st.budgetStamp.known);
    // Starts like a small template and goes on with blanks. The 11 bytes in front of the blanks
    // are what takes the file over the template limit.
    writeFile(scratch.path("big.ini"),
              "1,0\r\nFood\r\n" + std::string(static_cast<std::size_t>(kMaxTemplateFileBytes), ' '));
    st.templatePath = scratch.path("big.ini");
    const ReadReport r = readCategoryTemplate(st);
    EXPECT_FALSE(r.opened);
    EXPECT_NE(r.error.find("are not read"), std::string::npos) << r.error;
}

TEST(RepairCount, IsTheTrueCountPastTheListedLines) {
    // One expense category with id 1, then the announced 300 transactions.
    std::string file = "\"1.11\"\r\n1,0\r\n\"Food\",1,0,0,0,0\r\n300\r\n";
    for (int i = 0; i < 300; ++i) file += "20240101,\"X\",1,1,1,1\r\n9,1\r\n";  // each split id is out of range
    LedgerState st;
    const ReadReport r = readBudgetBuffer(st, file);
    // Each transaction has one split with id 9, which is no category, so there is one repair per
    // transaction. The list of repair messages is cut short, but the count is not.
    EXPECT_EQ(r.repairCount, 300u);
    EXPECT_LT(r.repairs.size(), 300u);
}

// ---- Odd targets of a save ----

// Runs fn as the user nobody in a child process when the tests run as root; as itself otherwise.
// Returns what fn returned, and whether it could run as another user at all.
struct AsOther {
    // Stays false without root rights, when the pipe cannot be made or when the child cannot
    // change user. The other two fields mean something only if this is true.
    bool ran = false;
    bool ok = false;
    std::string reason;
};
AsOther asAnotherUser(const std::function<WriteResult()>& fn) {
    AsOther out;
    // Only root can change to another user, so without it fn is not called at all.
    if (::geteuid() != 0) return out;
    int fds[2];
    if (::pipe(fds) != 0) return out;
    // The child works on its own copy of the memory: whatever fn does to a ledger is lost, and
    // only the reason and the exit status come back.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The group has to go first, because after giving up root the process may no longer change
        // it. Status 3 marks this failure and is kept apart from the 0 and 1 that report the
        // result of fn.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        // The child leaves through _exit right after reporting, so it neither goes on with the
        // remaining tests nor runs exit handlers and flushes buffers copied from the parent.
        const WriteResult r = fn();
        (void)!::write(fds[1], r.reason.data(), r.reason.size());
        ::_exit(r.ok ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent has closed its own write end by now; otherwise read would never see the end of
    // the data. Reading comes before waiting, so a child with a long reason cannot get stuck on a
    // full pipe.
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.reason.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit 0 means ran and saved, 1 ran and refused, 3 did not run. A child killed by a signal
    // leaves both fields false.
    out.ran = WIFEXITED(status) && WEXITSTATUS(status) != 3;
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

struct OddTarget {
    const char* what;
    std::function<std::string(const std::string& folder)> make;  // returns the path saved to
    const char* reason;                                          // nullptr: the save succeeds
    std::string written;                                         // the file that then holds the ledger
};

TEST_F(OddFiles, OddTargets) {
    // With the extension this makes 244 bytes, close to the 255 that Linux file systems commonly
    // allow. A temporary file named by adding more than 11 bytes to it could not be created.
    const std::string longName = std::string(240, 'n') + ".bgt";
    // All cases share one folder and their files stay there, so each case needs names of its own.
    const OddTarget cases[] = {
        {"a dangling link saves the file it names",
         [](const std::string& f) {
             (void)::symlink("named.bgt", (f + "/link.bgt").c_str());
             // A relative link counts from the folder it lies in, so the new file must appear
             // there and not in the working directory.
             return f + "/link.bgt";
         },
         nullptr, "named.bgt"},
        {"a link to a link to a file",
         [](const std::string& f) {
             writeFile(f + "/real.bgt", "old");
             (void)::symlink("real.bgt", (f + "/l1.bgt").c_str());
             (void)::symlink((f + "/l1.bgt").c_str(), (f + "/l2.bgt").c_str());
             // One link is relative and the other absolute, so both ways of resolving are passed
             // on the way to the real file.
             return f + "/l2.bgt";
         },
         nullptr, "real.bgt"},
        {"a link loop",
         [](const std::string& f) {
             (void)::symlink("b.bgt", (f + "/a.bgt").c_str());
             (void)::symlink("a.bgt", (f + "/b.bgt").c_str());
             return f + "/a.bgt";
         },
         "loop", ""},
        {"a file with a second hard link",
         [](const std::string& f) {
             writeFile(f + "/one.bgt", "old");
             (void)::link((f + "/one.bgt").c_str(), (f + "/two.bgt").c_str());
             // Putting a new file in place of this name would leave the other name with the old
             // content, so the save must refuse.
             return f + "/one.bgt";
         },
         "hard links", ""},
        {"a name of 240 bytes", [&](const std::string& f) { return f + "/" + longName; }, nullptr, longName},
        {"a folder",
         [](const std::string& f) {
             ::mkdir((f + "/sub.bgt").c_str(), 0755);
             return f + "/sub.bgt";
         },
         "is a folder", ""},
        {"a device", [](const std::string&) { return std::string("/dev/full"); }, "not a plain file", ""},
    };
    for (const OddTarget& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = c.make(folder);
        // Counted after make, so that what the case itself created is not taken for something the
        // save left behind.
        const int before = entriesIn(folder);
        LedgerState st = lunchLedger();
        st.dirty = 1;
        const WriteResult r = writeBudgetFile(st, target);
        if (c.reason) {
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
            // The changes are still unsaved, so the mark must stay.
            EXPECT_EQ(st.dirty, 1);
            EXPECT_EQ(entriesIn(folder), before);
        } else {
            ASSERT_TRUE(r.ok) << r.reason;
            EXPECT_EQ(readFile(scratch.path(c.written)), kLunchFile);
            EXPECT_EQ(st.dirty, 0);
            struct stat s {};
            // lstat looks at the link itself. Where target and written file differ, the target was
            // a link and must still be one; the long name is its own file and is passed over.
            if (::lstat(target.c_str(), &s) == 0 && target != scratch.path(c.written)) {
                EXPECT_TRUE(S_ISLNK(s.st_mode));
            }
            EXPECT_LE(entriesIn(folder), before + 1);  // the new file at most, no temporary left
        }
    }
    // The hard links still share the old content.
    EXPECT_EQ(readFile(scratch.path("one.bgt")), "old");
    EXPECT_EQ(readFile(scratch.path("two.bgt")), "old");
}

TEST_F(OddFiles, AFileThatMayNotBeWrittenIsNotReplaced) {
    const std::string mine = scratch.path("mine.bgt");
    writeFile(mine, "old");
    ASSERT_EQ(chmod(mine.c_str(), 0444), 0);
    LedgerState st = lunchLedger();
    st.dirty = 1;
    // Returns a save that can be run later in the child. The path is captured by value because it
    // must outlive this call, and the ledger is copied so that each attempt starts with unsaved
    // changes.
    const auto save = [&](const std::string& path) {
        return [&st, path] {
            LedgerState copy = st;
            return writeBudgetFile(copy, path);
        };
    };
    // Root may write to a file whatever its mode says, so under root the refusal only shows when
    // another user tries.
    if (::geteuid() == 0) {
        // Owned by the very user the child becomes, so only the missing write bit stands in the
        // way.
        ASSERT_EQ(chown(mine.c_str(), 65534, 65534), 0);  // a read-only file of the user's own
        const AsOther own = asAnotherUser(save(mine));
        ASSERT_TRUE(own.ran);
        EXPECT_FALSE(own.ok);
        EXPECT_NE(own.reason.find("is read-only"), std::string::npos) << own.reason;
        // Another user's file in a folder both may write in.
        const std::string theirs = scratch.path("theirs.bgt");
        writeFile(theirs, "theirs");
        ASSERT_EQ(chmod(theirs.c_str(), 0644), 0);
        // The open folder would let this user replace the file by a rename, although mode 0644
        // forbids writing to it. The save has to go by the rights on the file itself.
        const AsOther other = asAnotherUser(save(theirs));
        ASSERT_TRUE(other.ran);
        EXPECT_FALSE(other.ok);
        EXPECT_NE(other.reason.find("is read-only"), std::string::npos) << other.reason;
        EXPECT_EQ(readFile(theirs), "theirs");
    } else {
        const WriteResult r = writeBudgetFile(st, mine);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.reason.find("is read-only"), std::string::npos) << r.reason;
        EXPECT_EQ(st.dirty, 1);
    }
    EXPECT_EQ(readFile(mine), "old");
    // Root made two files and other users one; anything more would be a temporary file left by a
    // refused save.
    EXPECT_EQ(entriesIn(folder), ::geteuid() == 0 ? 2 : 1);
}

TEST_F(OddFiles, SavingKeepsModeGroupAndOwner) {
    const std::string file = scratch.path("b.bgt");
    writeFile(file, "old");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Root would own any file it creates, so the owner check below passes only if the save
        // hands the file back to its earlier owner and group.
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    LedgerState st = lunchLedger();
    ASSERT_TRUE(writeBudgetFile(st, file).ok);
    struct stat s {};
    ASSERT_EQ(::stat(file.c_str(), &s), 0);
    // The mask drops the file type bits and keeps the permissions along with the setuid, setgid
    // and sticky bits.
    EXPECT_EQ(s.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(s.st_uid, 65534u);
        EXPECT_EQ(s.st_gid, 65534u);
    }
    EXPECT_EQ(readFile(file), kLunchFile);
    // The stamp is the new file's: unchanged now, changed once someone else writes it.
    EXPECT_FALSE(changedOnDisk(file, st.budgetStamp));
    // Written beside the budget file and renamed over it, so the path now leads to a different
    // file instead of an edited one.
    writeFile(file + ".x", "theirs");
    ASSERT_EQ(::rename((file + ".x").c_str(), file.c_str()), 0);
    EXPECT_TRUE(changedOnDisk(file, st.budgetStamp));
}

}  // namespace
