#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>

// Why a whole-file read stopped; each caller words it for its own file.
enum class WholeFileRefusal { kNone, kOpen, kStat, kFolder, kNotRegular, kTooLarge, kChecked, kNoMemory, kRead };

struct WholeFileRead {
    WholeFileRefusal refusal = WholeFileRefusal::kNone;
    int error = 0;          // errno, for kOpen, kStat and kRead
    struct stat status {};  // as seen right after the open, from kFolder on
    std::size_t size = 0;   // bytes read: the size seen at open, or fewer when the file shrank meanwhile
};

struct WholeFileSteps {
    // Room for n bytes, or null when there is no memory for them.
    std::function<char*(std::size_t n)> room;
    // The caller's own look at the opened file after the size check; false refuses it (kChecked).
    std::function<bool(const struct stat&)> check;
    // A first pass that may fill all n bytes at once; returns how many it read from the start, 0 for none.
    std::function<std::size_t(int fd, char* data, std::size_t n)> firstPass;
};

// A regular file's bytes, opened without blocking (a FIFO with no writer would wait for ever), at most
// maxBytes and at most the size seen at open: a file that grows meanwhile is not chased.
WholeFileRead readWholeFile(const std::string& path, long long maxBytes, const WholeFileSteps& steps);
