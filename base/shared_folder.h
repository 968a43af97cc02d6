// Files in a folder that others can write (the shared data folder): anyone could have put one there, so
// such a file is read only when it belongs to root or to the user, and so does the link that names it.
#pragma once

#include <string>

// Where the file the check looked at is, for the reader to make sure it read that one.
struct CheckedFile {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
};

// Empty when the file at path may be read (or is not there at all); otherwise why not, in a user's words,
// naming the file by `what` ("The help file").
std::string plantedFileReason(const std::string& path, const char* what, CheckedFile& checked);
