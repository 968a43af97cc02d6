// Search, filter Show and Back on generated ledgers of 100,000 and 1,000,000 transactions (the generator's
// household mix), from the click on the button to the main list painted: offscreen, with the program's real
// main window. Back is clicked between two searches or two Shows, as a user must. Each run's time is kept:
// read median_ms and max_ms; to_read is the median over the time the program's reader takes for the same
// ledger's file on the same cores (read_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "bench/support/program_ledger.h"
#include "bench/support/window_bench.h"
#include "ledger/ledger.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"
#include "views/filters.h"
#include "views/search.h"

// Every allocation of the program is counted, so the scan can show it makes none per transaction.
// The replaced operators pair malloc with free themselves; the compiler cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::size_t allocations = 0;
}
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Runs act inside the program's main loop, the main list filled with a generated ledger.
void inProgram(int count, const std::function<void(tk::Window)>& act) {
    tk::testing::onWindowOpen(kMainTitle, [&](tk::Window w) {
        benchsupport::makeLedger(benchsupport::householdLedger(count));
        act(w);
        tk::endDialog(w);
    });
    runProgram("", "/tmp/pursely-bench-results/pursely");
    tk::pumpStep();
}

using Clock = std::chrono::steady_clock;

// The main list's next paint showing rows: armed before the action, waited for after it.
double msToListPaint(const std::function<void()>& act) {
    bool painted = false;
    Clock::time_point at;
    tk::whenListPaintedWithRows(mainWindow, kMainList, [&] {
        at = Clock::now();
        painted = true;
    });
    const Clock::time_point start = Clock::now();
    act();
    for (int spins = 0; !painted && spins < 100000; ++spins) tk::pumpStep();
    tk::whenListPaintedWithRows(mainWindow, kMainList, nullptr);
    return painted ? std::chrono::duration<double, std::milli>(at - start).count() : -1;
}

// The whole file read by the program's reader on the same cores: the yardstick of search and Show
// (median of five reads of the generated ledger, written to a file once).
double readMs(int count) {
    static std::map<int, double> known;
    if (auto it = known.find(count); it != known.end()) return it->second;
    const std::string path = "/tmp/pursely-bench-results-" + std::to_string(count) + ".bgt";
    LedgerState copy = benchsupport::householdLedger(count);
    writeBudgetFile(copy, path);
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        LedgerState s;
        const Clock::time_point start = Clock::now();
        readBudgetFile(s, path);
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::remove(path.c_str());
    std::sort(runs.begin(), runs.end());
    return known[count] = runs[runs.size() / 2];
}

// Each run's time kept: the median, the worst, and the median's ratio to the read (when given).
void report(benchmark::State& state, std::vector<double> ms, double read) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    if (read > 0) {
        state.counters["read_ms"] = read;
        state.counters["to_read"] = ms[ms.size() / 2] / read;
    }
}

const char* const kKeys[] = {"groceries", "."};  // a category name; every amount

void searchFor(tk::Window main, const char* key) {
    tk::testing::menuCommand(main, kCmdSearch);
    tk::setText(searchWindow, kSearchTextBox, key);
}

// From the click on Search to the filled list painted; Back (not timed) between runs.
void BM_SearchToFilledList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const char* key = kKeys[state.range(1)];
    state.SetLabel(std::string("key \"") + key + "\"");
    const double read = readMs(count);
    int rows = 0;
    std::vector<double> ms;
    inProgram(count, [&](tk::Window w) {
        for (auto _ : state) {
            searchFor(w, key);
            const tk::Window s = searchWindow;
            ms.push_back(msToListPaint([&] { tk::testing::click(s, kSearchButton); }));
            state.SetIterationTime(ms.back() / 1000);
            rows = tk::listRowCount(w, kMainList);
            tk::testing::click(w, kExitButton);  // Back
            tk::testing::pump();
        }
    });
    if (rows == 0) state.SkipWithError("nothing was listed");
    state.counters["rows"] = rows;
    report(state, ms, read);
}

// Boxes: one category (Groceries), or the Expenses kind (most of the ledger); "All time".
const int kBoxes[] = {207, 203};

// From the click on Show to the filled list painted; Back (not timed) between runs, as a user needs it.
void BM_FilterShowToFilledList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int box = kBoxes[state.range(1)];
    state.SetLabel(box == 207 ? "one category" : "Expenses");
    const double read = readMs(count);
    int rows = 0;
    std::vector<double> ms;
    inProgram(count, [&](tk::Window w) {
        tk::testing::onWindowOpen(kFiltersTitle, [&](tk::Window f) {
            tk::testing::click(f, box);
            for (auto _ : state) {
                ms.push_back(msToListPaint([&] { tk::testing::click(f, kShowButton); }));
                state.SetIterationTime(ms.back() / 1000);
                rows = tk::listRowCount(w, kMainList);
                tk::testing::click(w, kExitButton);  // Back
                tk::testing::pump();
            }
            tk::requestClose(f);
        });
        tk::testing::menuCommand(w, kCmdFilters);
    });
    if (rows == 0) state.SkipWithError("nothing was listed");
    state.counters["rows"] = rows;
    report(state, ms, read);
}

// From the click on Back to the full list painted again, after a search (0) or a filter's Show (1).
void BM_BackToFullList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    state.SetLabel(state.range(1) == 0 ? "after a search" : "after a filter");
    std::vector<double> ms;
    int rows = 0;
    inProgram(count, [&](tk::Window w) {
        const auto back = [&] {
            ms.push_back(msToListPaint([&] { tk::testing::click(w, kExitButton); }));
            state.SetIterationTime(ms.back() / 1000);
            rows = tk::listRowCount(w, kMainList);
        };
        if (state.range(1) == 0) {
            for (auto _ : state) {
                searchFor(w, kKeys[0]);
                tk::testing::click(searchWindow, kSearchButton);
                tk::testing::pump();
                back();
            }
            return;
        }
        tk::testing::onWindowOpen(kFiltersTitle, [&](tk::Window f) {
            tk::testing::click(f, kBoxes[0]);
            for (auto _ : state) {
                tk::testing::click(f, kShowButton);
                tk::testing::pump();
                back();
            }
            tk::requestClose(f);
        });
        tk::testing::menuCommand(w, kCmdFilters);
    });
    if (rows != count) state.SkipWithError("the full list did not come back");
    report(state, ms, 0);
}

// The parts on their own: the scan of the search texts, and the flags Show rebuilds each time.
void BM_SearchScanOnly(benchmark::State& state) {
    const LedgerState& s = benchsupport::householdLedger(static_cast<int>(state.range(0)));
    std::size_t found = 0, made = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        found = findMatchingTransactions(s, kKeys[state.range(1)]).size();
        made = allocations - before;
    }
    state.counters["rows"] = static_cast<double>(found);
    state.counters["allocations"] = static_cast<double>(made);
}

void BM_FlagsBuildOnly(benchmark::State& state) {
    const LedgerState& s = benchsupport::householdLedger(static_cast<int>(state.range(0)));
    TransactionFlags flags;
    for (auto _ : state) {
        flags.build(s, s.expenseCount, s.incomeCount);
        benchmark::DoNotOptimize(flags);
    }
}
BENCHMARK(BM_SearchScanOnly)->Args({100000, 0})->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlagsBuildOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void sizes(benchmark::internal::Benchmark* b) {
    for (int count : {100000, 1000000})
        for (int variant : {0, 1}) b->Args({count, variant});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
}
BENCHMARK(BM_SearchToFilledList)->Apply(sizes);
BENCHMARK(BM_FilterShowToFilledList)->Apply(sizes);
BENCHMARK(BM_BackToFullList)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    benchsupport::startWindows(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
