// The help source: plain UTF-8 text, one topic per section, compiled into the help file.
//
//   @chapter TITLE    starts a chapter (a top-level topic)
//   @topic TITLE      starts a sub-topic of the chapter before it
//   @# ...            a comment line, ignored
//   @@...             a body line that starts with "@" (one "@" is dropped)
//
// The body of a topic is the lines after its marker up to the next marker, with empty lines at its start
// and end dropped, joined with CR LF. Titles are trimmed of blanks. Every character must exist in
// Windows-1252; TAB is the only control character a body may hold, and a title holds none.
#pragma once

#include <string>
#include <string_view>

struct HelpCompileResult {
    bool ok = false;
    std::string bytes;  // the help file when ok
    std::string error;  // "FILE:LINE: what is wrong" otherwise
};

HelpCompileResult compileHelpSource(std::string_view source, std::string_view fileName);
