// pursely-cli: the ledger from the command line, on the same code the program uses.
#include <cerrno>
#include <new>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "cli/read_report.h"
#include "base/paths.h"
#include "cli/check_strict.h"
#include "cli/journal.h"
#include "cli/import.h"
#include "cli/backups.h"
#include "cli/report.h"
#include "ledger/csv.h"
#include "ledger/ledger.h"

namespace {

// PURSELY_REPORT_HELP is a string literal from cli/report.h that the compiler joins to its
// neighbours, so this text and the usage message of the report command cannot drift apart. It has
// to stay a macro for that; a variable could not be joined this way.
const char* kHelp =
    "usage: pursely-cli COMMAND ...\n"
    "\n"
    "  check FILE       exit 0 when the budget file reads without repairs, 1 when the reader\n"
    "                   repaired something (one line per repair), 2 when it cannot be read\n"
    "  check --strict FILE\n"
    "                   as check, and also names what reads as it stands but looks wrong (a kind\n"
    "                   or payment method out of range, no calendar date, a split outside its\n"
    "                   catalog or not adding up, a negative amount, a catalog id used twice),\n"
    "                   each with its line; exit 1 when there is any\n"
    "  save FILE OUT    read FILE and write OUT exactly as Pursely's Save would\n"
    "  export FILE      print the ledger as CSV (UTF-8, ISO dates) for spreadsheets\n"
    "  export --format journal FILE\n"
    "                   print the ledger as a plain-text accounting journal, the goals as a\n"
    "                   monthly budget (~ monthly)\n"
    "  import FILE STATEMENT... [--dry-run] [--out OUT]\n"
    "                   add the transactions of bank statements (OFX, QFX, QIF, CSV) to the\n"
    "                   budget file, skipping those it holds; nothing is saved when a line is\n"
    "                   refused (exit 0 all taken, 1 lines refused, 2 nothing read);\n"
    "                   pursely-cli import --help lists its options\n"
    "  backups FILE     list the backups of FILE (time, size, transactions, name): each save\n"
    "                   keeps the file it replaces beside it as .NAME.YYYYMMDD-HHMMSS.bak\n"
    "                   (the last 5, and one a day for the last 7 days)\n"
    "  restore FILE BACKUP  put a backup back; the file it replaces becomes a backup in turn\n" PURSELY_REPORT_HELP
    "  --help           this text\n"
    "  --version        the version\n";

// Reads FILE into the state; false (with a message) when it cannot be read at all.
bool load(LedgerState& st, const std::string& file, ReadReport& report) {
    // The false keeps the repairs from being printed here, because check, save and export each
    // print them in their own way.
    return readForCommand(st, file, "pursely-cli", report, false);
}

int usageError(const char* message) {
    std::fprintf(stderr, "pursely-cli: %s\n%s", message, kHelp);
    return 2;
}

// Commands that read their own arguments and files are handed over first; plain check, save and
// export are done here on one shared state. A usage error or an unreadable file gives 2, a failed
// write 1.
int run(int argc, char** argv) {
    if (argc < 2) return usageError("no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("Pursely %s\n", kVersion);  // as the window program answers
        return 0;
    }
    // Import and report expect their own name in argv[0], so the arguments are shifted by one.
    // Backups and restore take them unshifted and find the command in argv[1].
    if (command == "import") return runImport(argc - 1, argv + 1);
    if (command == "backups") return runBackupsCommand(argc, argv);
    if (command == "restore") return runRestoreCommand(argc, argv);
    if (command == "report") return runReportCommand(argc - 1, argv + 1);
    LedgerState st;
    fillPaymentNames(st);
    ReadReport report;
    // Has to come before the plain check, which takes three arguments and would answer this form
    // with a usage error. The option must stand before the file. checkStrictCommand does its own
    // reading and does not use st.
    if (command == "check" && argc == 4 && std::string(argv[2]) == "--strict") return checkStrictCommand(argv[3]);
    // Only this exact order of arguments is taken; other forms with more than one argument end in
    // the usage error of the plain export below.
    if (command == "export" && argc == 5 && std::string(argv[2]) == "--format" && std::string(argv[3]) == "journal")
        return exportJournalCommand(argv[4]);
    if (command == "check") {
        if (argc != 3) return usageError("check takes one FILE");
        if (!load(st, argv[2], report)) return 2;
        // Repairs are the result of check, so they go to standard output. For save and export they
        // are side remarks and go to standard error, where they cannot mix with the CSV.
        for (const std::string& line : report.repairs) std::printf("%s\n", line.c_str());
        if (report.repairCount > 0) {
            std::fprintf(stderr, "%s: read with %zu repair%s\n", argv[2], report.repairCount,
                         report.repairCount == 1 ? "" : "s");
            return 1;
        }
        return 0;
    }
    if (command == "save") {
        if (argc != 4) return usageError("save takes FILE and OUT");
        if (!load(st, argv[2], report)) return 2;
        for (const std::string& line : report.repairs) std::fprintf(stderr, "repaired: %s\n", line.c_str());
        // The state is written after any repairs, so OUT holds the repaired ledger and the exit
        // code is still 0.
        const WriteResult r = writeBudgetFile(st, absolutePath(argv[3]));
        for (const std::string& notice : r.notices) std::fprintf(stderr, "pursely-cli: %s\n", notice.c_str());
        if (!r.ok) {
            std::fprintf(stderr, "pursely-cli: could not save %s: %s\n", argv[3], r.reason.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "export") {
        if (argc != 3) return usageError("export takes one FILE");
        if (!load(st, argv[2], report)) return 2;
        for (const std::string& line : report.repairs) std::fprintf(stderr, "repaired: %s\n", line.c_str());
        const std::string csv = ledgerCsv(st);
        // fwrite may take only part of the text, hence the comparison of sizes. The flush pushes
        // out what is still buffered, so that a full disk is noticed while the exit code can still
        // tell of it.
        if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "pursely-cli: could not write the CSV: %s\n", std::strerror(errno));
            return 1;
        }
        return 0;
    }
    // The joined string is a temporary that lives until usageError has returned.
    return usageError(("unknown command " + command).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Turns a lack of memory into a message and exit code 2; uncaught, the exception would abort
    // the program.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "pursely-cli: there is not enough memory\n");
        return 2;
    }
}
