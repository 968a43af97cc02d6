// The reports over 1,000,000 transactions against reading them: each report (read, figures, text) is
// to stay within twice the read, which is what pursely-cli check does; x_read is that ratio, against
// the best of a few reads timed in the same run. Smaller sizes show the growth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "ledger/ledger.h"
#include "report/report.h"
#include "report/report_text.h"
#include "tools/budget_generator.h"

namespace {

const std::string& bytesOf(int transactions) {
    static std::map<int, std::string> files;
    auto it = files.find(transactions);
    if (it != files.end()) return it->second;
    GeneratorOptions o;
    o.transactions = transactions;
    o.seed = 42;
    return files[transactions] = budgetFileBytes(generateLedger(o));
}

LedgerState read(const std::string& bytes) {
    LedgerState st;
    fillPaymentNames(st);
    readBudgetBuffer(st, bytes);
    return st;
}

// The span the generated ledger's last full year covers.
int lastYear(const LedgerState& st) {
    std::int32_t newest = 0;
    for (int i = 1; i <= st.transactionCount; ++i) newest = std::max(newest, st.transactions(i).date);
    return newest / 10000;
}

using Clock = std::chrono::steady_clock;

// One read of this many transactions, the best of five.
double readSeconds(int transactions) {
    static std::map<int, double> best;
    auto it = best.find(transactions);
    if (it != best.end()) return it->second;
    double seconds = 1e9;
    for (int k = 0; k < 5; ++k) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(read(bytesOf(transactions)).transactionCount);
        seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best[transactions] = seconds;
}

// The report's loop, timed, and its time per run against the read's.
template <class Run>
void againstRead(benchmark::State& state, Run&& run) {
    const double read = readSeconds(static_cast<int>(state.range(0)));
    const Clock::time_point start = Clock::now();
    for (auto _ : state) run();
    const double each = std::chrono::duration<double>(Clock::now() - start).count() /
                        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["x_read"] = each / read;
}

void BM_Read(benchmark::State& state) {
    const std::string& bytes = bytesOf(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(read(bytes).transactionCount);
}

void BM_BudgetReport(benchmark::State& state) {
    const std::string& bytes = bytesOf(static_cast<int>(state.range(0)));
    const int year = lastYear(read(bytes));
    againstRead(state, [&] {
        const LedgerState st = read(bytes);
        const BudgetReport r = budgetReport(st, {year * 12, 12});
        benchmark::DoNotOptimize(budgetLines(r).size());
    });
}

void BM_SummaryReport(benchmark::State& state) {
    const std::string& bytes = bytesOf(static_cast<int>(state.range(0)));
    const int year = lastYear(read(bytes));
    againstRead(state, [&] {
        const LedgerState st = read(bytes);
        benchmark::DoNotOptimize(summaryLines(summaryReport(st, year)).size());
    });
}

void BM_RegisterReport(benchmark::State& state) {
    const std::string& bytes = bytesOf(static_cast<int>(state.range(0)));
    againstRead(state, [&] {
        const LedgerState st = read(bytes);
        const RegisterReport r = registerReport(st);
        std::size_t size = 0;
        writeRegister(st, r, false, [&](std::string_view piece) {
            size += piece.size();
            return true;
        });
        benchmark::DoNotOptimize(size);
    });
}

// The register's steps alone, on a ledger already read: its figures (the order, the running balance
// and the columns' widths, found together) and its text.
void BM_RegisterFigures(benchmark::State& state) {
    const LedgerState st = read(bytesOf(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(registerReport(st).balance.anchor);
}

void BM_RegisterText(benchmark::State& state) {
    const LedgerState st = read(bytesOf(static_cast<int>(state.range(0))));
    const RegisterReport r = registerReport(st);
    for (auto _ : state) {
        std::size_t size = 0;
        writeRegister(st, r, false, [&](std::string_view piece) {
            size += piece.size();
            return true;
        });
        benchmark::DoNotOptimize(size);
    }
}

}  // namespace

BENCHMARK(BM_Read)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BudgetReport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SummaryReport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RegisterReport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RegisterFigures)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RegisterText)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
