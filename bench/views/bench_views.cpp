// The funds view on ledgers where every tenth transaction moves money into or out of the fund: from the
// command to a filled list ordered by date with its totals, and a By Date click alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/support/program_ledger.h"
#include "bench/support/window_bench.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"
#include "views/funds_view.h"

namespace {

void BM_FundsViewOpenByDate(benchmark::State& state) {
    benchsupport::makeLedger(benchsupport::fundEveryTenthLedger(static_cast<int>(state.range(0))), {.listed = false});
    int rows = 0;
    bool ordered = false;
    for (auto _ : state) {
        double seconds = 0;
        const auto start = std::chrono::steady_clock::now();
        tk::testing::onWindowOpen(kFundsViewTitle, [&](tk::Window w) {
            tk::testing::pump();  // the fill and the By Date it posts
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            rows = tk::listRowCount(w, kFundsList);
            ordered = rows == 0 || !tk::listCellTextView(w, kFundsList, 1, 5).empty();
            tk::endDialog(w);
        });
        openFundsView();
        state.SetIterationTime(seconds);
    }
    if (rows != state.range(0) / 10) state.SkipWithError("the list does not hold the fund transactions");
    if (!ordered) state.SkipWithError("the totals were not there when timing stopped");
    state.counters["fund_rows"] = rows;
}

void BM_FundsViewByDateClick(benchmark::State& state) {
    benchsupport::makeLedger(benchsupport::fundEveryTenthLedger(static_cast<int>(state.range(0))), {.listed = false});
    tk::testing::onWindowOpen(kFundsViewTitle, [&](tk::Window w) {
        tk::testing::pump();
        for (auto _ : state) {
            tk::testing::click(w, kByCategoryButton);  // another order first, so the sort has work to do
            const auto start = std::chrono::steady_clock::now();
            tk::testing::click(w, kByDateButton);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        tk::endDialog(w);
    });
    openFundsView();
}

}  // namespace

BENCHMARK(BM_FundsViewOpenByDate)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgName("tx")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FundsViewByDateClick)->Arg(1000000)->ArgName("tx")->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchsupport::startWindows(argc, argv, {.programFont = true});
    benchsupport::showMainWindow();
    return benchsupport::runBenchmarks(argc, argv);
}
