// Add, Edit and Delete on generated ledgers of 100,000 and 1,000,000 transactions (the generator's
// household mix), offscreen, as the user sees them: from the click on the main window's button to the
// main list repainted after the change. For Add and Edit that is the dialog's opening (click to the dialog
// shown and painted: open_*) plus Continue (click to the repainted list: continue_*); the typing between
// is the user's and not counted. Delete's box is answered by script (its own showing is not in the time).
// Edit and Delete take rows spread over the whole list. Each run's times are kept: read median_ms,
// max_ms (the worst run) and first_ms (the first change after the fill, when arrays may grow); the Time
// column is the mean and hides the first run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/program_ledger.h"
#include "bench/support/window_bench.h"
#include "entry/entry_dialog.h"
#include "ledger/ledger.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The generated ledger in the main list, its first paint done, room left for added rows.
void listLedger(int count) {
    benchsupport::makeLedger(benchsupport::householdLedger(count), {.roomForNewRows = true});
    tk::testing::pump();
}

// Times of the runs of one benchmark, reported as counters.
struct Runs {
    std::vector<double> total, open, cont;
    void report(benchmark::State& state) const {
        const auto put = [&](const char* name, std::vector<double> v) {
            if (v.empty()) return;
            const double first = v.front();
            std::sort(v.begin(), v.end());
            state.counters[std::string(name) + "median_ms"] = v[v.size() / 2];
            state.counters[std::string(name) + "max_ms"] = v.back();
            if (std::string(name).empty()) state.counters["first_ms"] = first;
        };
        put("", total);
        put("open_", open);
        put("continue_", cont);
    }
};

// The main list's next paint showing rows: armed before the action, waited for after it.
struct NextListPaint {
    bool painted = false;
    Clock::time_point at;
    NextListPaint() {
        tk::whenListPaintedWithRows(mainWindow, kMainList, [this] {
            at = Clock::now();
            painted = true;
        });
    }
    ~NextListPaint() { tk::whenListPaintedWithRows(mainWindow, kMainList, nullptr); }
    bool wait() {
        for (int spins = 0; !painted && spins < 100000; ++spins) tk::pumpStep();
        return painted;
    }
};

// Clicks button (Add or Edit) and, in the dialog, does fill then clicks Continue. Returns false when the
// dialog did not open or the list did not repaint.
bool throughDialog(int button, const std::function<void(tk::Window)>& fill, Runs& runs) {
    Clock::time_point clicked, continued;
    double open = -1;
    std::unique_ptr<NextListPaint> paint;
    tk::testing::onWindowOpen(kEntryTitle, [&](tk::Window w) {
        tk::testing::pump();  // what it posted itself and its first paint
        open = msSince(clicked);
        fill(w);
        paint = std::make_unique<NextListPaint>();
        continued = Clock::now();
        tk::testing::click(w, kContinueButton);
        if (tk::isWindow(w)) tk::endDialog(w);
    });
    clicked = Clock::now();
    tk::testing::click(mainWindow, button);
    if (open < 0 || !paint || !paint->wait()) return false;
    const double cont = std::chrono::duration<double, std::milli>(paint->at - continued).count();
    runs.open.push_back(open);
    runs.cont.push_back(cont);
    runs.total.push_back(open + cont);
    return true;
}

// Rows spread over the whole list, the k-th of n runs.
int spreadRow(int k, int n) {
    const int rows = tk::listRowCount(mainWindow, kMainList);
    return std::clamp(1 + static_cast<int>((static_cast<long long>(rows - 1) * k) / std::max(n - 1, 1)), 1, rows);
}

constexpr int kRuns = 21;

// Each run: pick(k) readies the list, fill(w, k) the dialog that `button` opens; timed by throughDialog.
template <typename Pick, typename Fill>
void runThroughDialog(benchmark::State& state, int button, Pick&& pick, Fill&& fill) {
    listLedger(static_cast<int>(state.range(0)));
    Runs runs;
    int k = 0;
    for (auto _ : state) {
        pick(k);
        if (!throughDialog(
                button, [&](tk::Window w) { fill(w, k); }, runs)) {
            state.SkipWithError("the entry dialog did not open, or the list did not repaint");
            break;
        }
        state.SetIterationTime(runs.total.back() / 1000);
        ++k;
    }
    runs.report(state);
}

void BM_Add(benchmark::State& state) {
    runThroughDialog(
        state, kAddButton, [](int) {},
        [](tk::Window w, int k) {
            // A known name (no question about a new one), today's date as the dialog offers it.
            tk::setText(w, kNameBox, ledger.transactionNames(1 + (k * 7919) % ledger.transactionNames.size()));
            tk::setText(w, kAmountBox, "12.34");
        });
}

void BM_Edit(benchmark::State& state) {
    runThroughDialog(
        state, kEditButton,
        [](int k) {
            // The user picks the row and sees it picked before the click.
            tk::listSelectRow(mainWindow, kMainList, spreadRow(k, kRuns));
            tk::testing::pump();
        },
        [](tk::Window w, int k) { tk::setText(w, kAmountBox, std::to_string(10 + k) + ".25"); });
}

void BM_Delete(benchmark::State& state) {
    listLedger(static_cast<int>(state.range(0)));
    Runs runs;
    int k = 0;
    for (auto _ : state) {
        tk::listSelectRow(mainWindow, kMainList, spreadRow(k, kRuns));
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::pump();
        NextListPaint paint;
        const Clock::time_point start = Clock::now();
        tk::testing::click(mainWindow, kDeleteButton);
        if (!paint.wait()) {
            state.SkipWithError("the list did not repaint");
            break;
        }
        runs.total.push_back(std::chrono::duration<double, std::milli>(paint.at - start).count());
        state.SetIterationTime(runs.total.back() / 1000);
        ++k;
    }
    runs.report(state);
}

}  // namespace

BENCHMARK(BM_Add)->Arg(100000)->Arg(1000000)->ArgName("tx")->UseManualTime()->Iterations(kRuns)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Edit)->Arg(100000)->Arg(1000000)->ArgName("tx")->UseManualTime()->Iterations(kRuns)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Arg(100000)->Arg(1000000)->ArgName("tx")->UseManualTime()->Iterations(kRuns)->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchsupport::startWindows(argc, argv, {.programFont = true});
    // The program's own commands; everything else of the window is left out.
    benchsupport::showMainWindow(
        [](tk::Window w, const tk::Message& m) { return m.message == tk::WM_COMMAND ? mainCallback(w, m) : 0; });
    return benchsupport::runBenchmarks(argc, argv);
}
