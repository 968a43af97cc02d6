/*
 * Times a full save and a CSV import against one generated ledger. Both benchmarks get their paths
 * from a helper that writes the ledger and statement on its first call. Each iteration then loads
 * the ledger into a new state and writes the result to a separate output file, so the inputs stay
 * the same between runs.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "import/import_rules.h"
#include "import/statement.h"
#include "tools/budget_generator.h"

namespace {

struct Files {
    std::string folder, budget, csv, out;
};

// A generated ledger and a statement of `lines` lines dated after it: every other line a name the ledger
// knows (so the suggestion finds it), the rest new names.
const Files& files(int transactions, int lines) {
    // Built once per process: the first call's arguments fix the contents, so both benchmarks must
    // pass the same sizes.
    static Files f = [&] {
        Files made;
        char tmpl[] = "/tmp/pursely-bench-import-XXXXXX";
        made.folder = mkdtemp(tmpl) ? tmpl : "/tmp";
        made.budget = made.folder + "/ledger.bgt";
        made.csv = made.folder + "/statement.csv";
        made.out = made.folder + "/out.bgt";
        GeneratorOptions o;
        o.transactions = transactions;
        o.distinctNames = transactions / 10;
        o.seed = 7;
        LedgerState st = generateLedger(o);
        if (!writeBudgetFile(st, made.budget).ok) std::abort();
        std::ofstream csv(made.csv, std::ios::binary);
        csv << "Date,Description,Amount\r\n";
        for (int i = 0; i < lines; ++i) {
            // The multiplier scatters the picks over the ledger: with 100000 transactions, i = 2
            // takes number 15839.
            const std::string name = i % 2 == 0 ? st.transactions(1 + (i * 7919) % st.transactionCount).name.trimmed()
                                                : "New shop " + std::to_string(i);
            char amount[32];
            // Every ninth amount is positive, the rest negative: i = 10 gives -11.10.
            std::snprintf(amount, sizeof amount, "%s%d.%02d", i % 9 == 0 ? "" : "-", 1 + i % 400, i % 100);
            // Days stop at 28, so each date exists in any month; i = 12 gives 2031-01-13.
            csv << "2031-" << (1 + i % 12 < 10 ? "0" : "") << 1 + i % 12 << "-" << (1 + i % 28 < 10 ? "0" : "")
                << 1 + i % 28 << ",\"" << name << "\"," << amount << "\r\n";
        }
        return made;
    }();
    return f;
}

void BM_SaveLedger(benchmark::State& state) {
    const Files& f = files(static_cast<int>(state.range(0)), 10000);
    for (auto _ : state) {
        // The load is inside the timed loop, so the figure covers reading as well as writing.
        LedgerState st;
        fillPaymentNames(st);
        if (!readBudgetFile(st, f.budget).opened || !writeBudgetFile(st, f.out).ok) state.SkipWithError("save");
    }
}
BENCHMARK(BM_SaveLedger)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportCsv(benchmark::State& state) {
    const Files& f = files(static_cast<int>(state.range(0)), 10000);
    for (auto _ : state) {
        LedgerState st;
        fillPaymentNames(st);
        if (!readBudgetFile(st, f.budget).opened) state.SkipWithError("read");
        const Statement s = readStatementFile(f.csv, {});
        const ImportOutcome out = importStatements(st, {s}, {});
        // Must equal the line count passed above: each statement line has to be added.
        if (out.added.size() != 10000 || !writeBudgetFile(st, f.out).ok) state.SkipWithError("import");
    }
}
BENCHMARK(BM_ImportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
