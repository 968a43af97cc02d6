// Start-up to a filled main list with balances, on generated budget files of 100,000 and 1,000,000
// transactions (the generator's household mix). BM_StartupFreshProcess is what the user waits for: from
// starting the program (a new process, build/bin/pursely FILE) to the first paint of the filled list, with
// the peak memory of that whole process, each run paired with the plain Qt table (floor_table) on the same
// file and cores, on all cores and pinned to two. The programs run on the display this benchmark was
// given (DISPLAY, or QT_QPA_PLATFORM), offscreen only when it was given none; the label says which.
// BM_StartupToFilledList starts the main window again inside this process (no process start, no first
// paint); run one size at a time, e.g. --benchmark_filter=/1000000, to see that size's peak.
#include <benchmark/benchmark.h>
#include <sched.h>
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

#include "bench/support/pinned_cores.h"
#include "bench/support/window_bench.h"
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
std::string besideThis(const char* name) {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string self = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    return self.substr(0, self.rfind('/') + 1) + name;
}

extern "C" char** environ;

// The environment this program was started with, before it set anything for its own toolkit: the
// programs it times run on the display it was given (offscreen only when it was given none).
std::vector<std::string> g_childEnvironment;
std::string g_display;

void takeChildEnvironment() {
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("PURSELY_FIRST_PAINT_FD=", 0) != 0) g_childEnvironment.emplace_back(*e);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    if (platform && *platform) {
        g_display = std::string("QT_QPA_PLATFORM=") + platform;
    } else if (display && *display) {
        g_display = std::string("display ") + display;
    } else {
        g_childEnvironment.emplace_back("QT_QPA_PLATFORM=offscreen");
        g_display = "offscreen (no display given)";
    }
}

struct Run {
    double seconds = 0;
    double peakMb = 0;
    bool painted = false;
};

// One fresh process of program on file: from its start to the byte it writes once its list painted rows.
Run startOnce(const std::string& program, const std::string& file) {
    Run run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    std::vector<std::string> env = g_childEnvironment;
    env.push_back("PURSELY_FIRST_PAINT_FD=" + std::to_string(fds[1]));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program, arg1 = file;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    ::close(fds[1]);
    char byte = 0;
    run.painted = ::read(fds[0], &byte, 1) == 1;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// range(0): transactions; range(1): cores (0: every one this process may use). Each repetition starts
// the program, then the plain Qt table over the same file (bench/ui/floor_table.cpp), on the same cores:
// the time is the program's; floor_ms, ratio (program / floor, pair by pair) and the peaks beside it.
// Read the _median and _max rows.
void BM_StartupFreshProcess(benchmark::State& state) {
    const std::string file = budgetFile(static_cast<int>(state.range(0)));
    const int cores = static_cast<int>(state.range(1));
    const std::string program = besideThis("pursely-startup-probe"), floor = besideThis("floor_table");
    state.SetLabel(g_display + (cores > 0 ? ", " + std::to_string(cores) + " cores" : ", all cores"));
    const PinnedCores pinned(cores);
    for (auto _ : state) {
        const Run ours = startOnce(program, file);
        const Run plain = startOnce(floor, file);
        if (!ours.painted || !plain.painted) {
            state.SkipWithError(!ours.painted ? "the program ended without painting its list"
                                              : "the floor table ended without painting");
            break;
        }
        state.SetIterationTime(ours.seconds);
        state.counters["floor_ms"] = plain.seconds * 1000;
        state.counters["ratio"] = ours.seconds / plain.seconds;
        state.counters["peak_mb"] = ours.peakMb;
        state.counters["floor_peak_mb"] = plain.peakMb;
        state.counters["peak_ratio"] = ours.peakMb / plain.peakMb;
    }
}

double largest(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

BENCHMARK(BM_StartupFreshProcess)
    ->ArgsProduct({{100000, 1000000}, {0, 2}})
    ->ArgNames({"tx", "cores"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("max", largest)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_StartupToFilledList)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    takeChildEnvironment();
    // Files first, before the toolkit exists (the generator runs in forked children).
    ensureFile(100000);
    ensureFile(1000000);
    benchsupport::startWindows(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
