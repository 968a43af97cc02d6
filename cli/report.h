// pursely-cli report budget|summary|register FILE [options]: the reports as text or CSV.
#pragma once

// argv[0] is "report"; the exit code.
int runReportCommand(int argc, char** argv);
// The lines of `pursely-cli --help` that describe it.
extern const char* const kReportHelp;
