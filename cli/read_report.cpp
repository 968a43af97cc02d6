/*
 * Reads a budget file for a command and turns the outcome into messages on standard error and a
 * yes or no.
 */
#include "cli/read_report.h"

#include <cstdio>

bool tellReadOutcome(const ReadReport& report, const std::string& file, const char* program, bool repairsToStderr) {
    if (!report.opened) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", program, file.c_str(), report.error.c_str());
        return false;
    }
    if (repairsToStderr)
        for (const std::string& line : report.repairs) std::fprintf(stderr, "repaired: %s\n", line.c_str());
    return true;
}

bool readForCommand(LedgerState& st, const std::string& file, const char* program, ReadReport& report,
                    bool repairsToStderr) {
    // Comes before the reading, so st already holds the names when the file is read into it.
    fillPaymentNames(st);
    report = readBudgetFile(st, file);
    return tellReadOutcome(report, file, program, repairsToStderr);
}
