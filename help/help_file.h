// The help file: topics with a body, a title and a level, stored as four blocks (the count, the bodies,
// the titles, the levels), little-endian, strings as a 16-bit length and their bytes. No Qt in here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/array1.h"

struct HelpTopic {
    std::string text;        // body, Windows-1252, lines joined with CR LF
    std::string title;       // tree label
    std::int32_t level = 0;  // 0: a chapter; anything else: a sub-topic of the chapter before it
};

inline constexpr std::size_t kMaxHelpString = 65535;
// Bigger files are not read: no help text comes near it, and opening one stays within about a second
// and a few hundred MB.
inline constexpr std::size_t kMaxHelpFileSize = 8u << 20;
// More topics than this are cut: a tree of them is no help, and each costs the window.
inline constexpr std::int32_t kMaxHelpTopics = 10000;

// Reads the whole help file into topics 1..count. False when there is no content: a count of 0 or below,
// or a file that cannot be read as a plain file (missing, a folder, a FIFO, a device, past the limit).
// A file shorter than its blocks reads missing bytes as 0, so texts past the end come out blank or empty
// and levels 0. A count above what the bytes could hold is cut to one topic per 8 bytes after the count,
// plus one, so a huge count in a small file allocates nothing large.
// A count past kMaxHelpTopics is cut to it.
// `complete`, when given, tells whether every byte the blocks promise was there (the window takes a short
// file as it is; the listing tool reports it).
struct HelpFileNotes {
    std::string refused;      // why the file was not read, in a user's words; empty when it was
    std::int32_t stated = 0;  // the count the file announces
    bool cutToLimit = false;  // the count was cut to kMaxHelpTopics
};
bool readHelpFile(const std::string& path, Array1<HelpTopic>& topics, std::int32_t& count, bool* complete = nullptr,
                  HelpFileNotes* notes = nullptr);
bool readHelpBuffer(std::string_view bytes, Array1<HelpTopic>& topics, std::int32_t& count, bool* complete = nullptr,
                    HelpFileNotes* notes = nullptr);

// The tree's shape: for each topic its chapter (0 for a top-level item). A level-0 topic is a chapter;
// any other level nests under the last chapter, or stands at the top before the first chapter.
Array1<std::int32_t> topicTreeParents(const Array1<HelpTopic>& topics, std::int32_t count);

// The file's bytes for topics 1..count; strings longer than 65,535 bytes are the caller's to refuse.
std::string helpFileBytes(const Array1<HelpTopic>& topics, std::int32_t count);
