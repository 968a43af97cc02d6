/*
 * Turns the command line into a report request, reads the budget file and prints the report. The
 * arguments are checked first, so a usage error is told without opening the file. Budget and
 * summary are built as one string and written at the end, while the register goes out through
 * writeOut, which writeRegister is given as a callback.
 */
#include "cli/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/read_report.h"
#include "ledger/ledger.h"
#include "report/report_text.h"
#include "report/request.h"

namespace {

int usage(const std::string& message) {
    std::fprintf(stderr, "pursely-cli: %s\n%s", message.c_str(), PURSELY_REPORT_HELP);
    return 2;
}

bool writeOut(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

std::string utf8Text(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += utf8FromAnsi(l);
        out += '\n';
    }
    return out;
}

}  // namespace

int runReportCommand(int argc, char** argv) {
    if (argc < 3) return usage("report takes budget, summary or register and a FILE");
    ReportRequest request;
    if (!reportKindOf(argv[1], request.kind)) return usage(std::string("unknown report ") + argv[1]);
    const std::string file = argv[2];
    // argc is at least 3 here, so the range is valid and may be empty.
    std::vector<std::string_view> options(argv + 3, argv + argc);
    std::string error;
    if (!parseReportOptions(options, false, request, error)) return usage(error);

    LedgerState st;
    ReadReport read;
    if (!readForCommand(st, file, "pursely-cli", read)) return 2;

    std::string out;
    bool tooLarge = false, written = true;
    switch (request.kind) {
    case ReportKind::Budget: {
        const BudgetReport r = budgetReport(st, request.span);
        tooLarge = r.tooLarge;
        out = request.csv ? budgetCsv(r) : utf8Text(budgetLines(r));
        break;
    }
    case ReportKind::Summary: {
        const SummaryReport r = summaryReport(st, request.year);
        tooLarge = r.tooLarge;
        out = request.csv ? summaryCsv(r) : utf8Text(summaryLines(r));
        break;
    }
    case ReportKind::Register: {
        const RegisterReport r = registerReport(st, request.from, request.to);
        written = writeRegister(st, r, request.csv, writeOut);
        break;
    }
    }
    // Tested before the final write, so a budget or summary that is too large leaves standard
    // output empty.
    if (tooLarge) {
        std::fprintf(stderr, "pursely-cli: %s holds amounts too large to add up in cents; no report\n", file.c_str());
        return 1;
    }
    // After a register out is empty; writing nothing compares 0 with 0 and succeeds, so written
    // and the flush decide.
    if (!written || !writeOut(out) || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "pursely-cli: could not write the report: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
