/*
 * Reads a budget file and writes its ledger as journal text to standard output, with repairs and
 * left-out entries told on standard error.
 */
#include "cli/journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/read_report.h"
#include "ledger/journal.h"

int exportJournalCommand(const char* file) {
    LedgerState st;
    ReadReport report;
    if (!readForCommand(st, file, "pursely-cli", report)) return 2;
    const Journal journal = ledgerJournal(st);
    for (const std::string& line : journal.leftOut) std::fprintf(stderr, "pursely-cli: %s\n", line.c_str());
    // Output is buffered, so a full disk may show only at the flush.
    if (std::fwrite(journal.text.data(), 1, journal.text.size(), stdout) != journal.text.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "pursely-cli: could not write the journal: %s\n", std::strerror(errno));
        return 1;
    }
    return journal.leftOut.empty() ? 0 : 1;
}
