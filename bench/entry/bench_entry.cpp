// Add, Edit and Delete on a large ledger, from the click to the main list repainted after the dialog closed
// ("repaint:1"), and Continue's handler alone ("repaint:0"), offscreen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "entry/entry_dialog.h"
#include "ledger/ledger.h"
#include "ui/commands.h"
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

using Clock = std::chrono::steady_clock;

// From the click to the main list's first paint after the dialog closed: what the user waits for.
// With handlerOnly, Continue's own work alone (the ledger, the list rows, the balances).
double timedContinue(int row, bool handlerOnly) {
    Clock::time_point start, done;
    bool painted = false;
    tk::testing::onWindowOpen(kEntryTitle, [&](tk::Window w) {
        tk::testing::pump();
        tk::setText(w, kDateBox, "6/15/18");
        tk::setText(w, kNameBox, "Shop 42");
        tk::setText(w, kAmountBox, "12.34");
        tk::whenListPaintedWithRows(mainWindow, kMainList, [&] {
            done = Clock::now();
            painted = true;
        });
        start = Clock::now();
        if (handlerOnly) {
            tk::sendCommand(w, kContinueButton);
            done = Clock::now();
            painted = true;
        } else {
            tk::testing::click(w, kContinueButton);
        }
        if (tk::isWindow(w)) tk::endDialog(w);
    });
    openTransactionDialog(row);
    for (int spins = 0; !painted && spins < 100000; ++spins) tk::pumpStep();
    tk::whenListPaintedWithRows(mainWindow, kMainList, nullptr);
    return std::chrono::duration<double>(done - start).count();
}

// range(0): transactions; range(1): 1 from the click to the repainted list, 0 only Continue's handler.
void BM_ContinueAdd(benchmark::State& state) {
    makeLedger(static_cast<int>(state.range(0)));
    for (auto _ : state) state.SetIterationTime(timedContinue(0, state.range(1) == 0));
    state.counters["transactions"] = ledger.transactionCount;
}

void BM_ContinueEdit(benchmark::State& state) {
    makeLedger(static_cast<int>(state.range(0)));
    int row = 1;
    for (auto _ : state) {
        state.SetIterationTime(timedContinue(row, state.range(1) == 0));
        row = row % ledger.transactionCount + 997;
        if (row > ledger.transactionCount) row = 1;
    }
}

// Delete transX on a selected row, answered Yes: from the command to the repainted list.
void BM_Delete(benchmark::State& state) {
    makeLedger(static_cast<int>(state.range(0)));
    int row = 1;
    for (auto _ : state) {
        tk::listSelectRow(mainWindow, kMainList, row);
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        bool painted = false;
        Clock::time_point done;
        tk::whenListPaintedWithRows(mainWindow, kMainList, [&] {
            done = Clock::now();
            painted = true;
        });
        const Clock::time_point start = Clock::now();
        tk::sendCommand(mainWindow, kDeleteButton);
        for (int spins = 0; !painted && spins < 100000; ++spins) tk::pumpStep();
        state.SetIterationTime(std::chrono::duration<double>(done - start).count());
        row = (row + 7919) % ledger.transactionCount + 1;
    }
}

}  // namespace

BENCHMARK(BM_ContinueAdd)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->ArgNames({"tx", "repaint"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContinueEdit)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->ArgNames({"tx", "repaint"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)
    ->ArgsProduct({{100000, 1000000}})
    ->ArgNames({"tx"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::initialize(argc, argv);
    tk::testing::enableScripting();
    tk::setDefaultFont("Arial", 10);
    buildMainWindow();
    // The program's own commands (Delete); everything else of the window is left out.
    tk::showModeless(mainWindow, [](tk::Window w, const tk::Message& m) {
        return m.message == tk::WM_COMMAND ? mainCallback(w, m) : 0;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
