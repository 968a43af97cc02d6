// Statements into a ledger: each fixture gives its expected transactions, a second import adds nothing,
// the saved file reads clean; damaged statements are refused line by line and nothing is saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "import/fields.h"
#include "import/import_rules.h"
#include "import/statement.h"
#include "ledger/ledger.h"
#include "tests/support/run_command.h"

namespace {

// Tests statement reading on its own and together with importStatements(), first in process and
// then through the command line program. Reader tests stop at the Statement and compare its lines
// or refusals. Import tests start from baseLedger(), feed it statements read from fixtures or
// built with linesOf() and line(), and compare rendered() text or the counts in the ImportOutcome.
// Several import again into the ledger they have just changed, so their calls depend on order. The
// ImportCli tests run the program on a copy of the base file and compare exit status, printed text
// and the file's bytes.
const std::string kFixtures = PURSELY_IMPORT_FIXTURES;

// Binary mode keeps line ends as they are, which the byte comparisons depend on. A file that
// cannot be opened gives an empty string rather than an error.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every call reads base.bgt afresh, so a test may change its ledger freely. A function that
// returns a value cannot use the fatal ASSERT macros, so a bad read is recorded as a failure and
// the caller still gets the ledger.
LedgerState baseLedger() {
    LedgerState st;
    fillPaymentNames(st);
    const ReadReport r = readBudgetFile(st, kFixtures + "/base.bgt");
    EXPECT_TRUE(r.opened && r.repairCount == 0) << r.error;
    return st;
}

// One line per added transaction: date|kind|amount|name|payment|category=amount;...
std::string rendered(const LedgerState& st, const ImportOutcome& outcome) {
    std::string out;
    for (const ImportedTransaction& a : outcome.added) {
        const TransactionRecord& t = st.transactions(a.record);
        out += std::to_string(t.date) + "|" + kindText(t.kind) + "|" + moneyText(t.amount) + "|" +
               utf8FromAnsi(t.name.trimmed()) + "|" + (t.payment == NoPayment ? "None" : paymentText(st, t.payment)) +
               "|";
        // Splits are numbered from 1. A transaction without splits leaves the last field empty, as
        // in "20260103|Expense|20.00|Pizza Palace|Credit card|", and a split whose category record
        // is not found shows as "?".
        for (int j = 1; j <= t.splitCount; ++j) {
            const CategoryRecord* c = splitCategoryRecord(st, t, j);
            out += (j > 1 ? ";" : "") + (c ? c->name.trimmed() : std::string("?")) + "=" + moneyText(t.splitAmt(j));
        }
        out += "\n";
    }
    return out;
}

struct FixtureCase {
    const char* file;
    ReadOptions read;
    StatementFormat format;
};

// Names the columns and the day-first date format for no-header.csv, the one fixture that is not
// read with default options.
ReadOptions withColumns() {
    ReadOptions o;
    o.columns.date = 1, o.columns.name = 3, o.columns.amount = 5;
    o.dateFormat = "%d-%m-%Y";
    return o;
}

TEST(ImportFixtures, EachGivesItsLedgerOnceAndSavesClean) {
    const FixtureCase cases[] = {
        {"bank1.ofx", {}, StatementFormat::Ofx},
        {"savings2.ofx", {}, StatementFormat::Ofx},
        {"card.qfx", {}, StatementFormat::Ofx},
        {"bank.qif", {}, StatementFormat::Qif},
        {"card.qif", {}, StatementFormat::Qif},
        {"splits.qif", {}, StatementFormat::Qif},
        {"cash-dmy.qif", {}, StatementFormat::Qif},
        {"comma.csv", {}, StatementFormat::Csv},
        {"semicolon.csv", {}, StatementFormat::Csv},
        {"debit-credit.tsv", {}, StatementFormat::Csv},
        {"no-header.csv", withColumns(), StatementFormat::Csv},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kFixtures + "/" + c.file;
        const Statement s = readStatementFile(path, c.read);
        ASSERT_TRUE(s.readable) << s.error;
        // The reader is not told the expected format; it has to find it from the file, and this
        // compares what it found.
        EXPECT_EQ(s.format, c.format);
        // The message is evaluated only when the check fails, so front() is not reached while the
        // list is empty.
        EXPECT_TRUE(s.refused.empty()) << s.refused.front().line << ": " << s.refused.front().reason;
        LedgerState st = baseLedger();
        const int before = st.transactionCount;
        const ImportOutcome first = importStatements(st, {s}, {});
        EXPECT_TRUE(first.refused.empty());
        EXPECT_EQ(rendered(st, first), fileText(path + ".expected"));
        EXPECT_EQ(st.transactionCount, before + static_cast<int>(first.added.size()));

        // The ledger now holds the first import, so each line added then must be skipped now.
        // Equal counts show that no line is dropped without being reported.
        const ImportOutcome second = importStatements(st, {s}, {});
        EXPECT_TRUE(second.added.empty());
        EXPECT_EQ(second.skipped.size(), first.added.size());

        // What would be saved reads back clean and the same, and adds nothing again.
        LedgerState reread;
        // The round trip goes through bytes in memory, not a file. No repairs and identical bytes
        // after a second write mean the imported records are already in the form the reader gives
        // back. The last import shows that duplicates are still recognised from saved values.
        const ReadReport r = readBudgetBuffer(reread, budgetFileBytes(st));
        EXPECT_EQ(r.repairCount, 0u);
        EXPECT_EQ(budgetFileBytes(reread), budgetFileBytes(st));
        EXPECT_TRUE(importStatements(reread, {s}, {}).added.empty());
    }
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The expected refusals must stand in line order, because the test sorts the actual ones by line
// before comparing them pair by pair.
struct DamagedCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> refused;  // line, part of the reason
};

TEST(ImportDamaged, EveryRefusedLineIsNamed) {
    const std::string ofx = fileText(kFixtures + "/bank1.ofx");
    std::string badOfx = ofx;
    // The lengths cover tag and value: "<TRNAMT>-900.00" is 15 characters and "<DTPOSTED>20251210"
    // is 18. If the fixture lost either text, find() would give npos and replace() would throw.
    badOfx.replace(badOfx.find("<TRNAMT>-900.00"), 15, "<TRNAMT>nine hundred");
    badOfx.replace(badOfx.find("<DTPOSTED>20251210"), 18, "<DTPOSTED>20251310");
    const DamagedCase cases[] = {
        {"qif cut short", "!Type:Bank\nD01/02/2026\nT-5\nPA\n^\nD01/03/2026\nT-6\n", {{6, "without ^"}}},
        {"qif text amount and wrong date",
         "!Type:Bank\nD01/02/2026\nTtwelve\nPA\n^\nD02/30/2026\nT-6\n^\nD01/04/2026\n$x\nT1\n^\n",
         {{2, "\"twelve\" is not a number"}, {6, "\"02/30/2026\" is not a date"}, {10, "split amount \"x\""}}},
        {"qif record without date", "!Type:CCard\nT-5\nPA\n^\n", {{2, "no date"}}},
        {"qif record of too many splits",
         "!Type:Bank\nD1/2/26\nT-1\n" + repeated("SA\n$-0.01\n", 101) + "^\n",
         {{2, "more than 100 splits"}}},
        {"csv line too wide", "Date,Name,Amount\n2026-02-01,A,-1" + repeated(",x", 300) + "\n", {{2, "more than 256"}}},
        {"csv wrong date, text amount, short line, open quote",
         "Date,Name,Amount\n2026-02-30,A,-1\n2026-02-01,B,ten\n2026-02-02,C\n2026-02-03,\"D,-4\n",
         {{2, "\"2026-02-30\" is not a date"}, {3, "\"ten\" is not a number"}, {4, "2 fields"}, {5, "not closed"}}},
        {"csv comma inside an unquoted amount",
         "Date,Name,Amount\n2026-02-01,A,-1,200.00\n2026-02-02,B,-3,\n",
         {{2, "the header has 3"}}},
        {"csv debit and credit both empty", "Date,Name,Debit,Credit\n2026-02-01,A,,\n", {{2, "neither"}}},
        {"ofx cut short", ofx.substr(0, ofx.find("<NAME>Salary Dana")), {{49, "cut short"}}},
        {"ofx text amount and wrong date", badOfx, {{41, "\"nine hundred\""}, {56, "\"20251310\" is not a date"}}},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A damaged statement still counts as readable: readable says that the bytes were taken as
        // a statement, and refused lists the lines that could not be used.
        const Statement s = readStatementBytes(c.bytes, {});
        ASSERT_TRUE(s.readable) << s.error;
        std::vector<Refusal> refused = s.refused;
        std::sort(refused.begin(), refused.end(), [](const Refusal& a, const Refusal& b) { return a.line < b.line; });
        // Fatal, because the loop below indexes both lists with the same k.
        ASSERT_EQ(refused.size(), c.refused.size());
        for (std::size_t k = 0; k < refused.size(); ++k) {
            EXPECT_EQ(refused[k].line, c.refused[k].first) << refused[k].reason;
            EXPECT_NE(refused[k].reason.find(c.refused[k].second), std::string::npos) << refused[k].reason;
        }
    }
}

// Character references in names are the characters they name (libofx alone drops them), in a UTF-8 file
// and in a Windows-1252 one; the markup characters stay text.
TEST(ImportOfxNames, CharacterReferencesAreTheirCharacters) {
    const std::string sgml = fileText(kFixtures + "/bank1.ofx");
    const std::string xml = fileText(kFixtures + "/savings2.ofx");
    // In the first case &#233; is é, &#x41; is A, &#60; is < and &#38; is &, which gives "Café
    // A<&1". In the second the byte E8 followed by "m" is not valid UTF-8, so the file has to be
    // read as Windows-1252. The XML search text ends in "<" so that it matches the whole name and
    // keeps the closing tag.
    struct Case {
        const char* name;
        std::string bytes;
        std::string find, replace;
        std::string payee;  // UTF-8
    } cases[] = {
        {"SGML", sgml, "<NAME>Salary Dana", "<NAME>Caf&#233; &#x41;&#60;&#38;1", "Caf\u00e9 A<&1"},
        {"SGML in Windows-1252", sgml, "<NAME>Salary Dana",
         "<NAME>cr\xe8"
         "me &#233;clair",
         "cr\u00e8me \u00e9clair"},
        {"XML", xml, "<NAME>Savings<", "<NAME>Caf&#xe9; &#8364;5<", "Caf\u00e9 \u20ac5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes;
        ASSERT_NE(bytes.find(c.find), std::string::npos);
        bytes.replace(bytes.find(c.find), c.find.size(), c.replace);
        const Statement s = readStatementBytes(bytes, {});
        ASSERT_TRUE(s.readable) << s.error;
        bool found = false;
        for (const StatementLine& l : s.lines) found = found || l.payee == c.payee;
        // Gathers the payees that were read only so that a failure can show them.
        std::string seen;
        for (const StatementLine& l : s.lines) seen += "[" + l.payee + "]";
        EXPECT_TRUE(found) << c.payee << " among " << seen;
    }
}

// Columns the header does not name are told from the first line: a date, the first amount after it, the
// longest other text.
TEST(ImportCsvColumns, UnknownHeaderNamesAreGuessedFromTheFirstLine) {
    // Row two has two amounts, -3.50 and 100.00, and the first one after the date wins. Row one
    // also needs the semicolon as separator and the comma as decimal sign, so "-85,40" becomes
    // -85.4. The last row has no header at all: its first line is already a transaction, and
    // "Newsagent" wins over the shorter "x".
    struct Case {
        const char* csv;
        const char* payee;
        double amount;
    } cases[] = {
        {"date;text;amount\n12.01.2026;City Power;-85,40\n", "City Power", -85.4},
        {"date,who,amount,balance\n2026-01-12,Corner Market,-3.50,100.00\n", "Corner Market", -3.5},
        {"booked,ref,details,value\n01/12/2026,7,Fuel stop north,12.00\n", "Fuel stop north", 12},
        {"01/12/2026,x,Newsagent,-2.00,98.00\n", "Newsagent", -2},
    };
    for (const Case& c : cases) {
        const Statement s = readCsvStatement(c.csv, {});
        ASSERT_TRUE(s.readable) << c.csv << s.error;
        ASSERT_EQ(s.lines.size(), 1u) << c.csv;
        EXPECT_EQ(s.lines[0].payee, c.payee) << c.csv;
        EXPECT_DOUBLE_EQ(s.lines[0].amount, c.amount) << c.csv;
    }
}

// Makes a statement as if a reader had accepted it, so import rules can be tested without any file
// format.
Statement linesOf(std::vector<StatementLine> lines) {
    Statement s;
    s.readable = true;
    s.lines = std::move(lines);
    return s;
}

// An empty fitid means the line has no id. It must not match other empty ones, or the two Cafe
// lines below would count as one.
StatementLine line(int n, std::int32_t date, double amount, const char* payee, const char* fitid = "") {
    StatementLine l;
    l.line = n, l.date = date, l.amount = amount, l.payee = payee, l.fitid = fitid;
    return l;
}

// Two alike lines of one statement are two purchases; the same lines again (another statement of the run,
// a later run) are not; a FITID seen already is the same line.
TEST(ImportDuplicates, AlikeLinesAreCountedPerStatement) {
    LedgerState st = baseLedger();
    const Statement a = linesOf(
        {line(1, 20251101, -38.2, "Corner Market"), line(2, 20251212, -5, "Cafe"), line(3, 20251212, -5, "Cafe")});
    const Statement overlap = linesOf({line(1, 20251212, -5, "Cafe"), line(2, 20251212, -5, "Cafe"),
                                       line(3, 20251212, -5, "Cafe"), line(4, 20251212, 5, "cafe")});
    const ImportOutcome out = importStatements(st, {a, overlap}, {});
    ASSERT_EQ(out.added.size(), 4u);  // a:2, a:3, overlap:3, overlap:4 (another name)
    EXPECT_EQ(out.added[0].line, 2);
    // The statement index counts from 0 in the list given to importStatements(), so 1 is overlap.
    // Line numbers start again in each statement, so both are needed to name a line.
    EXPECT_EQ(out.added[2].statement, 1u);
    EXPECT_EQ(out.added[2].line, 3);
    EXPECT_EQ(out.skipped.size(), 3u);  // the ledger's Corner Market, overlap:1 and :2
    EXPECT_TRUE(importStatements(st, {overlap}, {}).added.empty());

    // Amounts past seven digits are matched as the saved file gives them back.
    const Statement big = linesOf({line(1, 20260101, 123456.78, "Bonus"), line(2, 20260102, -0.1, "Gum")});
    ASSERT_EQ(importStatements(st, {big}, {}).added.size(), 2u);
    LedgerState saved;
    readBudgetBuffer(saved, budgetFileBytes(st));
    EXPECT_TRUE(importStatements(saved, {big}, {}).added.empty());

    // All three lines agree in date, amount and name, so counting alike lines would add three. The
    // ids decide instead: F1 and F2 are added, and the second F1 is skipped.
    const Statement ofx = linesOf(
        {line(1, 20260101, -5, "Tea", "F1"), line(2, 20260101, -5, "Tea", "F2"), line(3, 20260101, -5, "Tea", "F1")});
    EXPECT_EQ(importStatements(st, {ofx}, {}).added.size(), 2u);
}

TEST(ImportRules, CategoryComesFromQifThenRulesThenTheNameList) {
    LedgerState st = baseLedger();
    const RulesFile rules = readRulesBytes(
        "# mine\nfuel -> Car and fuel\nMARKET \xE2\x86\x92 Household goods\nno arrow here\n"
        "pay -> Nowhere\n\nsalary -> salary\n",
        st);
    ASSERT_EQ(rules.rules.size(), 3u);
    ASSERT_EQ(rules.refused.size(), 2u);
    EXPECT_EQ(rules.refused[0].line, 4);
    EXPECT_EQ(rules.refused[1].line, 5);
    ImportOptions options;
    options.rules = rules.rules;
    // This payee also matches the MARKET rule, so the line shows that the statement's own category
    // comes first. "eating OUT" must find "Eating out" whatever the letter case.
    StatementLine withL = line(4, 20260105, -9, "Corner Market");
    withL.category = "eating OUT";
    const Statement s = linesOf({line(1, 20260102, -10, "Corner Market"), line(2, 20260103, -20, "Pizza Palace"),
                                 line(3, 20260104, 2900, "Salary Dana"), withL, line(5, 20260106, -30, "Savings")});
    const ImportOutcome out = importStatements(st, {s}, options);
    EXPECT_EQ(rendered(st, out),
              "20260102|Expense|10.00|Corner Market|Cash|Household goods=10.00\n"  // the rule beats the name list
              "20260103|Expense|20.00|Pizza Palace|Credit card|\n"                 // its newest had two splits
              "20260104|Income|2900.00|Salary Dana|None|Salary=2900.00\n"
              "20260105|Expense|9.00|Corner Market|Cash|Eating out=9.00\n"  // the statement's own category first
              "20260106|To fund|30.00|Savings|None|Miscellaneous=30.00\n");
    // Only Pizza Palace ends without a category.
    EXPECT_EQ(out.uncategorised, 1);
}

// The newest transaction of a name decides, new names go into the list, and a later line of the run
// follows one taken earlier in it.
TEST(ImportNames, NewNamesJoinTheListAndGuideLaterLines) {
    LedgerState st = baseLedger();
    // Only the first line carries a category and a payment. The other two can get theirs only from
    // the transaction the same run has just added.
    StatementLine categorised = line(1, 20260101, -12, "Bookshop");
    categorised.category = "Miscellaneous";
    categorised.payment = CreditCard;
    const Statement s = linesOf({categorised, line(2, 20260102, -8, "bookshop"), line(3, 20260103, -8, "Books")});
    const ImportOutcome out = importStatements(st, {s}, {});
    EXPECT_EQ(rendered(st, out),
              "20260101|Expense|12.00|Bookshop|Credit card|Miscellaneous=12.00\n"
              "20260102|Expense|8.00|bookshop|Credit card|Miscellaneous=8.00\n"
              "20260103|Expense|8.00|Books|Credit card|Miscellaneous=8.00\n");
    EXPECT_GT(findTransactionName(st, "Bookshop"), 0);
    // "bookshop" and "Books" are found as Bookshop: the list holds it once, as Continue would leave it.
    int bookshops = 0;
    for (int i = 1; i <= st.transactionNameCount; ++i) bookshops += st.transactionNames(i) == "Bookshop";
    EXPECT_EQ(bookshops, 1);
}

// The run keeps its new names apart and merges them in at the end: the list must be the one Continue
// would have made, name by name.
TEST(ImportNames, TheListIsContinuesOwn) {
    // Builds the expected list one name at a time with findTransactionName() and
    // insertTransactionName() on a copy, then compares it with what importStatements() leaves in
    // the ledger.
    LedgerState st = baseLedger();
    std::vector<StatementLine> lines;
    // The names are chosen to collide: some begin others ("Gas", "Gasoline"), some differ in
    // letter case or accent, and one is empty. Their order matters, since whether a name counts as
    // found depends on those already in the list.
    const char* names[] = {"Zoo",        "Gas",      "Gasoline",     "gas station", "Corner",      "Corner Market 2",
                           "A",          "",         "Bakery",       "Bake",        "BAKERY LANE", "\xC3\x89picerie",
                           "\xC3\xA9pi", "epicerie", "Pizza Palace", "zoo keeper"};
    int n = 0;
    for (const char* name : names) {
        ++n;
        // A different day and amount for each name, 20260102 with -1 up to 20260117 with -16, so
        // no line can be taken for a duplicate of another.
        lines.push_back(line(n, 20260101 + n, -1.0 * n, name));
    }
    // Copied before the import, so both lists grow from the same start.
    LedgerState continued = st;
    deriveNamesAndFund(continued);
    for (const StatementLine& l : lines) {
        int replaced = 0;
        const std::string name = ledgerText(l.payee, 40, replaced);
        // A positive result is the place of a name that was found. Otherwise the name is new and
        // the result gives its place: -4 means insert at 4, and 0 means insert at 1.
        const int r = findTransactionName(continued, name);
        if (r <= 0) insertTransactionName(continued, r == 0 ? 1 : -r, name);
    }
    importStatements(st, {linesOf(lines)}, {});
    ASSERT_EQ(st.transactionNameCount, continued.transactionNameCount);
    for (int i = 1; i <= st.transactionNameCount; ++i)
        EXPECT_EQ(st.transactionNames(i), continued.transactionNames(i)) << i;
}

TEST(ImportSigns, CreditCardFlagFlipsAndAnOutwardSuggestionStaysOutward) {
    LedgerState st = baseLedger();
    ImportOptions card;
    // With the flag set, a positive amount is money spent: 48.9 becomes an Expense of 48.90 and
    // -100 an Income of 100.00. Both get Credit card as their payment.
    card.creditCard = true;
    const Statement s = linesOf({line(1, 20260101, 48.9, "Fuel stop"), line(2, 20260102, -100, "Corner Market")});
    EXPECT_EQ(rendered(st, importStatements(st, {s}, card)),
              "20260101|Expense|48.90|Fuel stop|Credit card|Car and fuel=48.90\n"
              "20260102|Income|100.00|Corner Market|Credit card|\n");  // a refund: not the groceries of its name
}

// The command line program with its standard error too.
CommandResult cli(const std::string& args) {
    // The arguments are put into the command line as they stand, so paths in them must not contain
    // blanks.
    return runCommand(std::string(PURSELY_CLI) + " " + args + " 2>&1");
}

// Gives each test its own folder with a copy of base.bgt, since the program overwrites the budget
// file it is given.
class ImportCli : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pursely-import-XXXXXX";
        // mkdtemp() writes the final name into its argument, so pattern must be an array and not a
        // pointer to a literal. If it fails, the test body is skipped but TearDown() still runs,
        // with dir empty, and rm then gets no path.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        budget = dir + "/budget.bgt";
        std::ofstream(budget, std::ios::binary) << fileText(kFixtures + "/base.bgt");
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string write(const std::string& name, const std::string& bytes) {
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before
        // the program is started with this path.
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        return dir + "/" + name;
    }
    std::string dir, budget;
};

TEST_F(ImportCli, SavesOnceAndRefusesDamageWithoutWriting) {
    const std::string base = fileText(budget);
    const std::string qif = kFixtures + "/bank.qif", csv = kFixtures + "/comma.csv";
    CommandResult r = cli("import " + budget + " " + qif + " " + csv + " --dry-run");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("would add 10 transactions (3 without a category)"), std::string::npos) << r.output;
    EXPECT_EQ(fileText(budget), base);

    // Writes the result elsewhere first. The save in place that follows starts from the same
    // budget file and must give the same bytes.
    r = cli("import " + budget + " " + qif + " " + csv + " --out " + dir + "/out.bgt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(fileText(budget), base);
    r = cli("import " + budget + " " + qif + " " + csv);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(fileText(budget), fileText(dir + "/out.bgt"));
    EXPECT_EQ(cli("check " + budget).status, 0);
    // Finding nothing new is a success, with status 0, not a refusal.
    r = cli("import " + budget + " " + qif + " " + csv);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("added 0 transactions (0 without a category), skipped 10"), std::string::npos) << r.output;

    const std::string saved = fileText(budget);
    const std::string bad =
        write("bad.csv", "Date,Name,Amount\n2026-05-01,Shop,-3\n2026-05-32,Shop,-4\n2026-05-02,X,4a\n");
    r = cli("import " + budget + " " + bad);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("refused " + bad + ":3: the date \"2026-05-32\" is not a date"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("refused " + bad + ":4: the amount \"4a\" is not a number"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("nothing was saved"), std::string::npos);
    EXPECT_EQ(fileText(budget), saved);

    // Status 2 stands for a run that could not start, from an unreadable path or incomplete
    // arguments, while refused lines give 1. The budget must stay untouched in all of these cases.
    EXPECT_EQ(cli("import " + budget + " " + dir).status, 2);  // a folder
    EXPECT_EQ(cli("import " + budget + " " + dir + "/missing.qif").status, 2);
    EXPECT_EQ(cli("import " + budget).status, 2);
    EXPECT_EQ(cli("import " + budget + " " + qif + " --columns date").status, 2);
    EXPECT_EQ(fileText(budget), saved);
    EXPECT_EQ(cli("import --help").status, 0);
}

// The command's own --rules path: a rule names the category, a refused rule line stops the save, and a
// rules file that cannot be read stops before anything is read into the ledger.
TEST_F(ImportCli, RulesFileGuidesCategoriesAndItsFaultsStopTheSave) {
    const std::string base = fileText(budget);
    const std::string csv = kFixtures + "/comma.csv";
    const std::string rules = write("rules.txt", "hardware -> Household goods\n");
    CommandResult r = cli("import " + budget + " " + csv + " --rules " + rules);
    EXPECT_EQ(r.status, 0) << r.output;
    // The blanks are part of the check, as they hold the name, payment and category columns of the
    // printed table in place.
    EXPECT_NE(r.output.find("Hardware store                           None         Household goods"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("added 4 transactions (2 without a category)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("saved " + budget), std::string::npos) << r.output;
    EXPECT_NE(fileText(budget), base);

    // The run above saved its transactions. Putting the old bytes back gives the next runs the
    // same start and makes base the right file to compare with.
    std::ofstream(budget, std::ios::binary) << base;
    const std::string bad = write("bad.txt", "pizza -> Nowhere\n");
    r = cli("import " + budget + " " + csv + " --rules " + bad);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("refused " + bad + ":1: the ledger has no category named \"Nowhere\""), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("nothing was saved"), std::string::npos) << r.output;
    EXPECT_EQ(fileText(budget), base);

    r = cli("import " + budget + " " + csv + " --rules " + dir + "/missing.txt");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("cannot read the rules " + dir + "/missing.txt"), std::string::npos) << r.output;
    EXPECT_EQ(fileText(budget), base);
}

}  // namespace
