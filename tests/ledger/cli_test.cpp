/*
 * Runs the command line program as a separate process and checks its exit status, its standard
 * output and the files it leaves behind. The Cli tests write their inputs into a scratch folder,
 * pass the paths to run() and read the results back with readFile(). The statuses they expect are
 * 0 for success, 1 for a file that needed repairs or a save that could not be written, and 2 for
 * arguments or paths that cannot be used. The Generator tests start no process: they call the
 * ledger generator directly and compare the bytes it leads to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ledger_fixtures.h"
#include "tests/support/files.h"
#include "tools/budget_generator.h"
#include "tests/support/run_command.h"

namespace {

// The command line program's standard output (what it says on standard error is not checked here).
CommandResult run(const std::string& args) {
    // The arguments join the command line unquoted, so a path with a space in it would arrive as
    // two arguments.
    return runCommand(std::string(PURSELY_CLI) + " " + args + " 2>/dev/null");
}

class Cli : public ::testing::Test {
  protected:
    std::string write(const std::string& name, const std::string& bytes) { return scratch.write(name, bytes); }
    ScratchFolder scratch{"pursely-cli"};
    // Must stay declared after scratch: members are initialised in declaration order, and this one
    // reads scratch.path().
    const std::string folder = scratch.path();
};

TEST_F(Cli, CheckExitCodes) {
    EXPECT_EQ(run("check " + write("ok.bgt", kLunchFile)).status, 0);
    // The transaction line ends in 5, so five split lines follow. The first names category 7,
    // while the file lists one category, "A".
    const CommandResult damaged = run("check " + write("bad.bgt",
                                                       "\"1.11\"\r\n1,0\r\n\"A\",1,0,0,0,0\r\n1\r\n1,\"X\",1,1,1,5\r\n"
                                                       "7,1\r\n1,1\r\n1,1\r\n1,1\r\n1,1\r\n"));
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.output.find("split 1: the category id 7"), std::string::npos) << damaged.output;
    EXPECT_NE(damaged.output.find("were dropped"), std::string::npos) << damaged.output;
    EXPECT_EQ(std::count(damaged.output.begin(), damaged.output.end(), '\n'), 2);
    EXPECT_EQ(run("check " + folder + "/missing.bgt").status, 2);
    EXPECT_EQ(run("check " + folder).status, 2);
    EXPECT_EQ(run("check").status, 2);
}

// Nothing that is not a readable regular file within the limit hangs, aborts or reads as clean.
TEST_F(Cli, CheckRefusesWhatIsNotABudgetFile) {
    const std::string pipe = folder + "/pipe.bgt";
    // Opening a pipe that has no writer blocks a plain read-only open, so a program that opened
    // the path without looking at its type first would hang here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string sparse = write("sparse.bgt", "");
    // Extends the empty file to 100 GiB without filling the disk. The ll suffix matters, because
    // 100 << 30 does not fit in a 32-bit int.
    ASSERT_EQ(::truncate(sparse.c_str(), 100ll << 30), 0);
    for (const std::string& path : {pipe, std::string("/dev/zero"), std::string("/dev/urandom"), sparse, folder})
        EXPECT_EQ(run("check " + path).status, 2) << path;
    // The count on stderr is every repair, also past the lines listed.
    std::string file = "\"1.11\"\r\n1,0\r\n\"Food\",1,0,0,0,0\r\n250\r\n";
    // Each round adds one transaction whose single split names the unknown category 9, which makes
    // one repair per transaction and 250 in total.
    for (int i = 0; i < 250; ++i) file += "20240101,\"X\",1,1,1,1\r\n9,1\r\n";
    const std::string many = write("many.bgt", file);
    const std::string err = folder + "/err.txt";
    // run() throws standard error away, so this check starts the shell itself. std::system returns
    // a wait status, from which WEXITSTATUS takes the exit code.
    const int status = std::system((std::string(PURSELY_CLI) + " check " + many + " > /dev/null 2> " + err).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(readFile(err).find("read with 250 repairs"), std::string::npos) << readFile(err);
    // A file cut before its transaction count line is damaged, not clean.
    EXPECT_EQ(run("check " + write("cut.bgt", "\"1.11\"\r\n1,0\r\n\"Food\",1,300,1,0,0\r\n")).status, 1);
}

TEST_F(Cli, SaveGivesTheWritersBytesBack) {
    const std::string sample = readFile(PURSELY_EXAMPLE);
    // Without this stop, an empty sample could match an empty output and the comparison below
    // would prove nothing.
    ASSERT_FALSE(sample.empty());
    const std::string in = write("in.bgt", sample);
    ASSERT_EQ(run("save " + in + " " + folder + "/out.bgt").status, 0);
    EXPECT_EQ(readFile(folder + "/out.bgt"), sample);
    // A file with Linux line ends comes out as the program writes it.
    std::string lf = kLunchFile;
    for (std::size_t p; (p = lf.find('\r')) != std::string::npos;) lf.erase(p, 1);
    ASSERT_EQ(run("save " + write("lf.bgt", lf) + " " + folder + "/crlf.bgt").status, 0);
    EXPECT_EQ(readFile(folder + "/crlf.bgt"), kLunchFile);
    // The input is readable and the target's folder does not exist, so this is a failed write with
    // status 1, not a refused input with status 2.
    EXPECT_EQ(run("save " + in + " " + folder + "/no/such/out.bgt").status, 1);
}

// Three saves over one file, then the oldest backup put back: the file it replaced is kept in turn.
TEST_F(Cli, BackupsAndRestore) {
    std::string versions[3];
    std::string inputs[3];
    // Version n holds n + 1 copies of the lunch transaction, so each backup can be told apart by
    // its transaction count.
    for (int n = 0; n < 3; ++n) {
        LedgerState st = lunchLedger();
        st.transactionCount = n + 1;
        st.transactions.recreate(n + 1);
        for (int i = 1; i <= n + 1; ++i) st.transactions(i) = lunchLedger().transactions(1);
        versions[n] = budgetFileBytes(st);
        inputs[n] = write("v" + std::to_string(n) + ".bgt", versions[n]);
    }
    const std::string target = folder + "/budget.bgt";
    // The first save finds no file to keep. The second backs up version 0 and the third version 1,
    // which leaves two backups and version 2 in place.
    for (const std::string& in : inputs) ASSERT_EQ(run("save " + in + " " + target).status, 0);
    const CommandResult list = run("backups " + target);
    EXPECT_EQ(list.status, 0);
    ASSERT_EQ(std::count(list.output.begin(), list.output.end(), '\n'), 2) << list.output;
    // Newest first: version 1, then version 0, each with its size and its transactions.
    const std::string newest = list.output.substr(0, list.output.find('\n'));
    const std::string oldest = list.output.substr(list.output.find('\n') + 1);
    EXPECT_NE(newest.find(std::to_string(versions[1].size()) + " bytes  2 transactions  .budget.bgt."),
              std::string::npos)
        << newest;
    EXPECT_NE(oldest.find("1 transactions  .budget.bgt."), std::string::npos) << oldest;
    // The name follows the last space. The 2 taken off the length stands for that space and the
    // line's final newline: in "x .b\n" the size is 5 and the space is at 1, which leaves 2
    // characters, ".b".
    const std::string oldestName = oldest.substr(oldest.rfind(' ') + 1, oldest.size() - oldest.rfind(' ') - 2);
    EXPECT_EQ(readFile(folder + "/" + oldestName), versions[0]);

    const CommandResult restored = run("restore " + target + " " + oldestName);
    EXPECT_EQ(restored.status, 0) << restored.output;
    EXPECT_EQ(readFile(target), versions[0]);
    const CommandResult after = run("backups " + target);
    EXPECT_EQ(std::count(after.output.begin(), after.output.end(), '\n'), 3) << after.output;
    EXPECT_NE(after.output.find("3 transactions"), std::string::npos) << after.output;  // the file it replaced
    EXPECT_EQ(run("restore " + target + " .budget.bgt.nothing.bak").status, 2);
    EXPECT_EQ(run("restore " + target + " " + inputs[1]).status, 2);  // a file, but no backup of this one
    EXPECT_EQ(run("backups " + folder + "/missing/budget.bgt").status, 2);
}

TEST_F(Cli, ExportAndVersion) {
    const CommandResult csv = run("export " + write("ok.bgt", kLunchFile));
    EXPECT_EQ(csv.status, 0);
    // The line ends on both sides make this match a whole row. The unused split columns must still
    // appear as empty fields.
    EXPECT_NE(csv.output.find("\r\n2024-03-15,Lunch,12.50,Expense,Cash,Food,12.50,,,,,,\r\n"), std::string::npos)
        << csv.output;
    const CommandResult v = run("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.output, "Pursely 1.11\n");  // as pursely --version answers
    EXPECT_EQ(run("--help").status, 0);
}

TEST(Generator, SampleFileIsTheGeneratorsHouseholdYear) {
    const LedgerState year = generateHouseholdYear(2025, 2025);
    // Ties the sample file to the generator and the writer byte for byte: a change in the output
    // of either one needs a new sample file.
    EXPECT_EQ(budgetFileBytes(year), readFile(PURSELY_EXAMPLE));
    EXPECT_GE(year.transactionCount, 200);
    EXPECT_LE(year.transactionCount, 400);
    EXPECT_EQ(year.transactions(1).name.trimmed(), "Beginning balance");
    EXPECT_EQ(year.transactions(1).kind, Income);
}

TEST(Generator, SameSeedSameLedger) {
    GeneratorOptions o;
    o.transactions = 2000;
    o.seed = 9;
    const std::string a = budgetFileBytes(generateLedger(o));
    EXPECT_EQ(a, budgetFileBytes(generateLedger(o)));
    // Nothing but the seed changes here, so the different bytes must come from it.
    o.seed = 10;
    EXPECT_NE(a, budgetFileBytes(generateLedger(o)));
    LedgerState back;
    // The reader must accept generated ledgers as they are, without a single repair.
    EXPECT_TRUE(readBudgetBuffer(back, a).repairs.empty());
}

}  // namespace
