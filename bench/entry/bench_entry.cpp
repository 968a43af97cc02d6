// Continue in the entry dialog on a large ledger: from the click to the re-sorted list with balances.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "entry/entry_dialog.h"
#include "ledger/ledger.h"
#include "ui/main_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

void makeLedger(int count) {
    ledger = LedgerState{};
    fillPaymentNames(ledger);
    ledger.expenseCount = 3;
    ledger.expenseCategories.recreate(3);
    for (int i = 1; i <= 3; ++i) {
        ledger.expenseCategories(i).name.set("Category " + std::to_string(i));
        ledger.expenseCategories(i).id = i;
    }
    ledger.incomeCount = 1;
    ledger.incomeCategories.recreate(1);
    ledger.incomeCategories(1).name.set("Salary");
    ledger.incomeCategories(1).id = 1;
    rebuildIndexMaps(ledger);
    std::mt19937 random(7);
    ledger.transactions.recreate(count);
    ledger.transactionCount = count;
    for (int i = 1; i <= count; ++i) {
        TransactionRecord& t = ledger.transactions(i);
        t.date = (2010 + static_cast<int>(random() % 15)) * 10000 + (1 + static_cast<int>(random() % 12)) * 100 + 1 +
                 static_cast<int>(random() % 28);
        t.name.set("Shop " + std::to_string(random() % 500));
        t.amount = static_cast<float>(random() % 100000) / 100.0f;
        t.kind = static_cast<std::uint8_t>(1 + random() % 2);
        t.payment = static_cast<std::uint8_t>(1 + random() % 6);
        t.splitCount = 1;
        t.splitCat(1) = 1;
        t.splitAmt(1) = t.amount;
    }
    deriveNamesAndFund(ledger);
    fillMainList();
}

struct Timing {
    double click = 0;    // the click, with the pass of the message loop that follows it
    double handler = 0;  // Continue's own work: ledger, list, sort, balances
};

// Opens the dialog on row (0 adds), fills it and times the Continue click alone.
Timing timedContinue(int row, bool wholeClick) {
    Timing t;
    tk::testing::onWindowOpen(kEntryTitle, [&](tk::Window w) {
        tk::testing::pump();
        tk::setText(w, kDateBox, "6/15/18");
        tk::setText(w, kNameBox, "Shop 42");
        tk::setText(w, kAmountBox, "12.34");
        const auto start = std::chrono::steady_clock::now();
        if (wholeClick) {
            tk::testing::click(w, kContinueButton);
            t.click = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } else {
            tk::sendCommand(w, kContinueButton);
            t.handler = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (tk::isWindow(w)) tk::endDialog(w);
    });
    openTransactionDialog(row);
    return t;
}

// range(0): transactions; range(1): 1 times the whole click, 0 only Continue's handler.
void BM_ContinueAdd(benchmark::State& state) {
    makeLedger(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const Timing t = timedContinue(0, state.range(1) != 0);
        state.SetIterationTime(state.range(1) ? t.click : t.handler);
    }
    state.counters["transactions"] = ledger.transactionCount;
}

void BM_ContinueEdit(benchmark::State& state) {
    makeLedger(static_cast<int>(state.range(0)));
    int row = 1;
    for (auto _ : state) {
        const Timing t = timedContinue(row, state.range(1) != 0);
        state.SetIterationTime(state.range(1) ? t.click : t.handler);
        row = row % ledger.transactionCount + 997;
        if (row > ledger.transactionCount) row = 1;
    }
}

}  // namespace

BENCHMARK(BM_ContinueAdd)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->ArgNames({"tx", "click"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContinueEdit)
    ->ArgsProduct({{10000, 100000}, {1, 0}})
    ->ArgNames({"tx", "click"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
