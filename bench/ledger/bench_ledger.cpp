#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "tools/budget_generator.h"

namespace {

// One generated ledger and its file per size, made once in a temporary folder.
struct Sample {
    LedgerState state;
    std::string path;
    std::size_t bytes = 0;
};

std::string& folder() {
    static std::string f = [] {
        char tmpl[] = "/tmp/pursely-bench-XXXXXX";
        const char* made = mkdtemp(tmpl);
        return std::string(made ? made : "/tmp");
    }();
    return f;
}

Sample& sample(int transactions) {
    static std::map<int, Sample> samples;
    auto it = samples.find(transactions);
    if (it != samples.end()) return it->second;
    Sample& s = samples[transactions];
    GeneratorOptions o;
    o.transactions = transactions;
    o.distinctNames = transactions / 10;
    o.seed = 42;
    s.state = generateLedger(o);
    s.path = folder() + "/sample-" + std::to_string(transactions) + ".bgt";
    writeBudgetFile(s.state, s.path);
    s.bytes = budgetFileBytes(s.state).size();
    return s;
}

long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void BM_ReadBudgetFile(benchmark::State& state) {
    const Sample& s = sample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LedgerState st;
        ReadReport r = readBudgetFile(st, s.path);
        benchmark::DoNotOptimize(r);
        if (st.transactionCount != state.range(0)) state.SkipWithError("wrong count read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
    state.counters["peak_rss_MB"] = static_cast<double>(peakRssMb());
}

void BM_WriteBudgetFile(benchmark::State& state) {
    Sample& s = sample(static_cast<int>(state.range(0)));
    const std::string out = folder() + "/written.bgt";
    for (auto _ : state) {
        const WriteResult r = writeBudgetFile(s.state, out);
        if (!r.ok) state.SkipWithError(r.reason.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}

// The writer's bytes alone, without the disk and its fsync.
void BM_BudgetFileBytes(benchmark::State& state) {
    const Sample& s = sample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string bytes = budgetFileBytes(s.state);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
}

void BM_DeriveNamesAndFund(benchmark::State& state) {
    Sample& s = sample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        deriveNamesAndFund(s.state);
        benchmark::DoNotOptimize(s.state.fundBalance);
    }
    state.counters["names"] = s.state.transactionNameCount;
}

#define SIZES Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadBudgetFile)->SIZES;
BENCHMARK(BM_WriteBudgetFile)->SIZES;
BENCHMARK(BM_BudgetFileBytes)->SIZES;
BENCHMARK(BM_DeriveNamesAndFund)->SIZES;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system(("rm -rf '" + folder() + "'").c_str());
    return 0;
}
