// The start every command-line program shares when it reads a budget file.
#pragma once

#include <string>

#include "ledger/ledger.h"

// A file that could not be read at all is told on stderr as "<program>: cannot read FILE: why" (false);
// otherwise the repairs made go to stderr, one "repaired: ..." line each, unless the command prints them
// itself.
bool tellReadOutcome(const ReadReport& report, const std::string& file, const char* program,
                     bool repairsToStderr = true);

// Reads FILE into st, with the payment names the window has, and tells the outcome as above.
bool readForCommand(LedgerState& st, const std::string& file, const char* program, ReadReport& report,
                    bool repairsToStderr = true);
