// The safe save: the ledger written to a private temporary file in the target's folder, then renamed
// over the target.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/budget_writer.h"
#include "ledger/file_fields.h"

using namespace ledger_detail;

namespace {

long long g_failAfterBytes = -1;
bool g_unnamedTemp = true;

std::string describeError(int err, const std::string& path, const std::string& folder) {
    switch (err) {
    case ENOSPC:
    case EDQUOT: return "Disk full: there is no room left to write " + path + ".";
    case EACCES:
    case EPERM: return "Permission denied: you may not write in the folder " + folder + ".";
    case EROFS: return "The folder " + folder + " is on a disk that is read-only.";
    case ENOENT: return "The folder " + folder + " does not exist.";
    case ENOTDIR: return "The folder " + folder + " does not exist (part of its path is a file).";
    case ENAMETOOLONG: return "The file name " + path + " is too long.";
    case ELOOP: return path + " is a symbolic link that leads in a loop.";
    case EIO: return "The disk reported an input/output error while writing " + path + ".";
    case ENOMEM: return "There is not enough memory to save " + path + ".";
    default: return std::string(std::strerror(err)) + " (" + path + ").";
    }
}

// Writes one chunk; `written` counts the bytes of this save so far, for the fault seam.
bool writeAll(int fd, const char* data, std::size_t size, long long& written, int& err) {
    std::size_t done = 0;
    while (done < size) {
        std::size_t chunk = size - done;
        if (g_failAfterBytes >= 0) {
            const long long room = g_failAfterBytes - written;
            if (room <= 0) {
                err = ENOSPC;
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

WriteResult failure(std::string reason) {
    WriteResult r;
    r.ok = false;
    r.reason = std::move(reason);
    return r;
}

// Follows symbolic links to the file they name, which need not exist yet. 0, or the errno that stopped it.
int resolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat lst {};
        if (::lstat(path.c_str(), &lst) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(lst.st_mode)) return 0;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return errno;
        std::string next(target, static_cast<std::size_t>(n));
        if (next.empty()) return ENOENT;
        if (next.front() != '/') next = path.substr(0, path.find_last_of('/') + 1) + next;
        path = std::move(next);
    }
    return ELOOP;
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

// The temporary file: unnamed where the file system can, else under a random name. Mode 0600 either way.
struct TempFile {
    int fd = -1;
    std::string name;  // set once the file has a name in the folder
};

int openTemp(int dirFd, TempFile& t) {
    t.fd = g_unnamedTemp ? ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (t.fd >= 0) return 0;
    if (g_unnamedTemp && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return errno;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = randomName();
        t.fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (t.fd >= 0) {
            t.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Gives the unnamed file a random name in the folder (a link cannot replace a file, a rename can).
int nameTemp(int dirFd, TempFile& t) {
    if (!t.name.empty()) return 0;
    const std::string proc = "/proc/self/fd/" + std::to_string(t.fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = randomName();
        if (::linkat(AT_FDCWD, proc.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            t.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

void setWriteFaultForTesting(long long failAfterBytes) {
    g_failAfterBytes = failAfterBytes;
}

void setUnnamedTempForTesting(bool allowed) {
    g_unnamedTemp = allowed;
}

FileStamp fileStampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileStamp{};
    return stampOf(st);
}

bool changedOnDisk(const std::string& path, const FileStamp& stamp) {
    const FileStamp now = fileStampOf(path);
    if (!now.known || !stamp.known) return false;
    return now.device != stamp.device || now.inode != stamp.inode || now.size != stamp.size ||
           now.mtimeNs != stamp.mtimeNs;
}

namespace {

// Where the save goes: the file the given path names after its links, and its folder.
struct Target {
    std::string path, folder, leaf;
    struct stat folderStat {};
    struct stat old {};
    bool hadOld = false;
};

// Empty when the target may be written; otherwise why not.
std::string findTarget(const std::string& givenPath, Target& t) {
    if (givenPath.empty()) return "No file name was given.";
    if (givenPath.front() != '/') return "\"" + givenPath + "\" is not a full path to a file.";
    t.path = givenPath;
    // Saving through a link writes the file it names, not a new file in the link's place.
    if (const int err = resolveLinks(t.path); err != 0) return describeError(err, givenPath, t.path);
    const std::size_t slash = t.path.find_last_of('/');
    t.folder = slash == 0 ? "/" : t.path.substr(0, slash);
    t.leaf = t.path.substr(slash + 1);
    if (t.leaf.empty() || t.leaf == "." || t.leaf == "..") return t.path + " names a folder, not a file.";
    if (t.leaf.size() > NAME_MAX) return describeError(ENAMETOOLONG, t.path, t.folder);
    if (::stat(t.folder.c_str(), &t.folderStat) != 0) return describeError(errno, t.path, t.folder);
    if (!S_ISDIR(t.folderStat.st_mode)) return "The folder " + t.folder + " does not exist (it is a file).";
    t.hadOld = ::stat(t.path.c_str(), &t.old) == 0;
    return {};
}

// Empty when the file there may be replaced; otherwise why not.
std::string mayReplace(const Target& t) {
    if (!t.hadOld) return {};
    const std::string& path = t.path;
    if (S_ISDIR(t.old.st_mode)) return path + " is a folder, not a file.";
    if (!S_ISREG(t.old.st_mode)) return path + " is not a plain file.";
    if (t.old.st_nlink > 1)
        return path + " has " + std::to_string(t.old.st_nlink) +
               " names (hard links); saving would part it from the others. Save it under another name.";
    // A shared (sticky) folder lets only a file's owner, the folder's owner or root replace it; the rename
    // would be refused in the end, so say why before writing anything.
    const uid_t me = ::geteuid();
    if ((t.folderStat.st_mode & S_ISVTX) && me != 0 && t.old.st_uid != me && t.folderStat.st_uid != me)
        return path + " is read-only for you: it belongs to another user, and in the shared folder " + t.folder +
               " each user may replace only their own files.";
    // Replacing goes through the folder, so the file's own permission must be asked for explicitly.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return path + " is read-only" +
               (errno == EROFS ? std::string(" (its disk is read-only).") : std::string(": you may not change it.")) +
               " Save it under another name.";
    return {};
}

// Writes the whole ledger into the temporary file; 0 or the errno that stopped it.
int writeContents(const LedgerState& st, int fd) {
    int err = 0;
    long long written = 0;
    try {
        if (formatBudgetFile(st, [&](const char* data, std::size_t n) { return writeAll(fd, data, n, written, err); }))
            return 0;
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    }
    return err != 0 ? err : EIO;
}

// Private until complete; only then the old file's group and mode (a chown clears set-id bits, so first).
int setOwnerAndMode(const Target& t, int fd) {
    if (t.hadOld && (t.old.st_uid != ::geteuid() || t.old.st_gid != ::getegid())) {
        // Only root may give the file back to its owner; anyone else keeps at least its group if allowed.
        if (::fchown(fd, t.old.st_uid, t.old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), t.old.st_gid);
    }
    // A household's money is private: a new file is its owner's alone (in the shared data folder too).
    const mode_t mode = t.hadOld ? t.old.st_mode & 07777 : 0600;
    if (::fchmod(fd, mode) != 0) return errno;
    if (::fsync(fd) != 0) return errno;
    return 0;
}

// The temporary file finished, named and renamed over the target, then the folder synced. 0 or an errno.
int replaceTarget(const LedgerState& st, const Target& t, int dirFd, TempFile& temp, struct stat& now,
                  bool& haveStamp) {
    if (const int e = writeContents(st, temp.fd); e != 0) return e;
    if (const int e = setOwnerAndMode(t, temp.fd); e != 0) return e;
    if (const int e = nameTemp(dirFd, temp); e != 0) return e;
    haveStamp = ::fstat(temp.fd, &now) == 0;
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0) return errno;
    if (::renameat(dirFd, temp.name.c_str(), dirFd, t.leaf.c_str()) != 0) return errno;
    temp.name.clear();
    // The rename itself reaches the disk only with the folder.
    if (::fsync(dirFd) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

}  // namespace

WriteResult writeBudgetFile(LedgerState& st, const std::string& givenPath) {
    Target t;
    if (std::string why = findTarget(givenPath, t); !why.empty()) return failure(std::move(why));
    if (std::string why = mayReplace(t); !why.empty()) return failure(std::move(why));

    const int dirFd = ::open(t.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return failure(describeError(errno, t.path, t.folder));
    TempFile temp;
    int err = openTemp(dirFd, temp);
    struct stat now {};
    bool haveStamp = false;
    if (err == 0) err = replaceTarget(st, t, dirFd, temp, now, haveStamp);
    if (temp.fd >= 0) ::close(temp.fd);
    if (!temp.name.empty()) ::unlinkat(dirFd, temp.name.c_str(), 0);
    ::close(dirFd);
    if (err != 0) return failure(describeError(err, t.path, t.folder));
    st.dirty = 0;
    st.budgetStamp = haveStamp ? stampOf(now) : fileStampOf(t.path);
    WriteResult ok;
    ok.ok = true;
    return ok;
}
