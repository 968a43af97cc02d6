// Finding where a save goes: the path walked one name at a time from the root through folder
// descriptors, each link checked against the rule of shared folders before it is followed.
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/save_internal.h"

namespace ledger_detail {

// The struct cannot be copied, so the descriptor has one owner and is closed once; -1 marks a
// target for which no folder was opened.
SaveTarget::~SaveTarget() {
    if (dirFd >= 0) ::close(dirFd);
}

std::string notAFullPath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return {};
    return "\"" + path + "\" is not a full path to a file.";
}

std::string describeSaveError(int err, const std::string& path, const std::string& folder) {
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

// An unknown user and an entry too big for the buffer both end in the number. The name points into
// `buf`, so it is copied out before that goes.
std::string userName(uid_t uid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[1024];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr) return std::string(found->pw_name);
    return "the user with the number " + std::to_string(uid);
}

namespace {

// The names of a path in order; a trailing "/" (or "/.") leaves a "." last, so it is seen to name a folder.
void appendNames(const std::string& path, std::deque<std::string>& names, std::deque<std::string>::iterator at) {
    std::deque<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        const std::size_t slash = path.find('/', i);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        // Empty pieces from doubled slashes and inner "." names are dropped, while ".." stays for
        // the walk to resolve: "/a//./b/" gives a, b and the closing ".".
        if (end > i && path.compare(i, end - i, ".") != 0) parts.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    if (path.empty() || path.back() == '/' || (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) ||
        path == ".")
        parts.push_back(".");
    names.insert(at, parts.begin(), parts.end());
}

std::string joined(const std::vector<std::string>& folders) {
    if (folders.empty()) return "/";
    std::string s;
    for (const std::string& f : folders) s += "/" + f;
    return s;
}

// Whether a link found in a folder may be followed by this saver: the kernel's rule for shared folders.
bool mayFollow(const struct stat& link, const struct stat& folder) {
    if (!isSharedFolder(folder)) return true;
    // The owner compared is the link's own, not its target's. In a folder of root with mode 1777,
    // root's links and the saver's are followed and those of a third user refused.
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::string refusedLink(const std::string& link, const struct stat& s, const std::string& folder) {
    return link + " is a symbolic link that belongs to " + userName(s.st_uid) + ", not to you. In the shared folder " +
           folder + " a save follows only your own links and those of the folder's owner, so nothing was written.";
}

// Takes `names_` from the front, with `fd_` the folder reached so far and `folders_` its path
// without links. The two must change together, since messages are built from `folders_` while the
// system calls use `fd_`. `given_` is a reference, so its string must outlive the walk.
class Walk {
  public:
    explicit Walk(const std::string& given) : given_(given) {}
    ~Walk() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::string run(SaveTarget& t);

  private:
    // Leaves `names_` and `hops_` alone, so a link to a full path keeps the names behind it and
    // the count so far. O_PATH is enough to look up names below a folder that may not be read.
    std::string restartAtRoot() {
        if (fd_ >= 0) ::close(fd_);
        folders_.clear();
        fd_ = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        return fd_ < 0 ? describeSaveError(errno, given_, "/") : std::string();
    }
    std::string here() const { return joined(folders_); }
    std::string inHere(const std::string& name) const { return folders_.empty() ? "/" + name : here() + "/" + name; }
    std::string follow(const std::string& name, const struct stat& s);
    std::string enter(const std::string& name);
    std::string finish(const std::string& name, SaveTarget& t);

    const std::string& given_;
    int fd_ = -1;
    std::vector<std::string> folders_;
    std::deque<std::string> names_;
    int hops_ = 0;
    bool viaLink_ = false;
};

// Puts the link's text in place of its name and lets run go on. With /home/a/link/x and a link to
// "../b", the queue turns from x into "..", b, x, and the walk goes on from /home/a to /home/b/x.
std::string Walk::follow(const std::string& name, const struct stat& s) {
    // Counted over the whole walk, so links that point at each other end at the 41st instead of
    // going round for good.
    if (++hops_ > 40) return describeSaveError(ELOOP, given_, here());
    struct stat folder {};
    if (::fstat(fd_, &folder) != 0) return describeSaveError(errno, given_, here());
    if (!mayFollow(s, folder)) return refusedLink(inHere(name), s, here());
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(fd_, name.c_str(), target, sizeof target - 1);
    if (n < 0) return describeSaveError(errno, given_, here());
    // Past this check `next` has at least one character, which front() below needs.
    if (n == 0) return describeSaveError(ENOENT, given_, here());
    const std::string next(target, static_cast<std::size_t>(n));
    viaLink_ = true;
    if (next.front() == '/') {
        if (std::string why = restartAtRoot(); !why.empty()) return why;
    }
    appendNames(next, names_, names_.begin());
    return {};
}

std::string Walk::enter(const std::string& name) {
    // run has looked at the name already, but a folder may be swapped for a link before this open.
    // O_NOFOLLOW makes that fail, where otherwise the link would be followed without mayFollow.
    const int next = ::openat(fd_, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return describeSaveError(errno == ELOOP ? ENOTDIR : errno, given_, inHere(name));
    ::close(fd_);
    fd_ = next;
    if (name == "..") {
        if (!folders_.empty()) folders_.pop_back();
    } else {
        folders_.push_back(name);
    }
    return {};
}

std::string Walk::finish(const std::string& name, SaveTarget& t) {
    if (name.size() > NAME_MAX) return describeSaveError(ENAMETOOLONG, inHere(name), here());
    t.folder = here();
    t.leaf = name;
    t.path = inHere(name);
    // Reading the folder lets the save fsync it and tidy it; a folder that may only be searched still works.
    t.dirFd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (t.dirFd < 0) {
        // The walk's own descriptor is handed over, and -1 keeps ~Walk from closing it under the
        // target.
        t.dirFd = fd_;
        fd_ = -1;
    }
    if (::fstat(t.dirFd, &t.folderStat) != 0) return describeSaveError(errno, t.path, t.folder);
    return {};
}

std::string Walk::run(SaveTarget& t) {
    if (std::string why = restartAtRoot(); !why.empty()) return why;
    appendNames(given_, names_, names_.end());
    while (!names_.empty()) {
        const std::string name = names_.front();
        names_.pop_front();
        const bool last = names_.empty();
        if (name == "." || name == "..") {
            if (last) return (viaLink_ ? inHere(name) : given_) + " names a folder, not a file.";
            if (name == ".") continue;
            if (std::string why = enter(name); !why.empty()) return why;
            continue;
        }
        struct stat s {};
        if (::fstatat(fd_, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing last name is a file to be made, also where a link led to it; a missing
            // name before that is a missing folder.
            if (errno == ENOENT && last) return finish(name, t);
            if (errno == ENOENT) return "The folder " + inHere(name) + " does not exist.";
            if (errno == ENAMETOOLONG) return describeSaveError(ENAMETOOLONG, inHere(name), here());
            return describeSaveError(errno, given_, here());
        }
        // Done for the last name too, so the target names the file a link leads to and not the
        // link.
        if (S_ISLNK(s.st_mode)) {
            if (std::string why = follow(name, s); !why.empty()) return why;
            continue;
        }
        if (last) return finish(name, t);
        if (!S_ISDIR(s.st_mode)) return "The folder " + inHere(name) + " does not exist (it is a file).";
        if (std::string why = enter(name); !why.empty()) return why;
    }
    return given_ + " names a folder, not a file.";
}

}  // namespace

// Needs a fresh `target`, as a descriptor already in it would be overwritten unclosed. The walk
// starts at the root, so "a/b" would be taken as "/a/b"; notAFullPath tells such paths apart.
std::string openSaveTarget(const std::string& givenPath, SaveTarget& target) {
    Walk walk(givenPath);
    return walk.run(target);
}

}  // namespace ledger_detail
