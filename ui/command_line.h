// The program's command line: its arguments as the start-up code reads them, and the options the
// program answers on standard output, before any window exists.
#pragma once

#include <string>
#include <string_view>

// The n-th argument (1-based) of a command-line tail: blanks separate, a quoted argument runs to the
// next quote and comes without its quotes (a doubled quote inside stands for one), an empty pair of
// quotes is skipped; "" when missing.
std::string commandLineArgument(std::string_view tail, int n);

// Answers "--version" or "--help" as the first argument and returns true; false for anything else,
// which is the budget file.
bool answerCommandLineOption(int argc, char** argv);
