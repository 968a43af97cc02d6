/*
 * Reads one budget file strictly and prints the repairs, then the findings with their lines, on
 * standard output; the counts go to standard error, apart from that list.
 */
#include "cli/check_strict.h"

#include <cstdio>

#include "ledger/strict_check.h"

int checkStrictCommand(const char* file) {
    ReadReport report;
    const std::vector<StrictFinding> found = strictCheckFile(file, report);
    if (!report.opened) {
        std::fprintf(stderr, "pursely-cli: cannot read %s: %s\n", file, report.error.c_str());
        return 2;
    }
    for (const std::string& line : report.repairs) std::printf("%s\n", line.c_str());
    for (const StrictFinding& f : found) std::printf("line %d: %s\n", f.line, f.text.c_str());
    if (report.repairCount > 0)
        std::fprintf(stderr, "%s: read with %zu repair%s\n", file, report.repairCount,
                     report.repairCount == 1 ? "" : "s");
    if (!found.empty())
        std::fprintf(stderr, "%s: %zu thing%s to look at\n", file, found.size(), found.size() == 1 ? "" : "s");
    // Either group is enough for 1: a file read without repairs still gives 1 when it has one
    // finding.
    return report.repairCount > 0 || !found.empty() ? 1 : 0;
}
