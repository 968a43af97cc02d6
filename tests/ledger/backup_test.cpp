// Every save keeps the file it replaces as a hard link beside it; the backups kept by the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/backups.h"
#include "ledger/ledger.h"
#include "ledger/save_internal.h"
#include "ledger_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/other_user.h"

namespace {

// Noon of a local day, `days` after 15 March 2024.
std::time_t noonPlus(int days, int minutes = 0) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 15 + days;
    t.tm_hour = 12;
    t.tm_min = minutes;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::string backupName(const std::string& leaf, std::time_t when, int counter = 1) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return "." + leaf + "." + stamp + (counter > 1 ? "-" + std::to_string(counter) : "") + ".bak";
}

LedgerState version(int n) {
    LedgerState st = lunchLedger();
    st.transactions(1).name.set("Lunch " + std::to_string(n));
    st.dirty = 1;
    return st;
}

std::set<std::string> backupsIn(const std::string& folder, const std::string& leaf) {
    std::string error;
    std::set<std::string> names;
    for (const BackupInfo& b : listBackups(folder + "/" + leaf, error)) names.insert(b.name);
    return names;
}

class Backups : public ::testing::Test {
  protected:
    void TearDown() override { setNowForTesting(0); }
    ScratchFolder scratch{"pursely-backup"};
    const std::string folder = scratch.path();
    const std::string target = scratch.path("budget.bgt");
};

TEST_F(Backups, EachSaveKeepsTheFileItReplaces) {
    std::vector<std::string> saved;
    std::vector<ino_t> inodes;
    for (int n = 0; n < 4; ++n) {
        setNowForTesting(noonPlus(0, n));
        LedgerState st = version(n);
        const WriteResult r = writeBudgetFile(st, target);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_TRUE(r.notices.empty());
        // The first save made the file: nothing to keep.
        EXPECT_EQ(r.backup.empty(), n == 0);
        if (n > 0) {
            EXPECT_EQ(r.backup, folder + "/" + backupName("budget.bgt", noonPlus(0, n)));
        }
        saved.push_back(readFile(target));
        struct stat s {};
        ::stat(target.c_str(), &s);
        inodes.push_back(s.st_ino);
    }
    std::string error;
    const std::vector<BackupInfo> all = listBackups(target, error);
    ASSERT_EQ(all.size(), 3u) << error;
    for (int k = 0; k < 3; ++k) {
        // Newest first: the backup made by save 3 is version 2.
        const BackupInfo& b = all[static_cast<std::size_t>(k)];
        EXPECT_EQ(readFile(b.path), saved[static_cast<std::size_t>(2 - k)]);
        EXPECT_EQ(b.size, static_cast<long long>(saved[static_cast<std::size_t>(2 - k)].size()));
        struct stat s {};
        ::stat(b.path.c_str(), &s);
        EXPECT_EQ(s.st_ino, inodes[static_cast<std::size_t>(2 - k)]);  // the old file itself, not a copy
    }
    EXPECT_EQ(all[0].timeText.substr(11), "12:03:00");
}

// Past the newest name of that second, also once older ones were removed, so the names keep the order
// of the saves.
TEST_F(Backups, SavesInTheSameSecondCountOn) {
    setNowForTesting(noonPlus(0));
    for (int n = 0; n < 8; ++n) {
        LedgerState st = version(n);
        ASSERT_TRUE(writeBudgetFile(st, target).ok);
    }
    std::set<std::string> expected;
    for (int counter = 3; counter <= 7; ++counter) expected.insert(backupName("budget.bgt", noonPlus(0), counter));
    EXPECT_EQ(backupsIn(folder, "budget.bgt"), expected);
    EXPECT_EQ(readFile(folder + "/" + backupName("budget.bgt", noonPlus(0), 7)), budgetFileBytes(version(6)));
}

// One save a day for nine days, then six today: the last 5 and the newest of each of the last 7 days stay.
TEST_F(Backups, KeepsTheLastFiveAndOneADayForAWeek) {
    const std::string other = backupName("other.bgt", noonPlus(-30));
    writeFile(folder + "/" + other, "another file's backup");
    const auto save = [&](std::time_t when) {
        setNowForTesting(when);
        // What a save is going to drop, told before it starts, is what is gone after it.
        const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        const std::vector<std::string> told = ledger_detail::backupsToDrop(dirFd, "budget.bgt", true);
        ::close(dirFd);
        const std::set<std::string> before = backupsIn(folder, "budget.bgt");
        LedgerState st = version(static_cast<int>(when % 1000));
        ASSERT_TRUE(writeBudgetFile(st, target).ok);
        const std::set<std::string> after = backupsIn(folder, "budget.bgt");
        std::set<std::string> gone;
        for (const std::string& name : before)
            if (!after.count(name)) gone.insert(name);
        EXPECT_EQ(gone, std::set<std::string>(told.begin(), told.end()));
    };
    for (int day = -9; day <= -1; ++day) save(noonPlus(day));
    for (int minute = 0; minute < 6; ++minute) save(noonPlus(0, minute));
    std::set<std::string> expected;
    for (int minute = 1; minute < 6; ++minute) expected.insert(backupName("budget.bgt", noonPlus(0, minute)));
    for (int day = -6; day <= -1; ++day) expected.insert(backupName("budget.bgt", noonPlus(day)));
    EXPECT_EQ(backupsIn(folder, "budget.bgt"), expected);
    EXPECT_EQ(readFile(folder + "/" + other), "another file's backup");
}

// A save killed after the backup link and before the rename leaves the file with two names; the next
// save is not refused for it.
TEST_F(Backups, ItsOwnBackupsDoNotCountAsOtherNames) {
    LedgerState st = version(1);
    ASSERT_TRUE(writeBudgetFile(st, target).ok);
    const std::string left = folder + "/" + backupName("budget.bgt", noonPlus(-1));
    ASSERT_EQ(::link(target.c_str(), left.c_str()), 0);
    // And one killed between putting a new file in place and dropping its temporary name.
    ASSERT_EQ(::link(target.c_str(), (folder + "/.pursely-0123456789abcdefgh.tmp").c_str()), 0);
    st = version(2);
    const WriteResult r = writeBudgetFile(st, target);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(readFile(left), budgetFileBytes(version(1)));
    // A name that is no backup of this file still counts.
    ASSERT_EQ(::link(target.c_str(), (folder + "/.budget.bgt.copy").c_str()), 0);
    EXPECT_NE(writeBudgetFile(st, target).reason.find("hard links"), std::string::npos);
}

TEST_F(Backups, WithoutABackupTheSaveGoesOnAndSaysSo) {
    const std::string longTarget = folder + "/" + std::string(240, 'x') + ".bgt";
    writeFile(longTarget, "old");
    LedgerState st = version(1);
    const WriteResult r = writeBudgetFile(st, longTarget);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(readFile(longTarget), budgetFileBytes(st));
    EXPECT_TRUE(r.backup.empty());
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0],
              "No backup was made (the name of the backup would be too long); the save of " + longTarget + " went on.");
}

// In the shared folder another user may have taken the names a backup would have: they are left as they
// are, links there are not followed, and the backup takes the next name.
TEST_F(Backups, NamesTakenByAnotherUserAreLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "two users need root to make them";
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const std::string victim = scratch.path("victim");
    writeFile(victim, "A's");
    ASSERT_EQ(::chown(victim.c_str(), kUserA, kUserA), 0);
    writeFile(target, "old");
    ASSERT_EQ(::chown(target.c_str(), kUserA, kUserA), 0);
    const std::time_t when = noonPlus(0);
    const std::string taken = folder + "/" + backupName("budget.bgt", when);
    const std::string linked = folder + "/" + backupName("budget.bgt", when, 2);
    writeFile(taken, "B's");
    ASSERT_EQ(::chown(taken.c_str(), kUserB, kUserB), 0);
    ASSERT_EQ(::symlink(victim.c_str(), linked.c_str()), 0);
    ASSERT_EQ(::lchown(linked.c_str(), kUserB, kUserB), 0);
    const std::string old = folder + "/" + backupName("budget.bgt", noonPlus(-20));
    writeFile(old, "B's old one");
    ASSERT_EQ(::chown(old.c_str(), kUserB, kUserB), 0);
    setNowForTesting(when);
    const ChildRun r = runAsUser(kUserA, [&](std::string& out) {
        LedgerState st = version(1);
        const WriteResult w = writeBudgetFile(st, target);
        out = w.ok ? w.backup : w.reason;
        return w.ok ? 0 : 1;
    });
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(r.text, folder + "/" + backupName("budget.bgt", when, 3));
    EXPECT_EQ(readFile(r.text), "old");
    EXPECT_EQ(readFile(taken), "B's");
    EXPECT_EQ(readFile(victim), "A's");
    EXPECT_EQ(readFile(old), "B's old one");  // past the week, but not A's to remove
    // Nor where the folder would let A remove it.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const ChildRun again = runAsUser(kUserA, [&](std::string& out) {
        for (int n = 2; n < 8; ++n) {  // enough that it is no longer among the last 5
            LedgerState st = version(n);
            const WriteResult w = writeBudgetFile(st, target);
            out = w.reason;
            if (!w.ok) return 1;
        }
        return 0;
    });
    EXPECT_EQ(again.code, 0) << again.text;
    EXPECT_EQ(readFile(old), "B's old one");
}

}  // namespace
