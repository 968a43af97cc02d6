// Start-up to a filled main list with balances, offscreen, on generated budget files of 100,000 and
// 1,000,000 transactions. Peak memory is reported as the counter peak_rss_mb (run one size at a time,
// e.g. --benchmark_filter=/1000000, to see that size's peak).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ledger/ledger.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

std::string benchFolder() { return "/tmp/pursely-bench-ui"; }
std::string budgetFile(int count) { return benchFolder() + "/startup-" + std::to_string(count) + ".bgt"; }

// A household-like ledger: a few dozen names, mostly expenses, some incomes and fund moves.
void generate(int count, const std::string& path) {
    static const char* names[] = {"Groceries", "Rent", "Electric bill", "Water bill", "Gas station",
                                  "Pharmacy", "Restaurant", "Coffee", "Bookstore", "Hardware store",
                                  "Paycheck", "Interest", "Gift", "Car insurance", "Phone bill",
                                  "Internet", "Doctor", "Cinema", "Bakery", "Clothing"};
    LedgerState s;
    s.expenseCount = 10;
    s.expenseCategories.recreate(10);
    for (int i = 1; i <= 10; ++i) {
        s.expenseCategories(i).name.set("Expense category " + std::to_string(i));
        s.expenseCategories(i).id = i;
    }
    s.incomeCount = 2;
    s.incomeCategories.recreate(2);
    for (int i = 1; i <= 2; ++i) {
        s.incomeCategories(i).name.set("Income category " + std::to_string(i));
        s.incomeCategories(i).id = i;
    }
    rebuildIndexMaps(s);
    s.transactions.recreate(count);
    s.transactionCount = count;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (int i = 1; i <= count; ++i) {
        TransactionRecord& t = s.transactions(i);
        const int day = static_cast<int>(next() % (40 * 365));
        t.date = (1990 + day / 365) * 10000 + (1 + (day % 365) / 31 % 12) * 100 + 1 + day % 28;
        const unsigned pick = next();
        t.name.set(names[pick % 20]);
        t.kind = pick % 20 == 10 ? Income : (pick % 37 == 0 ? ToFund : (pick % 41 == 0 ? FromFund : Expense));
        t.amount = static_cast<float>(next() % 100000) / 100.0f;
        t.payment = static_cast<std::uint8_t>(1 + next() % 6);
        t.splitCount = 1;
        t.splitCat(1) = static_cast<std::uint8_t>(1 + next() % (t.kind == Income ? 2 : 10));
        t.splitAmt(1) = t.amount;
    }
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
    }
    if (rows != count) state.SkipWithError("the list was not filled");
    state.counters["rows"] = rows;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_StartupToFilledList)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
