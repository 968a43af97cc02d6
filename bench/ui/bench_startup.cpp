// Start-up to a filled main list with balances, offscreen, on generated budget files of 100,000 and
// 1,000,000 transactions. Peak memory is reported as the counter peak_rss_mb (run one size at a time,
// e.g. --benchmark_filter=/1000000, to see that size's peak).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ledger/ledger.h"
#include "tools/budget_generator.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

std::string benchFolder() {
    return "/tmp/pursely-bench-ui";
}
std::string budgetFile(int count) {
    return benchFolder() + "/generated-" + std::to_string(count) + ".bgt";
}

void generate(int count, const std::string& path) {
    GeneratorOptions options;
    options.transactions = count;
    LedgerState s = generateLedger(options);
    writeBudgetFile(s, path);
}

// In a child process, so the generator's memory does not count in this process's peak.
void ensureFile(int count) {
    const std::string path = budgetFile(count);
    if (std::filesystem::exists(path)) return;
    std::filesystem::create_directories(benchFolder());
    const pid_t child = ::fork();
    if (child == 0) {
        generate(count, path);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

double peakRssMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_StartupToFilledList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string tail = "\"" + budgetFile(count) + "\"";
    const std::string program = benchFolder() + "/pursely";
    int rows = 0;
    for (auto _ : state) {
        ledger = LedgerState{};
        tk::testing::onWindowOpen(kMainTitle, [&rows](tk::Window w) {
            rows = tk::listRowCount(w, kMainList);
            tk::endDialog(w);
        });
        runProgram(tail, program);
        tk::pumpStep();  // lets the closed window go before the next start
    }
    if (rows != count) state.SkipWithError("the list was not filled");
    state.counters["rows"] = rows;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_StartupToFilledList)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    // Files first, before the toolkit exists (the generator runs in forked children).
    ensureFile(100000);
    ensureFile(1000000);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::initialize(argc, argv);
    tk::testing::enableScripting();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
