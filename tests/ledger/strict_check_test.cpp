/*
 * Builds small budget files as text and checks which odd values the strict check reports, and on
 * which line. The table test passes each text straight to strictCheckBuffer and compares the
 * findings in order. The second test writes two of the same texts to disk and runs the
 * command-line program on them, checking its exit status and printed line. Both rest on one fixed
 * layout, so a line added before the transactions would shift the line numbers expected
 * throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/strict_check.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"

namespace {

// Two expense categories and one income category; the transactions follow on line 7.
std::string budget(const std::string& catalogs, const std::string& transactions, const char* eol = "\r\n") {
    std::string out = "\"1.11\"\n2,1\n" + catalogs + "\"Pay\",1,0,0,0,0\n" + transactions;
    std::string converted;
    for (char c : out) {
        // The pieces must use a bare \n. A \r\n written in one of them would come out as \r\r\n
        // under the default line end.
        if (c == '\n')
            converted += eol;
        else
            converted += c;
    }
    return converted;
}
// Ids 1 and 2 match the positions in the catalog, so a split to 0 or 3 refers to nothing.
const std::string kCatalogs = "\"Food\",1,300,1,0,0\n\"Rent\",2,0,0,0,0\n";

struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> findings;  // each a piece of one finding line, in order
};

// The last number of the header is the split count and has to agree with the lines in splits. A
// header ending in 0 goes with an empty string.
std::string one(const std::string& header, const std::string& splits) {
    return budget(kCatalogs, "1\n" + header + "\n" + splits);
}

TEST(StrictCheck, NamesEachOddValueWithItsLine) {
    // Some rows work as pairs that fix a limit from both sides. For an amount of 12.50, splits of
    // 10 and 2.4 make 12.40 and are reported, while a single 12.49 passes, so a cent is tolerated
    // and a dime is not. In the row with the repeated id, Rent also has id 1, which leaves id 2
    // without an owner although the catalog has two entries; the split to 2 is therefore a second
    // finding.
    const std::vector<Case> cases = {
        {"a clean file", one("20240315,\"Lunch\",12.5,1,1,1", "1,12.5\n"), {}},
        {"kind 7",
         one("20240315,\"Lunch\",12.5,1,7,1", "1,12.5\n"),
         {"line 7: Transaction 1 (Lunch): the kind 7 is none of 1..4"}},
        {"kind 0", one("20240315,\"Lunch\",12.5,1,0,1", "1,12.5\n"), {"line 7: Transaction 1 (Lunch): the kind 0"}},
        {"payment method 9",
         one("20240315,\"Lunch\",12.5,9,1,1", "1,12.5\n"),
         {"line 7: Transaction 1 (Lunch): the payment method 9 is none of 0..6"}},
        {"payment methods 0 and 6 are in the table", one("20240315,\"Lunch\",12.5,0,1,1", "1,12.5\n"), {}},
        {"29 February of a common year",
         one("20230229,\"Lunch\",12.5,1,1,1", "1,12.5\n"),
         {"line 7: Transaction 1 (Lunch): the date 20230229 is no calendar date"}},
        {"29 February of a leap year", one("20240229,\"Lunch\",12.5,1,1,1", "1,12.5\n"), {}},
        {"month 13", one("20241301,\"Lunch\",12.5,1,1,1", "1,12.5\n"), {"the date 20241301 is no calendar date"}},
        {"a date of seven digits", one("2024031,\"Lunch\",12.5,1,1,1", "1,12.5\n"), {"the date 2024031 is no"}},
        {"split id 0",
         one("20240315,\"Lunch\",12.5,1,1,1", "0,12.5\n"),
         {"line 7: Transaction 1 (Lunch): split 1: the category id 0 is not in the expense catalog (2 categories)"}},
        {"splits a dime short",
         one("20240315,\"Lunch\",12.5,1,1,2", "1,10\n2,2.4\n"),
         {"line 7: Transaction 1 (Lunch): the splits add up to 12.40, not the amount 12.50"}},
        {"splits a cent short are fine", one("20240315,\"Lunch\",12.5,1,1,1", "1,12.49\n"), {}},
        {"no splits at all is no sum to check", one("20240315,\"Lunch\",12.5,1,1,0", ""), {}},
        {"negative amounts",
         one("20240315,\"Refund\",-12.5,1,1,1", "1,-12.5\n"),
         {"line 7: Transaction 1 (Refund): the amount -12.50 is negative",
          "line 7: Transaction 1 (Refund): split 1: the amount -12.50 is negative"}},
        {"an id used twice, and a split to the id nobody has",
         budget("\"Food\",1,300,1,0,0\n\"Rent\",1,0,0,0,0\n", "1\n20240315,\"Rent\",800,1,1,1\n2,800\n"),
         {"line 4: Expense category 2 (Rent): the id 1 is used twice, also by Expense category 1 on line 3",
          "line 7: Transaction 1 (Rent): split 1: the category id 2 is not in the expense catalog"}},
        {"an income split refers to the income catalog", one("20240315,\"Wage\",900,1,2,1", "1,900\n"), {}},
        {"the second transaction, after one with five splits",
         budget(kCatalogs, "2\n20240315,\"Lunch\",5,1,1,5\n1,1\n1,1\n1,1\n1,1\n1,1\n20240316,\"Bus\",2,1,5,0\n"),
         {"line 7: Transaction 1 (Lunch): the splits add up to 4.00", "line 13: Transaction 2 (Bus): the kind 5"}},
        {"line ends of LF only",
         budget(kCatalogs, "2\n20240315,\"A\",1,1,1,0\n20240316,\"B\",1,1,9,0\n", "\n"),
         {"line 8: Transaction 2 (B): the kind 9"}},
        {"line ends of CR only",
         budget(kCatalogs, "2\n20240315,\"A\",1,1,1,0\n20240316,\"B\",1,1,9,0\n", "\r"),
         {"line 8: Transaction 2 (B): the kind 9"}},
        {"records joined on one line",
         budget(kCatalogs, "2\n20240315,\"A\",1,1,1,0,20240316,\"B\",1,1,9,0\n"),
         {"line 7: Transaction 2 (B): the kind 9"}},
    };
    for (const Case& c : cases) {
        ReadReport report;
        const std::vector<StrictFinding> found = strictCheckBuffer(c.file, report);
        std::string listed;
        for (const StrictFinding& f : found) listed += "line " + std::to_string(f.line) + ": " + f.text + "\n";
        // An extra finding fails a case as much as a missing one, and an empty list demands
        // silence. The assertion also guards the indexing below, and it ends the whole test, so
        // later cases do not run after a wrong count.
        ASSERT_EQ(found.size(), c.findings.size()) << c.what << "\n" << listed;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const std::string line = "line " + std::to_string(found[i].line) + ": " + found[i].text;
            // A substring is enough, so a row may leave out the line number or the end of the
            // message.
            EXPECT_NE(line.find(c.findings[i]), std::string::npos) << c.what << "\n" << listed;
        }
    }
}

TEST(StrictCheck, CommandExitsOneOnAFinding) {
    ScratchFolder scratch("pursely-strict");
    const std::string clean = scratch.write("clean.bgt", one("20240315,\"Lunch\",12.5,1,1,1", "1,12.5\n"));
    const std::string odd = scratch.write("odd.bgt", one("20240315,\"Lunch\",12.5,1,7,1", "1,12.5\n"));
    const std::string cli = std::string(PURSELY_CLI) + " check --strict ";
    EXPECT_EQ(runCommand(cli + clean).status, 0);
    // Standard error is dropped, leaving the exact comparison below to cover the findings alone.
    const CommandResult r = runCommand(cli + odd + " 2>/dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output,
              "line 7: Transaction 1 (Lunch): the kind 7 is none of 1..4 (Expense, Income, To fund, From "
              "fund); it shows as an empty Kind.\n");
    // Plain check takes the same file as clean: it holds no repair.
    EXPECT_EQ(runCommand(std::string(PURSELY_CLI) + " check " + odd).status, 0);
    // A file that cannot be opened gives 2, which lets a script tell it from a file with findings,
    // which gives 1.
    EXPECT_EQ(runCommand(cli + scratch.path() + "/missing.bgt 2>/dev/null").status, 2);
}

}  // namespace
