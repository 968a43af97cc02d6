// The safe save: the ledger written to a private temporary file in the target's folder, then, under an
// advisory lock on the file it replaces, checked against what was read, the old file kept as a backup,
// and the new one renamed over it. Every step names the folder entry through the folder's descriptor.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/budget_writer.h"
#include "ledger/digest.h"
#include "ledger/file_fields.h"
#include "ledger/save_internal.h"
#include "ledger/threads.h"

using namespace ledger_detail;

namespace {

long long g_failAfterBytes = -1;
int g_faultError = ENOSPC;  // what the failing write reports
bool g_unnamedTemp = true;
std::string g_procFds = "/proc/self/fd/";
constexpr int kLockWaitMs = 10000;
constexpr long long kFlushStep = 8ll << 20;
// What is saved must read back: the save stops where the reader would refuse the file.
long long g_saveLimit = kMaxBudgetFileBytes;

WriteResult failure(std::string reason) {
    WriteResult r;
    r.ok = false;
    r.reason = std::move(reason);
    return r;
}

std::string tooLarge() {
    const std::string limit = g_saveLimit % (1 << 20) == 0 ? std::to_string(g_saveLimit >> 20) + " MB"
                                                           : std::to_string(g_saveLimit) + " bytes";
    return "The ledger is too large to save: its file would be larger than " + limit +
           ", more than Pursely reads back. Nothing was written.";
}

// Writes one chunk; `written` counts the bytes of this save so far, for the fault seam.
bool writeAll(int fd, const char* data, std::size_t size, long long& written, int& err) {
    std::size_t done = 0;
    while (done < size) {
        std::size_t chunk = size - done;
        if (g_failAfterBytes >= 0) {
            const long long room = g_failAfterBytes - written;
            if (room <= 0) {
                err = g_faultError;
                return false;
            }
            if (static_cast<long long>(chunk) > room) chunk = static_cast<std::size_t>(room);
        }
        const ssize_t n = ::write(fd, data + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
        written += n;
    }
    return true;
}

// A short random name: it never passes the file system's name limit and cannot be guessed.
std::string randomName() {
    unsigned char raw[9];
    if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
        const auto t = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (std::size_t i = 0; i < sizeof raw; ++i) raw[i] = static_cast<unsigned char>((t >> (i * 7)) ^ ::getpid());
    }
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    std::string name = ".pursely-";
    for (unsigned char c : raw) {
        name += kDigits[c & 31];
        name += kDigits[(c >> 5) & 7];
    }
    return name + ".tmp";
}

// The temporary file of one save; what is left of it goes when the save ends, whichever way.
struct TempFile {
    int dirFd = -1;
    int fd = -1;
    std::string name;  // set once the file has a name in the folder
    bool attributesDone = false;
    ino_t attributesFrom = 0;  // the old file they were taken from (0: none)
    struct stat finished {};   // the file as it was flushed
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!name.empty()) ::unlinkat(dirFd, name.c_str(), 0);
    }
};

// Unnamed where the file system can and /proc is there to name it later, else under a random name.
// Mode 0600 either way.
int openTemp(TempFile& t) {
    const bool unnamed = g_unnamedTemp && ::access(g_procFds.c_str(), X_OK) == 0;
    t.fd = unnamed ? ::openat(t.dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (t.fd >= 0) return 0;
    if (unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return errno;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = randomName();
        t.fd = ::openat(t.dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (t.fd >= 0) {
            t.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

std::string procPath(int fd) {
    return g_procFds + std::to_string(fd);
}

// Gives the unnamed file a random name in the folder (a link cannot replace a file, a rename can).
int nameTemp(TempFile& t) {
    if (!t.name.empty()) return 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = randomName();
        if (::linkat(AT_FDCWD, procPath(t.fd).c_str(), t.dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            t.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Puts the finished file under the target's name where there is none; EEXIST when a file appeared there
// meanwhile, which is never replaced this way.
int linkAsNew(TempFile& t, const std::string& leaf) {
    if (t.name.empty()) {
        if (::linkat(AT_FDCWD, procPath(t.fd).c_str(), t.dirFd, leaf.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    } else {
        if (::linkat(t.dirFd, t.name.c_str(), t.dirFd, leaf.c_str(), 0) != 0) return errno;
        ::unlinkat(t.dirFd, t.name.c_str(), 0);
        t.name.clear();
    }
    const int fd = t.fd;
    t.fd = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlinkat(t.dirFd, leaf.c_str(), 0);
        return err;
    }
    return 0;
}

// The file at the target's name, held open so the checks, the lock and the backup are of one file.
struct OldFile {
    int fd = -1;
    bool present = false;
    struct stat st {};
    OldFile() = default;
    OldFile(const OldFile&) = delete;
    OldFile& operator=(const OldFile&) = delete;
    ~OldFile() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        present = false;
    }
};

// Empty when the file there may be replaced; otherwise why not.
std::string mayReplace(const SaveTarget& t, const struct stat& old) {
    const std::string& path = t.path;
    if (S_ISDIR(old.st_mode)) return path + " is a folder, not a file.";
    if (S_ISLNK(old.st_mode)) return path + " became a symbolic link while it was being saved; nothing was written.";
    if (!S_ISREG(old.st_mode)) return path + " is not a plain file.";
    // Its own backups (and a killed save's temporary name) are further names of the file too; only the
    // names beside them count.
    const long names = static_cast<long>(old.st_nlink) - ownLinksOf(t.dirFd, t.leaf, old);
    if (names > 1)
        return path + " has " + std::to_string(names) +
               " names (hard links); saving would part it from the others. Save it under another name.";
    // A sticky folder lets only a file's owner, the folder's owner or root replace it; the rename would be
    // refused in the end, so say why before writing anything.
    const uid_t me = ::geteuid();
    if ((t.folderStat.st_mode & S_ISVTX) && me != 0 && old.st_uid != me && t.folderStat.st_uid != me)
        return path + " is read-only for you: it belongs to another user, and in the shared folder " + t.folder +
               " each user may replace only their own files.";
    // Replacing goes through the folder, so the file's own permission must be asked for explicitly.
    if (::faccessat(t.dirFd, t.leaf.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return path + " is read-only" +
               (errno == EROFS ? std::string(" (its disk is read-only).") : std::string(": you may not change it.")) +
               " Save it under another name.";
    return {};
}

// Opens what is at the target's name now. Empty, or why it may not be replaced.
std::string openOld(const SaveTarget& t, OldFile& old) {
    old.reset();
    if (::fstatat(t.dirFd, t.leaf.c_str(), &old.st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::string() : describeSaveError(errno, t.path, t.folder);
    old.present = true;
    if (std::string why = mayReplace(t, old.st); !why.empty()) return why;
    old.fd = ::openat(t.dirFd, t.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (old.fd < 0 && errno == EACCES)
        return t.path + " may not be read by you, so its permissions could not be kept; nothing was written.";
    if (old.fd < 0 || ::fstat(old.fd, &old.st) != 0) return describeSaveError(errno, t.path, t.folder);
    return {};
}

std::uint64_t digestOf(int fd) {
    ContentDigest d;
    auto buf = std::make_unique_for_overwrite<char[]>(1 << 20);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf.get(), 1 << 20, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        d.add(buf.get(), static_cast<std::size_t>(n));
        at += n;
    }
    return d.value();
}

// Whether the file is still the one the stamp describes (no stamp: no file was there). A file gone since
// is no change: the save writes it anew. Times that moved over the same bytes are no change either.
bool sameAsStamped(const FileStamp& e, const OldFile& old) {
    if (!e.known) return !old.present;
    if (!old.present) return true;
    const FileStamp now = stampOf(old.st);
    if (now.device != e.device || now.inode != e.inode || now.size != e.size) return false;
    if (now.mtimeNs == e.mtimeNs && now.ctimeNs == e.ctimeNs) return true;
    return e.hasDigest && old.fd >= 0 && now.size <= kMaxBudgetFileBytes && digestOf(old.fd) == e.digest;
}

WriteResult changedResult(const std::string& path) {
    WriteResult r = failure("The file " + path +
                            " has been changed on disk since it was opened or last saved; nothing was written.");
    r.changedOnDisk = true;
    return r;
}

// Waits for the advisory lock on the old file; false when another program holds it too long.
bool lockOld(int fd) {
    for (int waited = 0;; waited += 2) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        // A file system without locks (some network disks): the save goes on without.
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
        if (waited >= kLockWaitMs) return false;
        ::usleep(2000);
    }
}

// The whole ledger into the temporary file, its digest on the way; 0 or the errno that stopped it
// (EFBIG past the size Pursely reads back). The digest is taken beside the writes, on another core where
// there is one, and so is the start of the flush to the disk: the fsync after it has little left to wait for.
int writeContents(const LedgerState& st, int fd, ContentDigest& digest) {
    int err = 0;
    long long written = 0;
    std::atomic<long long> writtenSoFar{0};
    long long flushing = 0;  // bytes handed to the disk so far
    const ByteTap tap = [&](const char* data, std::size_t n) {
        digest.add(data, n);
        const long long done = writtenSoFar.load(std::memory_order_acquire);
        if (done - flushing >= kFlushStep) {
            // Only a start, with no wait: the fsync still waits for every byte, and an error of the
            // disk is still the fsync's to tell (a wait here would take it).
            ::sync_file_range(fd, flushing, done - flushing, SYNC_FILE_RANGE_WRITE);
            flushing = done;
        }
    };
    try {
        const bool done = formatBudgetFile(
            st,
            [&](const char* data, std::size_t n) {
                if (written + static_cast<long long>(n) > g_saveLimit) {
                    err = EFBIG;
                    return false;
                }
                const bool ok = writeAll(fd, data, n, written, err);
                writtenSoFar.store(written, std::memory_order_release);
                return ok;
            },
            &tap);
        if (done) return 0;
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    }
    return err != 0 ? err : EIO;
}

std::string renameRefused(const SaveTarget& t, int err) {
    struct stat now {};
    if ((err == EPERM || err == EACCES) && (t.folderStat.st_mode & S_ISVTX)) {
        const bool known = ::fstatat(t.dirFd, t.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        return "The shared folder " + t.folder + " refused to let you replace " + t.path +
               (known ? ", which belongs to " + userName(now.st_uid) + " now" : std::string()) +
               ": in it each user may replace only their own files. Nothing was written.";
    }
    return describeSaveError(err, t.path, t.folder);
}

// Keeps the old file as a backup and renames the finished one over it. Empty, or why not.
std::string replaceOld(const SaveTarget& t, const OldFile& old, TempFile& temp, WriteResult& result) {
    std::string backup;
    if (std::string why = makeBackup(t.dirFd, t.leaf, old.st, backup); !why.empty())
        result.notices.push_back("No backup was made (" + why + "); the save of " + t.path + " went on.");
    auto dropBackup = [&] {
        if (!backup.empty()) ::unlinkat(t.dirFd, backup.c_str(), 0);
    };
    if (const int e = nameTemp(temp); e != 0) {
        dropBackup();
        return describeSaveError(e, t.path, t.folder);
    }
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0 || ::renameat(t.dirFd, temp.name.c_str(), t.dirFd, t.leaf.c_str()) != 0) {
        const int err = errno;
        dropBackup();
        return renameRefused(t, err);
    }
    temp.name.clear();
    if (!backup.empty()) result.backup = t.folder + (t.folder == "/" ? "" : "/") + backup;
    return {};
}

// The permissions the file it replaces asks for, once per old file, then the file flushed to the disk.
std::string fitAttributes(const SaveTarget& t, const OldFile& old, TempFile& temp, WriteResult& result) {
    const ino_t from = old.present ? old.st.st_ino : 0;
    if (temp.attributesDone && temp.attributesFrom == from) return {};
    result.notices.clear();
    if (std::string why = applyAttributes(old.fd, old.present ? &old.st : nullptr, temp.fd, t.path, result.notices);
        !why.empty())
        return why;
    if (::fsync(temp.fd) != 0 || ::fstat(temp.fd, &temp.finished) != 0)
        return describeSaveError(errno, t.path, t.folder);
    temp.attributesDone = true;
    temp.attributesFrom = from;
    return {};
}

// Under the lock on the file it replaces (none for a new name): the checks once more, the permissions, the
// backup and the rename. Empty with result.ok set, or why not (result.changedOnDisk when someone else
// saved first).
std::string placeFile(const SaveTarget& t, OldFile& old, TempFile& temp, const FileStamp* expected,
                      WriteResult& result) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (old.present) {
            if (!lockOld(old.fd))
                return "Another program is saving " + t.path + " right now; nothing was written. Try again later.";
            struct stat now {};
            const bool same = ::fstatat(t.dirFd, t.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                              now.st_dev == old.st.st_dev && now.st_ino == old.st.st_ino;
            // Replaced while we waited: the file there now is the one to check and lock.
            if (!same || ::fstat(old.fd, &old.st) != 0) {
                if (std::string why = openOld(t, old); !why.empty()) return why;
                continue;
            }
        }
        if (expected && !sameAsStamped(*expected, old)) {
            result = changedResult(t.path);
            return result.reason;
        }
        if (std::string why = fitAttributes(t, old, temp, result); !why.empty()) return why;
        if (old.present) return replaceOld(t, old, temp, result);
        const int e = linkAsNew(temp, t.leaf);
        if (e == 0) return {};
        if (e != EEXIST) return describeSaveError(e, t.path, t.folder);
        // A file appeared under the new name meanwhile: it is checked and locked like any other.
        if (std::string why = openOld(t, old); !why.empty()) return why;
    }
    return "The file " + t.path + " keeps changing while it is being saved; nothing was written.";
}

WriteResult save(LedgerState& st, const std::string& givenPath, const FileStamp* expected) {
    if (givenPath.empty()) return failure("No file name was given.");
    if (std::string why = notAFullPath(givenPath); !why.empty()) return failure(std::move(why));
    SaveTarget t;
    if (std::string why = openSaveTarget(givenPath, t); !why.empty()) return failure(std::move(why));
    removeOwnLeftovers(t.dirFd);
    OldFile old;
    if (std::string why = openOld(t, old); !why.empty()) return failure(std::move(why));
    // Told before anything is written, when it shows already.
    if (expected && !sameAsStamped(*expected, old)) return changedResult(t.path);

    // The backups this save is going to drop leave the page cache on a core of their own while the
    // ledger is written: for a big file that is half of what removing it costs, and the removal comes at
    // the very end. Their bytes stay on the disk, whatever becomes of the save.
    std::vector<std::string> toDrop;
    HelperThreads coolDown;
    if (old.present && old.st.st_size >= kFlushStep && usableCores() >= 3) {
        toDrop = backupsToDrop(t.dirFd, t.leaf, true);
        if (!toDrop.empty())
            coolDown.start(1, [&](std::size_t) {
                for (const std::string& name : toDrop) {
                    const int fd = ::openat(t.dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                    if (fd < 0) continue;
                    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                    ::close(fd);
                }
            });
    }
    TempFile temp;
    temp.dirFd = t.dirFd;
    ContentDigest digest;
    int err = openTemp(temp);
    if (err == 0) err = writeContents(st, temp.fd, digest);
    if (err == EFBIG) return failure(tooLarge());
    if (err != 0) return failure(describeSaveError(err, t.path, t.folder));
    WriteResult result;
    // The long flush before the lock: under it only what changed since is done again.
    if (std::string why = fitAttributes(t, old, temp, result); !why.empty()) return failure(std::move(why));
    if (std::string why = placeFile(t, old, temp, expected, result); !why.empty()) {
        if (!result.changedOnDisk) result = failure(std::move(why));
        return result;
    }
    old.reset();  // the lock goes with it
    // The rename itself reaches the disk only with the folder.
    if (::fsync(t.dirFd) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF)
        return failure(describeSaveError(errno, t.path, t.folder));
    coolDown.join();
    if (!result.backup.empty()) pruneBackups(t.dirFd, t.leaf);
    // The stamp of the file in place (its change time moved with the rename), if it is still ours.
    struct stat now {};
    const bool ours = ::fstatat(t.dirFd, t.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                      now.st_dev == temp.finished.st_dev && now.st_ino == temp.finished.st_ino;
    st.dirty = 0;
    st.budgetStamp = stampOf(ours ? now : temp.finished);
    st.budgetStamp.hasDigest = true;
    st.budgetStamp.digest = digest.value();
    result.ok = true;
    result.reason.clear();
    return result;
}

}  // namespace

void setWriteFaultForTesting(long long failAfterBytes, int error) {
    g_failAfterBytes = failAfterBytes;
    g_faultError = error;
}

void setUnnamedTempForTesting(bool allowed) {
    g_unnamedTemp = allowed;
}

void setSaveLimitForTesting(long long bytes) {
    g_saveLimit = bytes < 0 ? kMaxBudgetFileBytes : bytes;
}

void setProcFdFolderForTesting(const std::string& folder) {
    g_procFds = folder.empty() ? std::string("/proc/self/fd/") : folder;
}

FileStamp fileStampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileStamp{};
    return stampOf(st);
}

bool changedOnDisk(const std::string& path, const FileStamp& stamp) {
    if (!stamp.known || path.empty()) return false;
    OldFile now;
    now.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (now.fd < 0 || ::fstat(now.fd, &now.st) != 0) return false;
    now.present = true;
    return !sameAsStamped(stamp, now);
}

WriteResult writeBudgetFile(LedgerState& st, const std::string& path) {
    return save(st, path, nullptr);
}

WriteResult writeBudgetFileIfUnchanged(LedgerState& st, const std::string& path, const FileStamp& expected) {
    return save(st, path, &expected);
}
