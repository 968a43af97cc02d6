// The options the program answers on standard output, before any window exists.
#pragma once

// The environment variable that stages the program: the system folders are looked up below it.
inline constexpr const char* kSystemRootVariable = "PURSELY_SYSTEM_ROOT";

// Answers "--version" or "--help" as the first argument and returns true; false for anything else,
// which is the budget file.
bool answerCommandLineOption(int argc, char** argv);
