// Inside ledger/ only: the pieces of the safe save that work on the target's folder through its
// descriptor: finding the folder the way a save may follow links, the backups, and cleaning up.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace ledger_detail {

// The folder a save writes into, held open so every later step names the same folder entry.
struct SaveTarget {
    int dirFd = -1;      // the folder (read-only, or a path-only descriptor where it may not be read)
    std::string folder;  // its path, for messages
    std::string leaf;    // the file's name in it
    std::string path;    // folder and leaf, for messages
    struct stat folderStat {};
    SaveTarget() = default;
    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;
    ~SaveTarget();
};

// Why a path cannot be saved to or beside: empty when it is a full path, else that it is none.
std::string notAFullPath(const std::string& path);

// Follows the links of a full path to the folder and name of the file it means (which need not exist).
// In a folder that is sticky and writable by others a link is followed only when it belongs to the saver
// or to the folder's owner, whatever the system's own setting. Empty, or why not in a user's words.
std::string openSaveTarget(const std::string& givenPath, SaveTarget& target);

// Why an errno stopped a save, in a user's words.
std::string describeSaveError(int err, const std::string& path, const std::string& folder);

// "name" or "name (uid N)" of a user, for messages.
std::string userName(uid_t uid);

// Whether the folder is one where the kernel guards files and links of other users (sticky, writable by others).
inline bool isSharedFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

// ---- Backups ----

struct BackupName {
    std::string name;     // ".budget.bgt.20240315-140501.bak", or with "-2" and on for a second in the same second
    long long stamp = 0;  // YYYYMMDDHHMMSS
    int counter = 1;
};
// The backups of `leaf` in the folder, newest first (by their names).
std::vector<BackupName> backupsOf(int dirFd, const std::string& leaf);
// How many of this file's own backups, and temporary names of a killed save, are further names of `old`.
int ownLinksOf(int dirFd, const std::string& leaf, const struct stat& old);
// Links the file `leaf` (whose inode is `old`) under a new backup name for the time now. Empty, or why
// no backup was made; `made` is the name on success.
std::string makeBackup(int dirFd, const std::string& leaf, const struct stat& old, std::string& made);
// This file's backups past the ones kept (the last 5, and the newest of each of the last 7 days), only
// the saver's own; `oneMoreToday`: as they will be once one more backup is made now.
std::vector<std::string> backupsToDrop(int dirFd, const std::string& leaf, bool oneMoreToday);
// Removes this file's backups past the ones kept, only the saver's own.
void pruneBackups(int dirFd, const std::string& leaf);
// Removes the saver's own temporary files of an earlier save that was killed, older than a minute.
void removeOwnLeftovers(int dirFd);
// Whether a name is one of the safe save's temporary names.
bool isTempName(const std::string& name);

}  // namespace ledger_detail

namespace ledger_detail {

// Gives the finished temporary file what it should carry in place of the old file (`old` null: a new
// file, its owner's alone). The user's own file keeps mode, group, access list and extended attributes;
// another user's file gives its mode and group but never more access than it gave. Empty, or why the
// save must stop; what the user should know goes to `notices`.
std::string applyAttributes(int oldFd, const struct stat* old, int tempFd, const std::string& path,
                            std::vector<std::string>& notices);

}  // namespace ledger_detail
