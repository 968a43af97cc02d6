// The small help file both help tests start from, as source and as compiled bytes.
#pragma once

#include <string>

inline const char* const kExampleSource = "@chapter Intro\nHi\n@topic Use\nA\nB\n";

// A chapter "Intro" with the body "Hi", then a sub-topic "Use" with the body A, CR LF, B.
inline const std::string kExample(
    "\x02\x00\x00\x00"
    "\x02\x00Hi\x04\x00"
    "A\r\nB"
    "\x05\x00Intro\x03\x00Use"
    "\x00\x00\x00\x00\x01\x00\x00\x00",
    34);
