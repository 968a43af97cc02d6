// What the safe save adds to a save: the digest of the bytes (taken again on every read and save), and a
// whole save over an existing file, its backup link, lock and checks included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ledger/digest.h"
#include "tools/budget_generator.h"

namespace {

LedgerState ledgerOf(int transactions) {
    GeneratorOptions o;
    o.transactions = transactions;
    o.distinctNames = transactions / 10;
    o.seed = 42;
    return generateLedger(o);
}

void BM_Digest(benchmark::State& state) {
    const std::string bytes = budgetFileBytes(ledgerOf(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(ledger_detail::contentDigest(bytes));
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(bytes.size()));
}
BENCHMARK(BM_Digest)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SaveOverAFile(benchmark::State& state) {
    char folder[] = "/tmp/pursely-bench-save-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string path = std::string(folder) + "/budget.bgt";
    LedgerState st = ledgerOf(static_cast<int>(state.range(0)));
    writeBudgetFile(st, path);
    for (auto _ : state) {
        const WriteResult r = writeBudgetFile(st, path);
        if (!r.ok) state.SkipWithError(r.reason.c_str());
    }
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}
BENCHMARK(BM_SaveOverAFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
