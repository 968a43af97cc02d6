// pursely-cli report budget|summary|register FILE [options]: the reports as text or CSV.
#pragma once

// argv[0] is "report"; the exit code.
int runReportCommand(int argc, char** argv);
// The lines of `pursely-cli --help` that describe it.
#define PURSELY_REPORT_HELP                                                                    \
    "  report budget FILE [--month YYYY-MM | --year YYYY | --from YYYY-MM --to YYYY-MM]\n"     \
    "                   [--format text|csv]\n"                                                 \
    "                   goals against spending per category (this month unless told); goals\n" \
    "                   are monthly amounts, so a span's goal is the goal times its months\n"  \
    "  report summary FILE --year YYYY [--format text|csv]\n"                                  \
    "                   a row per category, a column per month, then income, expenses, net\n"  \
    "                   and the fund month by month\n"                                         \
    "  report register FILE [--from DATE] [--to DATE] [--format text|csv]\n"                   \
    "                   the register newest first with the running balance, as the main\n"     \
    "                   window lists it (DATE: YYYY-MM-DD or YYYY-MM)\n"
