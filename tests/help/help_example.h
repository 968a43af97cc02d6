// The help files the help tests start from: the small example as source and as compiled bytes, and a
// builder of help files from titles, texts and levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "help/help_file.h"

inline const char* const kExampleSource = "@chapter Intro\nHi\n@topic Use\nA\nB\n";

// A chapter "Intro" with the body "Hi", then a sub-topic "Use" with the body A, CR LF, B.
inline const std::string kExample(
    "\x02\x00\x00\x00"
    "\x02\x00Hi\x04\x00"
    "A\r\nB"
    "\x05\x00Intro\x03\x00Use"
    "\x00\x00\x00\x00\x01\x00\x00\x00",
    34);

struct TopicSource {
    std::string title, text;
    std::int32_t level = 0;
};

inline std::string helpBytesOf(const std::vector<TopicSource>& topics) {
    Array1<HelpTopic> t;
    t.recreate(static_cast<int>(topics.size()));
    for (int i = 1; i <= t.size(); ++i) {
        const TopicSource& s = topics[static_cast<std::size_t>(i - 1)];
        t(i).title = s.title;
        t(i).text = s.text;
        t(i).level = s.level;
    }
    return helpFileBytes(t, t.size());
}
