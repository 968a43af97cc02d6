// Search and filter Show on generated ledgers of 100,000 and 1,000,000 transactions, from the click on the
// button to the filled main list (the click and the pass of the message loop that follows it). The
// program runs offscreen with its real main window; the ledger is generated in memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>

#include "ledger/ledger.h"
#include "tools/budget_generator.h"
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

const LedgerState& generated(int count) {
    static std::map<int, LedgerState> ledgers;
    auto it = ledgers.find(count);
    if (it == ledgers.end()) {
        GeneratorOptions options;
        options.transactions = count;
        it = ledgers.emplace(count, generateLedger(options)).first;
    }
    return it->second;
}

// Runs act inside the program's main loop, the main list filled with a generated ledger.
void inProgram(int count, const std::function<void(tk::Window)>& act) {
    tk::testing::onWindowOpen(kMainTitle, [&](tk::Window w) {
        ledger = generated(count);
        fillPaymentNames(ledger);
        deriveNamesAndFund(ledger);
        fillMainList();
        act(w);
        tk::endDialog(w);
    });
    runProgram("", "/tmp/pursely-bench-results/pursely");
    tk::pumpStep();
}

double secondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* const kKeys[] = {"groceries", "."};  // a category name; every amount

void BM_SearchToFilledList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const char* key = kKeys[state.range(1)];
    state.SetLabel(std::string("key \"") + key + "\"");
    int rows = 0;
    inProgram(count, [&](tk::Window w) {
        for (auto _ : state) {
            tk::testing::menuCommand(w, kCmdSearch);
            const tk::Window s = searchWindow;
            tk::setText(s, kSearchTextBox, key);
            state.SetIterationTime(secondsOf([&] { tk::testing::click(s, kSearchButton); }));
        }
        rows = tk::listRowCount(w, kMainList);
    });
    if (rows == 0) state.SkipWithError("nothing was listed");
    state.counters["rows"] = rows;
}

// Boxes: one category (Groceries), or the Expenses kind (most of the ledger); "All time".
const int kBoxes[] = {207, 203};

void BM_FilterShowToFilledList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int box = kBoxes[state.range(1)];
    state.SetLabel(box == 207 ? "one category" : "Expenses");
    int rows = 0;
    inProgram(count, [&](tk::Window w) {
        tk::testing::onWindowOpen(kFiltersTitle, [&](tk::Window f) {
            tk::testing::click(f, box);
            for (auto _ : state) {
                // Back between runs would refill the whole list; Show does the same work either way.
                state.SetIterationTime(secondsOf([&] { tk::testing::click(f, kShowButton); }));
            }
            rows = tk::listRowCount(w, kMainList);
            tk::requestClose(f);
        });
        tk::testing::menuCommand(w, kCmdFilters);
    });
    if (rows == 0) state.SkipWithError("nothing was listed");
    state.counters["rows"] = rows;
}

// The parts on their own: the scan of the search texts, and the flags Show rebuilds each time.
void BM_SearchScanOnly(benchmark::State& state) {
    const LedgerState& s = generated(static_cast<int>(state.range(0)));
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
    const LedgerState& s = generated(static_cast<int>(state.range(0)));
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
    b->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
}
BENCHMARK(BM_SearchToFilledList)->Apply(sizes);
BENCHMARK(BM_FilterShowToFilledList)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::initialize(argc, argv);
    tk::testing::enableScripting();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
