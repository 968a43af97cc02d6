#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sched.h>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/pinned_cores.h"
#include "bench/ledger/single_pass_reader.h"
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

// The peak memory of a fresh process that reads the file once (this program with --read FILE), as the
// process itself tells it: a spawned child's own accounting starts from its parent's size.
double readPeakMb(const std::string& path, const char* mode) {
    std::string self = selfPath(), flag = mode, arg = path, peak = "--peak";
    char* argv[] = {self.data(), flag.data(), arg.data(), peak.data(), nullptr};
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    pid_t child = 0;
    const bool spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char text[64] = {};
    if (spawned) {
        const ssize_t n = ::read(fds[0], text, sizeof text - 1);
        text[n > 0 ? n : 0] = 0;
        ::waitpid(child, nullptr, 0);
    }
    ::close(fds[0]);
    return std::atof(text) / 1024.0;
}

// This process's peak resident size in kB.
long peakKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    long kb = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    if (f) std::fclose(f);
    return kb;
}

double secondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pairs of runs, the measured one and its yardstick in turn (which goes first alternates), so a drift of
// the machine's speed moves both alike. The time is the measured one's wall time; the counters give the
// medians, the median of the pair-by-pair ratios and the worst ratio.
void timePairs(benchmark::State& state, auto&& measured, auto&& yardstick, const char* yardstickName) {
    std::vector<double> own, theirs, ratios;
    bool measuredFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (measuredFirst) {
            a = secondsOf(measured);
            b = secondsOf(yardstick);
        } else {
            b = secondsOf(yardstick);
            a = secondsOf(measured);
        }
        measuredFirst = !measuredFirst;
        state.SetIterationTime(a);
        own.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    state.counters["median_ms"] = median(own) * 1e3;
    state.counters[std::string(yardstickName) + "_ms"] = median(theirs) * 1e3;
    state.counters["ratio"] = median(ratios);
    state.counters["worst_ratio"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
}

// The reader against the single pass it replaced, on the same file and the same cores, wall time (the
// reader's own threads included). Peak memory: peak_rss_MB, of a process that does nothing but one read.
void BM_ReadBudgetFile(benchmark::State& state) {
    const Sample& s = file(static_cast<int>(state.range(0)));
    const PinnedCores pinned(static_cast<int>(state.range(1)));
    if (!pinned.ok()) {
        state.SkipWithError("this process may not use that many cores");
        return;
    }
    const auto expected = static_cast<int>(state.range(0));
    bool right = true;
    timePairs(
        state,
        [&] {
            LedgerState st;
            readBudgetFile(st, s.path);
            right = right && st.transactionCount == expected;
        },
        [&] {
            LedgerState st;
            single_pass::readBudgetFile(st, s.path);
        },
        "single_pass");
    if (!right) state.SkipWithError("wrong count read");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
    state.counters["cores"] = pinned.cores();
    state.counters["peak_rss_MB"] = readPeakMb(s.path, "--read");
    state.counters["single_pass_peak_rss_MB"] = readPeakMb(s.path, "--read-single-pass");
}

// What `cp` and `sync` cost for the same bytes: read the file, write a new one, flush it to the disk.
void copyAndSync(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    static std::vector<char> buffer(1 << 17);
    for (ssize_t n; in >= 0 && out >= 0 && (n = ::read(in, buffer.data(), buffer.size())) > 0;)
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) break;
    if (out >= 0) ::fsync(out);
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
}

// Save as the window's Save runs it (the file checked against the stamp of the last save, the backup,
// the pruning of old backups), wall time, against copying and syncing the bytes it writes into the same
// folder. The copy truncates its last copy, as a save drops its oldest backup.
void BM_WriteBudgetFile(benchmark::State& state) {
    Sample& s = sample(static_cast<int>(state.range(0)));
    const PinnedCores pinned(static_cast<int>(state.range(1)));
    if (!pinned.ok()) {
        state.SkipWithError("this process may not use that many cores");
        return;
    }
    const std::string out = folder() + "/written.bgt";
    const std::string copy = folder() + "/copied.bgt";
    std::string failure;
    writeBudgetFile(s.state, out);
    timePairs(
        state,
        [&] {
            const WriteResult r = writeBudgetFileIfUnchanged(s.state, out, s.state.budgetStamp);
            if (!r.ok) failure = r.reason;
        },
        [&] { copyAndSync(out, copy); }, "cp_sync");
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes));
    state.counters["cores"] = pinned.cores();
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

// Each size on one core, on two and on all this process may use (cores 0); enough pairs for a median.
void sizesAndCores(benchmark::internal::Benchmark* b) {
    b->ArgNames({"transactions", "cores"});
    for (int n : {10000, 100000, 1000000})
        for (int cores : {1, 2, 0}) b->Args({n, cores});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
}

#define SIZES Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadBudgetFile)->Apply(sizesAndCores);
BENCHMARK(BM_WriteBudgetFile)->Apply(sizesAndCores);
BENCHMARK(BM_BudgetFileBytes)->SIZES->UseRealTime();
BENCHMARK(BM_DeriveNamesAndFund)->SIZES;

}  // namespace

int main(int argc, char** argv) {
    // One read in a fresh process: for the peak memory, and for timing the whole process from outside.
    if (argc >= 3 && (std::string(argv[1]) == "--read" || std::string(argv[1]) == "--read-single-pass")) {
        LedgerState st;
        if (std::string(argv[1]) == "--read")
            readBudgetFile(st, argv[2]);
        else
            single_pass::readBudgetFile(st, argv[2]);
        if (argc == 4 && std::string(argv[3]) == "--peak") std::printf("%ld\n", peakKb());
        return st.transactionCount > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system(("rm -rf '" + folder() + "'").c_str());
    return 0;
}
