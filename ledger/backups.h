// The backups a save keeps of a budget file: hard links to the replaced file beside it, named
// ".NAME.YYYYMMDD-HHMMSS.bak" (local time; "-2", "-3" ... for more saves in the same second).
#pragma once

#include <string>
#include <vector>

#include "ledger/ledger.h"

struct BackupInfo {
    std::string name;      // the name in the folder
    std::string path;      // folder and name
    std::string timeText;  // "2024-03-15 14:05:01" (and " #2" for a second save in that second)
    long long size = 0;
};
// The backups of the budget file at path, newest first. The folder is found as a save finds it; error
// says why when it cannot be.
std::vector<BackupInfo> listBackups(const std::string& path, std::string& error);
// The path of a backup of the file at path, given by its name or a path (empty with error set when it is
// no backup of that file).
std::string backupPathOf(const std::string& path, const std::string& backup, std::string& error);
