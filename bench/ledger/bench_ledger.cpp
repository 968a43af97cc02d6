#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/budget_generator.h"

extern "C" char** environ;

namespace {

// One generated file per size, made once in a temporary folder by a child process, so the generator's
// ledger never lives in this process. The benchmarks that need a ledger read it from the file.
struct Sample {
    std::string path;
    std::size_t bytes = 0;
    LedgerState state;
    bool loaded = false;
};

std::string& folder() {
    static std::string f = [] {
        char tmpl[] = "/tmp/pursely-bench-XXXXXX";
        const char* made = mkdtemp(tmpl);
        return std::string(made ? made : "/tmp");
    }();
    return f;
}

Sample& file(int transactions) {
    static std::map<int, Sample> samples;
    auto it = samples.find(transactions);
    if (it != samples.end()) return it->second;
    Sample& s = samples[transactions];
    s.path = folder() + "/sample-" + std::to_string(transactions) + ".bgt";
    const pid_t child = ::fork();
    if (child == 0) {
        GeneratorOptions o;
        o.transactions = transactions;
        o.distinctNames = transactions / 10;
        o.seed = 42;
        LedgerState st = generateLedger(o);
        std::_Exit(writeBudgetFile(st, s.path).ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    struct stat st {};
    if (::stat(s.path.c_str(), &st) == 0) s.bytes = static_cast<std::size_t>(st.st_size);
    return s;
}

Sample& sample(int transactions) {
    Sample& s = file(transactions);
    if (!s.loaded) {
        readBudgetFile(s.state, s.path);
        s.loaded = true;
    }
    return s;
}

std::string selfPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The peak memory of a fresh process that reads the file once (this program with --read-peak FILE).
double readPeakMb(const std::string& path) {
    std::string self = selfPath(), flag = "--read-peak", arg = path;
    char* argv[] = {self.data(), flag.data(), arg.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) return 0;
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Peak memory: the counter peak_rss_MB, of a process that does nothing but this one read.
void BM_ReadBudgetFile(benchmark::State& state) {
    const Sample& s = file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LedgerState st;
        ReadReport r = readBudgetFile(st, s.path);
        benchmark::DoNotOptimize(r);
        if (st.transactionCount != state.range(0)) state.SkipWithError("wrong count read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
    state.counters["peak_rss_MB"] = readPeakMb(s.path);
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
BENCHMARK(BM_ReadBudgetFile)->SIZES->UseRealTime();
BENCHMARK(BM_WriteBudgetFile)->SIZES;
BENCHMARK(BM_BudgetFileBytes)->SIZES;
BENCHMARK(BM_DeriveNamesAndFund)->SIZES;

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--read-peak") {
        LedgerState st;
        readBudgetFile(st, argv[2]);
        return st.transactionCount > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system(("rm -rf '" + folder() + "'").c_str());
    return 0;
}
