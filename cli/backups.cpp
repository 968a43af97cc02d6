// The backups every save keeps beside a budget file: listed, and one put back through the safe save.
#include "cli/backups.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "base/paths.h"
#include "ledger/backups.h"
#include "cli/read_report.h"
#include "ledger/ledger.h"

// Lists a budget file's backups, or restores one by reading it into a LedgerState and writing that
// state over the file. Results go to stdout, and errors and notices to stderr. Exit code 2 means
// the command stopped before writing anything, 1 that the restore's write failed.
int runBackupsCommand(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "pursely-cli: backups takes one FILE\n");
        return 2;
    }
    const std::string file = absolutePath(argv[2]);
    std::string error;
    const std::vector<BackupInfo> all = listBackups(file, error);
    if (!error.empty()) {
        std::fprintf(stderr, "pursely-cli: %s\n", error.c_str());
        return 2;
    }
    // Having no backups is not a failure: stdout stays empty and the exit code is 0.
    if (all.empty()) std::fprintf(stderr, "pursely-cli: %s has no backups\n", argv[2]);
    for (const BackupInfo& b : all) {
        // A fresh state for each backup, so no count carries over; an unreadable one still gets
        // its line.
        LedgerState st;
        const ReadReport r = readBudgetFile(st, b.path);
        const std::string count =
            r.opened ? std::to_string(st.transactionCount) + " transactions" : "unreadable: " + r.error;
        std::printf("%-22s %12lld bytes  %s  %s\n", b.timeText.c_str(), b.size, count.c_str(), b.name.c_str());
    }
    return 0;
}

int runRestoreCommand(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "pursely-cli: restore takes FILE and BACKUP\n");
        return 2;
    }
    const std::string file = absolutePath(argv[2]);
    std::string error;
    const std::string backup = backupPathOf(file, argv[3], error);
    // Here the empty path signals failure; error only supplies the text.
    if (backup.empty()) {
        std::fprintf(stderr, "pursely-cli: %s\n", error.c_str());
        return 2;
    }
    LedgerState st;
    ReadReport report;
    // The backup must load before the write below, so a failed read leaves the budget file
    // untouched.
    if (!readForCommand(st, backup, "pursely-cli", report)) return 2;
    const WriteResult r = writeBudgetFile(st, file);
    // Printed before the ok check, so notices also show when the write fails.
    for (const std::string& notice : r.notices) std::fprintf(stderr, "pursely-cli: %s\n", notice.c_str());
    if (!r.ok) {
        std::fprintf(stderr, "pursely-cli: could not restore %s: %s\n", argv[2], r.reason.c_str());
        return 1;
    }
    std::printf("%s restored from %s", argv[2], backup.c_str());
    if (!r.backup.empty()) std::printf("; the file it replaced is kept as %s", r.backup.c_str());
    std::printf("\n");
    return 0;
}
