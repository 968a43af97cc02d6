// pursely-cli import BUDGET.bgt STATEMENT... : reads the statements, adds their new lines to the ledger and
// saves it through the program's safe save. Nothing is saved when any line is refused.
#include "cli/import.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/paths.h"
#include "base/ansi.h"
#include "cli/read_report.h"
#include "import/import_rules.h"
#include "import/statement.h"
#include "ledger/ledger.h"

namespace {

// Goes to standard output for --help, and to standard error below the message after a usage error.
const char* kImportHelp =
    "usage: pursely-cli import FILE STATEMENT... [options]\n"
    "\n"
    "Adds the transactions of bank statements to the budget file FILE and saves it as Pursely's\n"
    "Save does. A statement is OFX 1 or 2, QFX, QIF or CSV, told by its content. A line whose date,\n"
    "amount and name the ledger already holds is skipped, so a statement can be imported twice.\n"
    "When any line is refused nothing is saved. Exit 0 when all was taken, 1 when lines were\n"
    "refused, 2 when nothing could be read.\n"
    "\n"
    "  --dry-run            print what would be added; change nothing\n"
    "  --out OUT            save into OUT instead of FILE\n"
    "  --format F           ofx, qif or csv, whatever the content looks like\n"
    "  --credit-card        a card's statement with purchases as positive amounts: flip the\n"
    "                       signs; lines name Credit card (OFX card statements need no flag)\n"
    "  --rules RULES        lines of TEXT -> CATEGORY: a name holding TEXT (any case) gets CATEGORY\n"
    "  --date-order mdy|dmy how to read 01/02/2025 (by default told from the dates themselves)\n"
    "  --date-format FMT    dates as %Y %y %m %d %b, as in --date-format %d.%m.%Y\n"
    "  --decimal-comma      amounts as 1.234,56 (by default told from the amounts themselves)\n"
    "  --columns SPEC       CSV columns, as date=1,name=3,amount=5 (also memo=, category=)\n"
    "  --debit N --credit M CSV money out and money in in two columns\n";

// The first plain argument becomes budget and the others statements, in command-line order. That
// order matters later, because notes and refusals name their statement by its index here. An empty
// out means the budget file itself is saved over, and an empty rules means there is no rules file.
struct Arguments {
    std::string budget, out;
    std::vector<std::string> statements;
    std::string rules;
    bool dryRun = false, creditCard = false, help = false;
    ReadOptions read;
};

int usage(const std::string& message) {
    std::fprintf(stderr, "pursely-cli import: %s\n%s", message.c_str(), kImportHelp);
    return 2;
}

// strtol has to use up the whole text: "3" gives 3, while "", "3x", "0" and "1001" fail. The upper
// limit also keeps the cast from long to int in range. out is written only on success.
bool columnNumber(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 1000) return false;
    out = static_cast<int>(v);
    return true;
}

// Cuts the spec at commas and each item at its first '=', so "date=1,name=3" puts 1 in c.date and
// 3 in c.name. An unknown key, an item without '=' or a bad number fails the whole spec, though
// the items before it are already stored in c. When a key comes twice the later number stays.
bool parseColumns(const std::string& spec, CsvColumns& c) {
    std::size_t pos = 0;
    // With <= the empty piece after a trailing comma is looked at too, and fails for want of '=',
    // as an empty spec does. After the last item pos is size + 1, which ends the loop.
    while (pos <= spec.size()) {
        std::size_t end = spec.find(',', pos);
        if (end == std::string::npos) end = spec.size();
        const std::string item = spec.substr(pos, end - pos);
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = item.substr(0, eq);
        int* slot = key == "date"                     ? &c.date
                    : key == "name" || key == "payee" ? &c.name
                    : key == "amount"                 ? &c.amount
                    : key == "memo"                   ? &c.memo
                    : key == "debit"                  ? &c.debit
                    : key == "credit"                 ? &c.credit
                    : key == "category"               ? &c.category
                                                      : nullptr;
        // The number starts just past the '='. For "date=" that is the end of the string, which
        // columnNumber refuses.
        if (!slot || !columnNumber(item.c_str() + eq + 1, *slot)) return false;
        pos = end + 1;
    }
    return true;
}

// "" when the arguments are sound, else what is wrong.
std::string parseArguments(int argc, char** argv, Arguments& a) {
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i onto it, so the loop does not
        // meet it again as an argument of its own. It is false when the option stands last on the
        // line.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg == "--dry-run") {
            a.dryRun = true;
        } else if (arg == "--credit-card") {
            a.creditCard = true;
        } else if (arg == "--decimal-comma") {
            a.read.decimal = DecimalMark::Comma;
        } else if (arg == "--out") {
            if (!value(a.out)) return "--out needs a file";
        } else if (arg == "--rules") {
            if (!value(a.rules)) return "--rules needs a file";
        } else if (arg == "--format") {
            if (!value(v)) return "--format needs ofx, qif or csv";
            const std::string f = lowerAnsi(v);
            // qfx is read as Ofx. Unknown marks a word that is not accepted and becomes the error
            // below.
            a.read.format = f == "ofx" || f == "qfx" ? StatementFormat::Ofx
                            : f == "qif"             ? StatementFormat::Qif
                            : f == "csv"             ? StatementFormat::Csv
                                                     : StatementFormat::Unknown;
            if (a.read.format == StatementFormat::Unknown) return "--format takes ofx, qif or csv, not " + v;
        } else if (arg == "--date-order") {
            if (!value(v) || (v != "mdy" && v != "dmy")) return "--date-order takes mdy or dmy";
            a.read.dateOrder = v == "dmy" ? DateOrder::Dmy : DateOrder::Mdy;
        } else if (arg == "--date-format") {
            if (!value(a.read.dateFormat) || a.read.dateFormat.empty()) return "--date-format needs a format";
        } else if (arg == "--columns") {
            if (!value(v) || !parseColumns(v, a.read.columns))
                return "--columns takes names and column numbers, as date=1,name=3,amount=5";
        } else if (arg == "--debit") {
            // --debit and --credit write the same fields as debit= and credit= in --columns, so
            // whichever comes later on the line wins.
            if (!value(v) || !columnNumber(v.c_str(), a.read.columns.debit)) return "--debit takes a column number";
        } else if (arg == "--credit") {
            if (!value(v) || !columnNumber(v.c_str(), a.read.columns.credit)) return "--credit takes a column number";
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this test and counts as a plain argument.
            return "unknown option " + arg;
        } else {
            plain.push_back(arg);
        }
    }
    // Help is looked at before the files are counted, so "import --help" needs none. A wrong
    // option anywhere on the line has already returned its message by now.
    if (a.help) return "";
    if (plain.size() < 2) return "import takes a budget FILE and at least one STATEMENT";
    a.budget = plain[0];
    a.statements.assign(plain.begin() + 1, plain.end());
    return "";
}

// Dates are single numbers of the form yyyymmdd. For 20250214, dividing by 10000 gives 2025,
// dividing by 100 and taking the last two digits gives 2, and the last two digits alone give 14:
// "2025-02-14".
std::string isoDate(std::int32_t d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return buf;
}

std::string where(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The statements are read while the budget file is.
ReadReport readInputs(const Arguments& a, std::vector<Statement>& statements, LedgerState& st) {
    // Each result goes into its own slot of a vector the caller has already sized, so nothing is
    // resized while the thread runs. The lambda writes only to those slots and the code after it
    // only to st, which lets the two go on side by side.
    auto readStatements = [&] {
        for (std::size_t k = 0; k < statements.size(); ++k) statements[k] = readStatementFile(a.statements[k], a.read);
    };
    std::thread reader;
    try {
        // std::thread throws std::system_error when no thread can be started. The statements are
        // then read right here, before the budget, and reader stays without a thread.
        reader = std::thread(readStatements);
    } catch (const std::system_error&) {
        readStatements();
    }
    fillPaymentNames(st);
    const ReadReport report = readBudgetFile(st, a.budget);
    // The slots are complete only after the join, so the caller may not look at them earlier. The
    // test covers the case where no thread was started; leaving a started one unjoined would end
    // the program when reader is destroyed.
    if (reader.joinable()) reader.join();
    return report;
}

// False when the rules file cannot be read; its refused lines join `refused`.
bool takeRules(const Arguments& a, const LedgerState& st, ImportOptions& options, std::vector<std::string>& refused) {
    // Having no rules file is no failure; options.rules stays as the caller made it.
    if (a.rules.empty()) return true;
    RulesFile rules = readRulesFile(a.rules, st);
    if (!rules.readable) {
        std::fprintf(stderr, "pursely-cli: cannot read the rules %s: %s\n", a.rules.c_str(), rules.error.c_str());
        return false;
    }
    // A refused rule line does not stop the run here, but it counts like a refused statement line:
    // runImport saves nothing while the list has an entry.
    for (const Refusal& r : rules.refused) refused.push_back(where(a.rules, r.line) + ": " + r.reason);
    options.rules = std::move(rules.rules);
    return true;
}

// False when a statement cannot be read; prints each one's notes and size, its refused lines join `refused`.
bool takeStatements(const Arguments& a, std::vector<Statement>& statements, std::vector<std::string>& refused) {
    for (std::size_t k = 0; k < statements.size(); ++k) {
        const std::string& path = a.statements[k];
        Statement& s = statements[k];
        // One unreadable statement ends the whole import, even when earlier ones have already been
        // reported as read.
        if (!s.readable) {
            std::fprintf(stderr, "pursely-cli: cannot read the statement %s: %s\n", path.c_str(), s.error.c_str());
            return false;
        }
        for (const std::string& n : s.notes) std::fprintf(stderr, "%s: %s\n", path.c_str(), n.c_str());
        std::stable_sort(s.refused.begin(), s.refused.end(),
                         [](const Refusal& x, const Refusal& y) { return x.line < y.line; });
        for (const Refusal& r : s.refused) refused.push_back(where(path, r.line) + ": " + r.reason);
        std::printf("%s: %s statement, %s read\n", path.c_str(), formatName(s.format),
                    plural(s.lines.size(), "transaction", "transactions").c_str());
    }
    return true;
}

// Looks the new transactions up in st by record number, so it has to run after importStatements.
// When anything was refused the lines begin with blanks instead of "add", as nothing will be
// saved; a dry run without refusals still shows "add".
void printAdded(const LedgerState& st, const ImportOutcome& outcome, bool anyRefused) {
    for (const ImportedTransaction& added : outcome.added) {
        const TransactionRecord& t = st.transactions(added.record);
        // Splits are numbered from 1. With no split, or no record for the first one, the category
        // is left empty.
        const CategoryRecord* c = t.splitCount >= 1 ? splitCategoryRecord(st, t, 1) : nullptr;
        std::string category = c ? c->name.trimmed() : "";
        // Only the first category is named: a transaction with three splits shows it followed by
        // "(+2 splits)".
        if (t.splitCount > 1) category += " (+" + std::to_string(t.splitCount - 1) + " splits)";
        // The temporary strings behind these c_str() calls live until printf has returned, so they
        // must stay inside this one statement.
        std::printf("%s %s  %-9s %10s  %-40s %-12s %s\n", anyRefused ? "   " : "add", isoDate(t.date).c_str(),
                    kindText(t.kind).c_str(), moneyText(t.amount).c_str(), utf8FromAnsi(t.name.trimmed()).c_str(),
                    (t.payment == NoPayment ? std::string("None") : paymentText(st, t.payment)).c_str(),
                    utf8FromAnsi(category).c_str());
    }
}

// Gives the exit code of the whole import: 0 when saved or when there was nothing to save, 2 when
// the write failed.
int save(const Arguments& a, LedgerState& st, const ImportOutcome& outcome) {
    const std::string target = absolutePath(a.out.empty() ? a.budget : a.out);
    // With nothing new and no --out the budget file is not rewritten. With --out the file is
    // written all the same, since the user named a place for it.
    if (outcome.added.empty() && a.out.empty()) return 0;
    const WriteResult w = writeBudgetFile(st, target);
    // Notices are printed whether or not the write went well.
    for (const std::string& notice : w.notices) std::fprintf(stderr, "pursely-cli: %s\n", notice.c_str());
    if (!w.ok) {
        std::fprintf(stderr, "pursely-cli: could not save %s: %s\n", target.c_str(), w.reason.c_str());
        return 2;
    }
    std::printf("saved %s\n", (a.out.empty() ? a.budget : a.out).c_str());
    return 0;
}

}  // namespace

// The order of steps decides what can stop the run. Bad arguments, or a budget, rules file or
// statement that cannot be read, return 2 before the ledger is touched. importStatements then
// changes only the state in memory, and the file is written last, when no line was refused and it
// is not a dry run.
int runImport(int argc, char** argv) {
    Arguments a;
    const std::string problem = parseArguments(argc, argv, a);
    if (!problem.empty()) return usage(problem);
    if (a.help) {
        std::fputs(kImportHelp, stdout);
        return 0;
    }

    std::vector<Statement> statements(a.statements.size());
    LedgerState st;
    const ReadReport report = readInputs(a, statements, st);
    // Repairs made while reading the budget are told on standard error and do not stop the import.
    if (!tellReadOutcome(report, a.budget, "pursely-cli")) return 2;

    ImportOptions options;
    options.creditCard = a.creditCard;
    std::vector<std::string> refused;  // "file:line: reason", in file and line order
    // The rules wait until the budget has been read, because readRulesFile is given the ledger
    // state.
    if (!takeRules(a, st, options, refused)) return 2;
    if (!takeStatements(a, statements, refused)) return 2;

    // Runs even when lines are already refused or nothing is to be saved, so the listing can still
    // show what would be added.
    const ImportOutcome outcome = importStatements(st, statements, options);
    for (const ImportNote& r : outcome.refused)
        refused.push_back(where(a.statements[r.statement], r.line) + ": " + r.text);
    for (const ImportNote& n : outcome.notes)
        std::fprintf(stderr, "%s: %s\n", where(a.statements[n.statement], n.line).c_str(), n.text.c_str());
    // Picks the wording of the summary; the two returns further down follow the same conditions.
    const bool saving = !a.dryRun && refused.empty();
    printAdded(st, outcome, !refused.empty());
    for (const std::string& r : refused) std::printf("refused %s\n", r.c_str());
    std::printf("%s %s (%zu without a category), skipped %zu already in the ledger, refused %s\n",
                saving ? "added" : "would add", plural(outcome.added.size(), "transaction", "transactions").c_str(),
                static_cast<std::size_t>(outcome.uncategorised), outcome.skipped.size(),
                plural(refused.size(), "line", "lines").c_str());
    // Comes before the dry-run test, so a dry run with refused lines also exits 1.
    if (!refused.empty()) {
        std::printf("nothing was saved: mend or remove the refused lines and import again\n");
        return 1;
    }
    if (a.dryRun) return 0;
    return save(a, st, outcome);
}
