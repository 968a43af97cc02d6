// What a reader of outside input tells about what it read and repaired.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ReadReport {
    bool opened = false;               // false: the file could not be read at all; the state was left alone
    std::string error;                 // why it could not be read, in a user's words (empty when opened)
    std::vector<std::string> repairs;  // one line per repair that changed data, for the user (at most ~200)
    std::size_t repairCount = 0;       // every repair, also those past the listed lines
    bool versionDiffers = false;       // first field was not "1.11" (read the same way; not a repair)
};
