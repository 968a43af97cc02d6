// What a saved file carries over from the file it replaces: owner, group, mode, access list and
// extended attributes, and never more access than the old file gave.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "ledger/save_internal.h"

namespace ledger_detail {

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

std::string groupName(gid_t gid) {
    struct group gr {};
    struct group* found = nullptr;
    char buf[1024];
    if (::getgrgid_r(gid, &gr, buf, sizeof buf, &found) == 0 && found != nullptr) return found->gr_name;
    return std::to_string(gid);
}

std::string modeText(mode_t mode) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
    return buf;
}

std::vector<std::string> xattrNames(int fd) {
    std::vector<std::string> names;
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return names;
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got <= 0) return names;
    for (std::size_t i = 0; i < static_cast<std::size_t>(got);) {
        const std::size_t end = list.find('\0', i);
        names.push_back(list.substr(i, end - i));
        i = end + 1;
    }
    return names;
}

bool readXattr(int fd, const std::string& name, std::string& value) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0) return false;
    value.resize(static_cast<std::size_t>(got));
    return true;
}

// The group class bits an access list really grants the owning group: its own entry within the mask.
// With no list the mode's group bits are that already.
mode_t ownGroupBits(int oldFd, mode_t mode) {
    std::string acl;
    if (oldFd < 0 || !readXattr(oldFd, kAccessAcl, acl) || acl.size() < 4) return mode & 070;
    unsigned groupObj = 07, mask = 07;
    for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
        std::uint16_t tag, perm;
        std::memcpy(&tag, acl.data() + at, 2);
        std::memcpy(&perm, acl.data() + at + 2, 2);
        if (tag == 0x04) groupObj = perm & 07;
        if (tag == 0x10) mask = perm & 07;
    }
    return static_cast<mode_t>((groupObj & mask) << 3);
}

// Every extended attribute of the old file, the access list included. Empty, or why the save must stop.
std::string copyXattrs(int oldFd, int tempFd, bool withAcl, const std::string& path,
                       std::vector<std::string>& notices) {
    for (const std::string& name : xattrNames(oldFd)) {
        if (name == kAccessAcl && !withAcl) continue;
        std::string value;
        const bool copied =
            readXattr(oldFd, name, value) && ::fsetxattr(tempFd, name.c_str(), value.data(), value.size(), 0) == 0;
        if (copied) continue;
        // Without its access list the mask would become the group's bits: more access, not less.
        if (name == kAccessAcl)
            return "The access list (ACL) of " + path + " could not be kept (" + std::strerror(errno) +
                   "), so nothing was written.";
        notices.push_back("The attribute " + name + " could not be kept on " + path + ".");
    }
    return {};
}

std::string ownFile(int oldFd, const struct stat& old, int tempFd, const std::string& path,
                    std::vector<std::string>& notices) {
    bool groupKept = old.st_gid == ::getegid() || ::fchown(tempFd, static_cast<uid_t>(-1), old.st_gid) == 0;
    // A chown clears set-id bits, so the mode comes after it; the access list last, so its mask holds.
    mode_t mode = old.st_mode & 07777;
    if (!groupKept) {
        mode &= ~static_cast<mode_t>(02070);
        notices.push_back("The group " + groupName(old.st_gid) + " could not be kept, so it has no access now to " +
                          path + ".");
    }
    if (::fchmod(tempFd, mode) != 0) return std::strerror(errno);
    return copyXattrs(oldFd, tempFd, groupKept, path, notices);
}

std::string othersFile(int oldFd, const struct stat& old, int tempFd, const std::string& path,
                       std::vector<std::string>& notices) {
    if (::geteuid() == 0) {
        // Root saving over a user's file leaves it that user's, as it was.
        if (::fchown(tempFd, old.st_uid, old.st_gid) != 0) return "The owner of " + path + " could not be kept.";
        if (::fchmod(tempFd, old.st_mode & 07777) != 0) return std::strerror(errno);
        notices.push_back("Saved over a file of " + userName(old.st_uid) + ", which stays theirs with its group " +
                          groupName(old.st_gid) + " and mode " + modeText(old.st_mode) + ": " + path + ".");
        return copyXattrs(oldFd, tempFd, true, path, notices);
    }
    // The file is the saver's now: its group and what the group could do, nothing for others.
    const bool groupKept = old.st_gid == ::getegid() || ::fchown(tempFd, static_cast<uid_t>(-1), old.st_gid) == 0;
    const mode_t groupBits = groupKept ? ownGroupBits(oldFd, old.st_mode) : 0;
    const mode_t mode = 0600 | (old.st_mode & 0700) | groupBits;
    if (::fchmod(tempFd, mode) != 0) return std::strerror(errno);
    notices.push_back("Saved over a file of " + userName(old.st_uid) + "; it is yours now, with the group " +
                      groupName(groupKept ? old.st_gid : ::getegid()) + " and mode " + modeText(mode) + ": " + path +
                      ".");
    return {};
}

}  // namespace

std::string applyAttributes(int oldFd, const struct stat* old, int tempFd, const std::string& path,
                            std::vector<std::string>& notices) {
    // A household's money is private: a new file is its owner's alone (in the shared data folder too).
    if (old == nullptr) return ::fchmod(tempFd, 0600) == 0 ? std::string() : std::string(std::strerror(errno));
    if (old->st_uid == ::geteuid()) return ownFile(oldFd, *old, tempFd, path, notices);
    return othersFile(oldFd, *old, tempFd, path, notices);
}

}  // namespace ledger_detail
