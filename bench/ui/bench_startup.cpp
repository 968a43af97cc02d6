// Start-up to a filled main list with balances, on generated budget files of 100,000 and 1,000,000
// transactions. BM_StartupFreshProcess is what the user waits for: from starting the program (a new
// process, build/bin/pursely FILE) to the first paint of the filled list, with the peak memory of that
// whole process (peak_rss_mb). It runs on the display of the environment (offscreen when none is set).
// BM_StartupToFilledList starts the main window again inside this process (no process start, no first
// paint); run one size at a time, e.g. --benchmark_filter=/1000000, to see that size's peak.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include <algorithm>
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
std::string programFile() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string self = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    return self.substr(0, self.rfind('/') + 1) + "pursely";
}

extern "C" char** environ;

void BM_StartupFreshProcess(benchmark::State& state) {
    const std::string file = budgetFile(static_cast<int>(state.range(0)));
    const std::string program = programFile();
    double peak = 0;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("PURSELY_FIRST_PAINT_FD=", 0) != 0) env.emplace_back(*e);
        if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) env.emplace_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("PURSELY_FIRST_PAINT_FD=" + std::to_string(fds[1]));
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = file;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("could not start the program");
            break;
        }
        ::close(fds[1]);
        char byte = 0;
        const bool painted = ::read(fds[0], &byte, 1) == 1;
        const auto painted_at = std::chrono::steady_clock::now();
        ::close(fds[0]);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (!painted) {
            state.SkipWithError("the program ended without painting its list");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(painted_at - start).count());
        peak = std::max(peak, static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_rss_mb"] = peak;
}
BENCHMARK(BM_StartupFreshProcess)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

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
