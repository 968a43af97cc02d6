// The funds view on ledgers where every tenth transaction moves money into or out of the fund: from the
// command to a filled list ordered by date with its totals, and a By Date click alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "ledger/ledger.h"
#include "ui/main_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"
#include "views/funds_view.h"

namespace {

void makeLedger(int count) {
    ledger = LedgerState{};
    fillPaymentNames(ledger);
    ledger.expenseCount = 5;
    ledger.expenseCategories.recreate(5);
    for (int i = 1; i <= 5; ++i) {
        ledger.expenseCategories(i).name.set("Category " + std::to_string(i));
        ledger.expenseCategories(i).id = i;
    }
    rebuildIndexMaps(ledger);
    std::mt19937 random(11);
    ledger.transactions.recreate(count);
    ledger.transactionCount = count;
    for (int i = 1; i <= count; ++i) {
        TransactionRecord& t = ledger.transactions(i);
        t.date = (2000 + static_cast<int>(random() % 25)) * 10000 + (1 + static_cast<int>(random() % 12)) * 100 + 1 +
                 static_cast<int>(random() % 28);
        t.name.set("Shop " + std::to_string(random() % 500));
        t.amount = static_cast<float>(random() % 100000) / 100.0f;
        t.kind = static_cast<std::uint8_t>(i % 10 == 0 ? ToFund + static_cast<int>(random() % 2)
                                                       : static_cast<int>(Expense));
        t.payment = 1;
        t.splitCount = 1;
        t.splitCat(1) = static_cast<std::uint8_t>(1 + random() % 5);
        t.splitAmt(1) = t.amount;
    }
}

void BM_FundsViewOpenByDate(benchmark::State& state) {
    makeLedger(static_cast<int>(state.range(0)));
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
    makeLedger(static_cast<int>(state.range(0)));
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::initialize(argc, argv);
    tk::testing::enableScripting();
    tk::setDefaultFont("Arial", 10);
    buildMainWindow();
    tk::showModeless(mainWindow, [](tk::Window, const tk::Message&) { return 0; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
