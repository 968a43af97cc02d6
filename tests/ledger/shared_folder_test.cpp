// Saving where other users can reach: links planted in the shared (sticky, world-writable) folder,
// permissions of files that are not the saver's, two programs saving one file, and what a save tidies.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "ledger/ledger.h"
#include "ledger_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/other_user.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct stat statOf(const std::string& path) {
    struct stat s {};
    ::lstat(path.c_str(), &s);
    return s;
}

// A link made by `owner`.
void plantLink(const std::string& target, const std::string& link, uid_t owner) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0) << link;
}

// A ledger whose one transaction is named `name`, and the bytes it saves as.
LedgerState ledgerNamed(const std::string& name) {
    LedgerState st = lunchLedger();
    st.transactions(1).name.set(name);
    st.dirty = 1;
    return st;
}

// Saves the lunch ledger to path in the child; 0 saved, 1 refused (the reason in out).
int saveLunch(const std::string& path, std::string& out) {
    LedgerState st = lunchLedger();
    st.dirty = 1;
    const WriteResult r = writeBudgetFile(st, path);
    out = r.reason;
    for (const std::string& n : r.notices) out += "\n" + n;
    return r.ok ? 0 : 1;
}

class SharedFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "two users need root to make them";
        ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);  // as the installed data folder
        ASSERT_EQ(::mkdir(homeA.c_str(), 0700), 0);
        ASSERT_EQ(::chown(homeA.c_str(), kUserA, kUserA), 0);
        victim = homeA + "/.bashrc";
        writeFile(victim, "echo A's own start-up file\n");
        ASSERT_EQ(::chown(victim.c_str(), kUserA, kUserA), 0);
    }
    std::string own(const std::string& path, const std::string& bytes, uid_t owner) {
        writeFile(path, bytes);
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        return path;
    }
    ScratchFolder scratch{"pursely-shared"};
    const std::string shared = scratch.path("shared");
    const std::string homeA = scratch.path("home-a");
    std::string victim;
};

struct LinkCase {
    const char* what;
    std::function<std::string()> make;  // plants what the case needs; the path A saves to
    bool followed;                      // false: refused, nothing written anywhere
    const char* reasonHas;              // when refused
    std::string written;                // when followed: the file that then holds the ledger
};

TEST_F(SharedFolder, AnotherUsersLinkIsNeverFollowed) {
    const std::string mine = own(shared + "/mine.bgt", "mine", kUserA);
    const LinkCase cases[] = {
        {"B's link to A's own file",
         [&] {
             plantLink(victim, shared + "/a.bgt", kUserB);
             return shared + "/a.bgt";
         },
         false, "/shared/a.bgt is a symbolic link that belongs to the user with the number 42302", ""},
        {"B's link to a name not there yet, in a folder A may write",
         [&] {
             plantLink(homeA + "/new.bgt", shared + "/b.bgt", kUserB);
             return shared + "/b.bgt";
         },
         false, "/shared/b.bgt is a symbolic link", ""},
        {"B's link to A's file in the shared folder itself",
         [&] {
             plantLink("mine.bgt", shared + "/c.bgt", kUserB);
             return shared + "/c.bgt";
         },
         false, "/shared/c.bgt is a symbolic link", ""},
        {"A's link to B's link to A's file",
         [&] {
             plantLink("d2.bgt", shared + "/d1.bgt", kUserA);
             plantLink(victim, shared + "/d2.bgt", kUserB);
             return shared + "/d1.bgt";
         },
         false, "/shared/d2.bgt is a symbolic link that belongs to", ""},
        {"A's own link is followed",
         [&] {
             plantLink(homeA + "/e.bgt", shared + "/e.bgt", kUserA);
             return shared + "/e.bgt";
         },
         true, nullptr, homeA + "/e.bgt"},
        {"the folder owner's link is followed",
         [&] {
             plantLink(homeA + "/f.bgt", shared + "/f.bgt", 0);
             return shared + "/f.bgt";
         },
         true, nullptr, homeA + "/f.bgt"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.make();
        const int sharedBefore = entriesIn(shared), homeBefore = entriesIn(homeA);
        const ChildRun r = runAsUser(kUserA, [&](std::string& out) { return saveLunch(path, out); });
        ASSERT_TRUE(r.ran);
        if (c.followed) {
            EXPECT_EQ(r.code, 0) << r.text;
            EXPECT_EQ(readFile(c.written), kLunchFile);
        } else {
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(contains(r.text, c.reasonHas)) << r.text;
            EXPECT_TRUE(contains(r.text, "nothing was written")) << r.text;
            EXPECT_EQ(entriesIn(shared), sharedBefore);
            EXPECT_EQ(entriesIn(homeA), homeBefore);
        }
    }
    EXPECT_EQ(readFile(victim), "echo A's own start-up file\n");
    EXPECT_EQ(readFile(mine), "mine");
    EXPECT_FALSE(std::ifstream(homeA + "/new.bgt").good());

    // Root is held to the same rule: B's link to a file of the system's.
    const std::string etc = scratch.path("etc-passwd");
    writeFile(etc, "root:x:0:0\n");
    plantLink(etc, shared + "/g.bgt", kUserB);
    LedgerState st = ledgerNamed("Lunch");
    const WriteResult asRoot = writeBudgetFile(st, shared + "/g.bgt");
    EXPECT_FALSE(asRoot.ok);
    EXPECT_TRUE(contains(asRoot.reason, "belongs to the user with the number 42302")) << asRoot.reason;
    EXPECT_EQ(readFile(etc), "root:x:0:0\n");
    EXPECT_EQ(st.dirty, 1);
}

// B swaps its link in and out while A saves: no save may ever go through it.
TEST_F(SharedFolder, ALinkSwappedDuringTheSavesIsNeverFollowed) {
    const std::string name = shared + "/s.bgt";
    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        if (::setgid(kUserB) != 0 || ::setuid(kUserB) != 0) ::_exit(3);
        const std::string tmp = shared + "/.b-link";
        for (;;) {
            (void)::symlink(victim.c_str(), tmp.c_str());
            (void)::rename(tmp.c_str(), name.c_str());
            (void)::unlink(name.c_str());
        }
    }
    const ChildRun r = runAsUser(kUserA, [&](std::string& out) {
        int saved = 0, refused = 0, silent = 0;
        for (int i = 0; i < 200; ++i) {
            LedgerState st = lunchLedger();
            st.dirty = 1;
            const WriteResult w = writeBudgetFile(st, name);
            if (w.ok) {
                ++saved;
                (void)::unlink(name.c_str());  // so the swapping goes on
            } else {
                ++refused;
                if (w.reason.empty()) ++silent;
            }
        }
        out = std::to_string(saved) + " saved, " + std::to_string(refused) + " refused, " + std::to_string(silent) +
              " without a reason";
        return silent == 0 && saved + refused == 200 ? 0 : 1;
    });
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(readFile(victim), "echo A's own start-up file\n") << r.text;
    EXPECT_EQ(statOf(victim).st_nlink, 1u);
}

// Whether a save has begun in the folder: its named temporary file is there.
bool aSaveHasBegun(const std::string& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(".pursely-", 0) == 0) return true;
    return false;
}

// The file changes owner while A's save waits for its lock: the sticky folder refuses the rename, and the
// message says so rather than blaming the folder's permissions.
TEST_F(SharedFolder, ARenameTheStickyFolderRefusesIsToldAsSuch) {
    const std::string path = own(shared + "/turn.bgt", "A's", kUserA);
    // Another program holds the lock (a process of its own: a descriptor the saver inherited would hold it too).
    int locked[2], release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(locked[0]);
        ::close(release[1]);
        const int fd = ::open(path.c_str(), O_RDONLY);
        char c = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!::write(locked[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    ::close(locked[1]);
    ::close(release[0]);
    char answer = 0;
    ASSERT_EQ(::read(locked[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    setUnnamedTempForTesting(false);  // so the parent sees when the save has checked the file and begun
    ChildRun r;
    std::thread saver([&] { r = runAsUser(kUserA, [&](std::string& out) { return saveLunch(path, out); }); });
    for (int i = 0; i < 500 && !aSaveHasBegun(shared); ++i) ::usleep(10000);
    EXPECT_TRUE(aSaveHasBegun(shared));
    ASSERT_EQ(::chown(path.c_str(), kUserB, kUserB), 0);  // the same file, B's now
    (void)!::write(release[1], "x", 1);                   // a byte, not the end: the saver holds this pipe open too
    ::waitpid(holder, nullptr, 0);
    ::close(release[1]);
    saver.join();
    ::close(locked[0]);
    setUnnamedTempForTesting(true);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.text, "The shared folder " + shared + " refused to let you replace " + path +
                                     ", which belongs to the user with the number 42302 now"))
        << r.text;
    EXPECT_EQ(readFile(path), "A's");
    EXPECT_EQ(entriesIn(shared), 1);
}

struct ModeCase {
    const char* what;
    mode_t mode;
    gid_t group;
    const char* acl;  // "" for none; else the access list as the kernel stores it
    std::size_t aclSize;
    mode_t expectMode;
    gid_t expectGroup;
};

// Little-endian access list: version 2, then (tag, perm, id) entries in tag order.
const char kGroupShutOut[] =
    "\x02\x00\x00\x00"
    "\x01\x00\x06\x00\xff\xff\xff\xff"   // user::rw-
    "\x02\x00\x06\x00\x3d\xa5\x00\x00"   // user:42301:rw-
    "\x04\x00\x00\x00\xff\xff\xff\xff"   // group::---
    "\x10\x00\x06\x00\xff\xff\xff\xff"   // mask::rw-
    "\x20\x00\x00\x00\xff\xff\xff\xff";  // other::---

// A family's folder (2775): A may replace B's file, and gets B's group and mode but never more access.
TEST_F(SharedFolder, AnotherUsersFileGivesNoMoreThanItGave) {
    const std::string family = scratch.path("family");
    ASSERT_EQ(::mkdir(family.c_str(), 0755), 0);
    ASSERT_EQ(::chown(family.c_str(), 0, kFamilyGroup), 0);
    ASSERT_EQ(::chmod(family.c_str(), 02775), 0);
    const ModeCase cases[] = {
        {"shared with the family", 0660, kFamilyGroup, "", 0, 0660, kFamilyGroup},
        {"open to everyone", 0666, kFamilyGroup, "", 0, 0660, kFamilyGroup},
        {"an access list that shuts the group out", 0660, kFamilyGroup, kGroupShutOut, sizeof kGroupShutOut - 1, 0600,
         kFamilyGroup},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = own(family + "/budget.bgt", "B's", kUserB);
        ASSERT_EQ(::chown(path.c_str(), kUserB, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.aclSize > 0) {
            ASSERT_EQ(::setxattr(path.c_str(), "system.posix_acl_access", c.acl, c.aclSize, 0), 0);
        }
        const ChildRun r =
            runAsUser(kUserA, [&](std::string& out) { return saveLunch(path, out); }, {kUserA, kFamilyGroup});
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(r.code, 0) << r.text;
        EXPECT_TRUE(contains(r.text, "Saved over a file of the user with the number 42302; it is yours now")) << r.text;
        const struct stat s = statOf(path);
        EXPECT_EQ(s.st_uid, kUserA);
        EXPECT_EQ(s.st_gid, c.expectGroup);
        EXPECT_EQ(s.st_mode & 07777, c.expectMode);
        EXPECT_LT(::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0), 0);
        EXPECT_EQ(readFile(path), kLunchFile);
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

// The user's own file keeps its group, its access list (mask and all) and its attributes.
TEST(OwnFile, KeepsGroupAccessListAndAttributes) {
    ScratchFolder scratch{"pursely-acl"};
    const std::string path = scratch.write("budget.bgt", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 0, kFamilyGroup), 0);
    }
    if (::setxattr(path.c_str(), "system.posix_acl_access", kGroupShutOut, sizeof kGroupShutOut - 1, 0) != 0)
        GTEST_SKIP() << "no access lists on this file system";
    ASSERT_EQ(::setxattr(path.c_str(), "user.note", "kept", 4, 0), 0);
    const struct stat before = statOf(path);
    LedgerState st = lunchLedger();
    const WriteResult r = writeBudgetFile(st, path);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(r.notices.empty());
    const struct stat after = statOf(path);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);  // the mask, not the group's bits
    EXPECT_EQ(after.st_gid, before.st_gid);
    char acl[128];
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl);
    EXPECT_EQ(std::string(acl, n > 0 ? static_cast<std::size_t>(n) : 0),
              std::string(kGroupShutOut, sizeof kGroupShutOut - 1));
    char note[16];
    const ssize_t m = ::getxattr(path.c_str(), "user.note", note, sizeof note);
    EXPECT_EQ(std::string(note, m > 0 ? static_cast<std::size_t>(m) : 0), "kept");
    EXPECT_EQ(readFile(path), kLunchFile);
}

}  // namespace
