// Backups of a budget file: hard links to the file being replaced, named by the time of the save, kept
// by a simple rule; and the removal of a killed save's own temporary files.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/backups.h"
#include "ledger/ledger.h"
#include "ledger/save_internal.h"

namespace ledger_detail {

namespace {

// The newest five backups stay whatever their dates. Beyond them, the newest backup of a day stays
// while that day is today or one of the six days before.
constexpr int kKeepLast = 5;
constexpr int kKeepDays = 7;
// Seconds since a temporary file was last written. A save still at work has a recent time, so its
// file is left alone.
constexpr std::time_t kLeftoverAge = 60;

// The names in a folder; the folder descriptor itself stays where it is.
std::vector<std::string> namesIn(int dirFd) {
    std::vector<std::string> names;
    // Opening "." gives a descriptor with a read position of its own. fdopendir takes it over and
    // closedir closes it, so dirFd stays open for the caller.
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be read looks like an empty one to the callers; no error is passed on.
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    return names;
}

bool allDigits(std::string_view s) {
    // all_of is true for an empty range, so emptiness is refused apart; otherwise a counter of no
    // digits would reach stoi and throw.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ".LEAF.YYYYMMDD-HHMMSS.bak" or ".LEAF.YYYYMMDD-HHMMSS-N.bak".
bool parseBackupName(const std::string& name, const std::string& leaf, BackupName& out) {
    const std::string head = "." + leaf + ".";
    // The length is checked first, so the suffix comparison and the fixed positions below stay
    // inside the name.
    if (name.size() < head.size() + 15 + 4 || name.compare(0, head.size(), head) != 0) return false;
    if (name.compare(name.size() - 4, 4, ".bak") != 0) return false;
    // For the leaf "b.csv", ".b.csv.20240315-140501-2.bak" leaves "20240315-140501-2", which gives
    // the stamp 20240315140501 and the counter 2.
    const std::string_view rest = std::string_view(name).substr(head.size(), name.size() - head.size() - 4);
    if (rest.size() < 15 || rest[8] != '-' || !allDigits(rest.substr(0, 8)) || !allDigits(rest.substr(9, 6)))
        return false;
    int counter = 1;
    if (rest.size() > 15) {
        // At most four digits may follow the second dash, so stoi cannot overflow. This matches
        // the limit of 9999 in makeBackup.
        if (rest[15] != '-' || !allDigits(rest.substr(16)) || rest.size() > 20) return false;
        counter = std::stoi(std::string(rest.substr(16)));
        // The first backup of a second carries no number, so "-0" and "-1" are not names a save
        // makes.
        if (counter < 2) return false;
    }
    // The result is filled only after every check has passed; a refused name leaves it untouched.
    out.name = name;
    out.stamp = std::stoll(std::string(rest.substr(0, 8)) + std::string(rest.substr(9, 6)));
    out.counter = counter;
    return true;
}

BackupName parsedName(const std::string& name, const std::string& leaf) {
    BackupName b;
    parseBackupName(name, leaf, b);
    return b;
}

std::string backupNameFor(const std::string& leaf, std::time_t when, int counter) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return "." + leaf + "." + stamp + (counter > 1 ? "-" + std::to_string(counter) : std::string()) + ".bak";
}

// Days since 1970-01-01 of a YYYYMMDD date, for counting back whole days.
long daysOf(long long yyyymmdd) {
    int y = static_cast<int>(yyyymmdd / 10000);
    const int m = static_cast<int>(yyyymmdd / 100 % 100);
    const int d = static_cast<int>(yyyymmdd % 100);
    // The year is counted from March, so a leap day falls at its end. 20240315 gives era 5, year
    // 24 of the era, day 14 of the year and day 8780 of the era: 5 * 146097 + 8780 - 719468 =
    // 19797.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<long>(era) * 146097 + doe - 719468;
}

bool isOwnPlainFile(int dirFd, const std::string& name, struct stat& s) {
    // A symbolic link is judged as itself, not by its target, so it never passes as a plain file.
    // On success s is filled for the caller too.
    return ::fstatat(dirFd, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(s.st_mode) &&
           s.st_uid == ::geteuid();
}

}  // namespace

std::vector<BackupName> backupsOf(int dirFd, const std::string& leaf) {
    std::vector<BackupName> found;
    for (const std::string& name : namesIn(dirFd)) {
        BackupName b;
        if (parseBackupName(name, leaf, b)) found.push_back(std::move(b));
    }
    std::sort(found.begin(), found.end(), [](const BackupName& a, const BackupName& b) {
        // Counters compare as numbers, so "-10" is newer than "-9", which comparing the names as
        // text would turn round. backupsToDrop depends on this newest-first order.
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.counter > b.counter;
    });
    return found;
}

// Counts the backup and temporary names in the folder that are the same file as old, by device and
// inode. A name that vanishes meanwhile is not counted.
int ownLinksOf(int dirFd, const std::string& leaf, const struct stat& old) {
    int n = 0;
    for (const std::string& name : namesIn(dirFd)) {
        BackupName b;
        if (!parseBackupName(name, leaf, b) && !isTempName(name)) continue;
        struct stat s {};
        if (::fstatat(dirFd, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && s.st_dev == old.st_dev &&
            s.st_ino == old.st_ino)
            ++n;
    }
    return n;
}

// Returns an empty string on success, with the new name in made, or else the reason; made is then
// left as it was.
std::string makeBackup(int dirFd, const std::string& leaf, const struct stat& old, std::string& made) {
    const std::time_t now = nowTime();
    // Past the newest of this second, so the order of the names stays the order of the saves.
    const BackupName first = parsedName(backupNameFor(leaf, now, 1), leaf);
    // If only "-3" is left of this second, counting starts at 4; the free lower numbers are not
    // used again.
    int counter = 1;
    for (const BackupName& b : backupsOf(dirFd, leaf))
        if (b.stamp == first.stamp && b.counter >= counter) counter = b.counter + 1;
    // Starting with EEXIST lets the loop begin, and any other error ends it. If the counter is
    // already past 9999, the loop is skipped and the message for taken names is right.
    int err = EEXIST;
    for (; counter <= 9999 && err == EEXIST; ++counter) {
        const std::string name = backupNameFor(leaf, now, counter);
        // Dots, stamp and ending add 21 characters to the leaf, and a counter adds more.
        if (name.size() > NAME_MAX) return "the name of the backup would be too long";
        // A new name only: linkat never replaces a name or follows a link there, whoever put it there.
        if (::linkat(dirFd, leaf.c_str(), dirFd, name.c_str(), 0) != 0) {
            err = errno;
            continue;
        }
        // linkat goes by name, so another program may have put a different file there since old
        // was taken. Comparing device and inode shows this, and the wrong link is removed.
        struct stat s {};
        if (::fstatat(dirFd, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0 || s.st_dev != old.st_dev ||
            s.st_ino != old.st_ino) {
            ::unlinkat(dirFd, name.c_str(), 0);
            return "the file changed while it was being kept";
        }
        made = name;
        return {};
    }
    switch (err) {
    case EEXIST: return "every backup name for this second is taken";
    case EPERM:
    case EACCES: return "the file may not be given a second name here";
    case EMLINK: return "the file has too many names already";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EROFS: return "the disk is read-only";
    default: return std::strerror(err);
    }
}

// Only chooses names and deletes nothing. With oneMoreToday the answer is as if a backup newer
// than all of these had just been made: it takes one of the five places and today's place.
std::vector<std::string> backupsToDrop(int dirFd, const std::string& leaf, bool oneMoreToday) {
    const std::vector<BackupName> all = backupsOf(dirFd, leaf);
    const long today = daysOf(todayDate());
    std::set<long long> daysKept;
    if (oneMoreToday) daysKept.insert(todayDate());
    const std::size_t before = oneMoreToday ? 1 : 0;
    std::vector<std::string> drop;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Dividing cuts off the time: 20240315140501 becomes 20240315.
        const long long day = all[i].stamp / 1000000;
        const long age = today - daysOf(day);
        const bool recent = static_cast<int>(i + before) < kKeepLast;
        // The list runs newest first, so the first backup met of a day is its newest. On 20240315
        // a backup of 20240309 has age 6 and can stay; one of 20240308 has age 7 and cannot. A
        // date in the future stays only among the newest five.
        const bool dayOfTheWeek = age >= 0 && age < kKeepDays && !daysKept.count(day);
        if (recent || dayOfTheWeek) {
            // Backups kept as recent claim their day too, so no older one of that day is kept in
            // addition.
            daysKept.insert(day);
            continue;
        }
        struct stat s {};
        if (isOwnPlainFile(dirFd, all[i].name, s)) drop.push_back(all[i].name);
    }
    return drop;
}

void pruneBackups(int dirFd, const std::string& leaf) {
    // A failed removal is ignored; the name is simply chosen again at the next pruning.
    for (const std::string& name : backupsToDrop(dirFd, leaf, false)) ::unlinkat(dirFd, name.c_str(), 0);
}

// Must match what randomName builds: nine random bytes, two characters each. If one changes,
// leftovers are no longer recognised.
bool isTempName(const std::string& name) {
    // ".pursely-" and 18 characters of 0-9a-v, then ".tmp".
    if (name.size() != 9 + 18 + 4 || name.compare(0, 9, ".pursely-") != 0 || name.compare(27, 4, ".tmp") != 0)
        return false;
    return std::all_of(name.begin() + 9, name.begin() + 27,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'v'); });
}

void removeOwnLeftovers(int dirFd) {
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : namesIn(dirFd)) {
        struct stat s {};
        if (!isTempName(name) || !isOwnPlainFile(dirFd, name, s)) continue;
        // A file exactly 60 seconds old stays, as does one whose time lies in the future.
        if (now - s.st_mtim.tv_sec > kLeftoverAge) ::unlinkat(dirFd, name.c_str(), 0);
    }
}

}  // namespace ledger_detail

namespace {

std::string timeTextOf(const ledger_detail::BackupName& b) {
    const std::string d = std::to_string(b.stamp);
    // The number loses leading zeros, so a year below 1000 gives fewer than 14 digits; it is shown
    // as it is rather than cut at the wrong places.
    if (d.size() != 14) return d;
    std::string t = d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " + d.substr(8, 2) + ":" +
                    d.substr(10, 2) + ":" + d.substr(12, 2);
    if (b.counter > 1) t += " #" + std::to_string(b.counter);
    return t;
}

}  // namespace

std::vector<BackupInfo> listBackups(const std::string& path, std::string& error) {
    std::vector<BackupInfo> out;
    ledger_detail::SaveTarget t;
    error = ledger_detail::notAFullPath(path);
    if (error.empty()) error = ledger_detail::openSaveTarget(path, t);
    // An empty list with an empty error means there are no backups; with an error set, the folder
    // could not be looked at.
    if (!error.empty()) return out;
    for (const ledger_detail::BackupName& b : ledger_detail::backupsOf(t.dirFd, t.leaf)) {
        struct stat s {};
        // Skips names that have vanished since the folder was read, and links or folders that
        // merely bear a backup's name.
        if (::fstatat(t.dirFd, b.name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(s.st_mode)) continue;
        BackupInfo info;
        info.name = b.name;
        info.path = t.folder + (t.folder == "/" ? "" : "/") + b.name;
        info.timeText = timeTextOf(b);
        info.size = static_cast<long long>(s.st_size);
        out.push_back(std::move(info));
    }
    return out;
}

std::string backupPathOf(const std::string& path, const std::string& backup, std::string& error) {
    const std::vector<BackupInfo> all = listBackups(path, error);
    if (!error.empty()) return {};
    const std::size_t slash = backup.find_last_of('/');
    // Only the last part of a given path counts. The path returned comes from the list, so it lies
    // beside the budget file whatever folder was given.
    const std::string name = slash == std::string::npos ? backup : backup.substr(slash + 1);
    for (const BackupInfo& b : all)
        if (b.name == name) return b.path;
    error = "\"" + backup + "\" is not a backup of " + path + " (pursely-cli backups lists them).";
    return {};
}
