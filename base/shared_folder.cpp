/*
 * Decides from owners and folder permissions whether another user could have planted a file. It
 * looks the path up without opening it, so it returns the target's device and inode for the reader
 * to compare.
 */
#include "base/shared_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

std::string userName(uid_t uid) {
    std::vector<char> buffer(4096);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return std::string("user ") + found->pw_name;
    return "user " + std::to_string(uid);
}

bool trustedOwner(uid_t owner) {
    return owner == 0 || owner == ::geteuid();
}

// Someone besides root and the user may add names to the folder.
bool othersMayWrite(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A bare name lies in "." and "/x" in "/"; a folder that cannot be examined counts as writable
    // by others.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return true;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || !trustedOwner(st.st_uid);
}

}  // namespace

std::string plantedFileReason(const std::string& path, const char* what, CheckedFile& checked) {
    checked = CheckedFile{};
    struct stat link {};
    // lstat sees the link itself, stat below its target, so each owner is checked on its own.
    if (::lstat(path.c_str(), &link) != 0) return {};
    struct stat target {};
    const bool reached = ::stat(path.c_str(), &target) == 0;
    if (reached) {
        checked.exists = true;
        checked.device = target.st_dev;
        checked.inode = target.st_ino;
    }
    // checked is already filled, so the caller gets the identity even when the owners are not
    // looked at.
    if (!othersMayWrite(path)) return {};
    const std::string tail = ", not to you or root, and others may write into its folder, so it was not read.";
    if (S_ISLNK(link.st_mode) && !trustedOwner(link.st_uid))
        return std::string(what) + " " + path + " is a link that belongs to " + userName(link.st_uid) + tail;
    if (reached && !trustedOwner(target.st_uid))
        return std::string(what) + " " + path + " belongs to " + userName(target.st_uid) + tail;
    return {};
}
