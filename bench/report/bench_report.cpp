// The reports over 1,000,000 transactions against reading them: each report (read, figures, text) is
// to stay within twice the read, which is what pursely-cli check does. Smaller sizes show the growth.
#include <benchmark/benchmark.h>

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

void BM_Read(benchmark::State& state) {
    const std::string& bytes = bytesOf(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(read(bytes).transactionCount);
}

void BM_BudgetReport(benchmark::State& state) {
    const std::string& bytes = bytesOf(static_cast<int>(state.range(0)));
    const int year = lastYear(read(bytes));
    for (auto _ : state) {
        const LedgerState st = read(bytes);
        const BudgetReport r = budgetReport(st, {year * 12, 12});
        benchmark::DoNotOptimize(budgetLines(r).size());
    }
}

void BM_SummaryReport(benchmark::State& state) {
    const std::string& bytes = bytesOf(static_cast<int>(state.range(0)));
    const int year = lastYear(read(bytes));
    for (auto _ : state) {
        const LedgerState st = read(bytes);
        benchmark::DoNotOptimize(summaryLines(summaryReport(st, year)).size());
    }
}

void BM_RegisterReport(benchmark::State& state) {
    const std::string& bytes = bytesOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const LedgerState st = read(bytes);
        const RegisterReport r = registerReport(st);
        std::size_t size = 0;
        writeRegister(st, r, false, [&](std::string_view piece) {
            size += piece.size();
            return true;
        });
        benchmark::DoNotOptimize(size);
    }
}

// The register's steps alone, on a ledger already read.
void BM_RegisterOrderAndBalance(benchmark::State& state) {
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
BENCHMARK(BM_RegisterOrderAndBalance)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RegisterText)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
