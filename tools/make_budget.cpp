// make-budget: writes a generated budget file, for benchmarks or as the household sample.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tools/budget_generator.h"

namespace {

// The result is the exit status for main: 0 when help was asked for, 2 when the arguments were
// wrong.
int usage(FILE* to) {
    std::fputs(
        "usage: make-budget [--seed N] [--names N] COUNT OUT.bgt\n"
        "       make-budget --household YEAR [--seed N] OUT.bgt\n"
        "Writes a realistic budget file of COUNT transactions (the same file for the same seed),\n"
        "or one household's year.\n",
        to);
    return to == stderr ? 2 : 0;
}

// Puts the working directory before a relative path: "out.bgt" run in /home/a becomes
// "/home/a/out.bgt". When getcwd fails, for instance because the directory does not fit the
// buffer, the path comes back unchanged.
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
    GeneratorOptions o;
    int household = 0;
    std::string positional[2];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not see it
        // again as a positional one. With nothing left it ends the program with status 2. Text
        // without leading digits reads as 0.
        auto value = [&]() -> long {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "make-budget: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return std::strtol(argv[++i], nullptr, 10);
        };
        if (a == "--help" || a == "-h") return usage(stdout);
        if (a == "--seed")
            o.seed = static_cast<std::uint32_t>(value());
        else if (a == "--names")
            o.distinctNames = static_cast<int>(value());
        else if (a == "--household")
            household = static_cast<int>(value());
        else if (count < 2)
            positional[count++] = a;
        else
            return usage(stderr);
    }
    LedgerState st;
    std::string out;
    // 0 stands for "no household asked for". A household year takes only the output path; the
    // other form needs the count and the path.
    if (household != 0) {
        if (count != 1) return usage(stderr);
        st = generateHouseholdYear(household, o.seed);
        out = positional[0];
    } else {
        if (count != 2) return usage(stderr);
        o.transactions = std::atoi(positional[0].c_str());
        // atoi gives 0 for text that is not a number, so this test refuses "abc" as well as 0 and
        // negative counts.
        if (o.transactions < 1) {
            std::fprintf(stderr, "make-budget: COUNT must be a positive number\n");
            return 2;
        }
        st = generateLedger(o);
        out = positional[1];
    }
    const WriteResult r = writeBudgetFile(st, absolute(out));
    if (!r.ok) {
        std::fprintf(stderr, "make-budget: %s\n", r.reason.c_str());
        return 1;
    }
    std::printf("%s: %d transactions\n", out.c_str(), st.transactionCount);
    return 0;
}
