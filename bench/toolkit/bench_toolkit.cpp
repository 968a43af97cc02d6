// Fill, date sort and balance column of a main-list-like view (six short cells, two of them padded),
// offscreen, with stored cells and with rows on demand. Peak memory of the process is reported as peak_MB (VmHWM).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/window_bench.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

// One transaction in compact form: date is year * 10000 + month * 100 + day, name indexes the list
// from makeNames, and payment and kind index the two tables below. The amount is in cents and not
// negative; kind decides its sign in the balance.
struct Row {
    int date;
    int name;
    int cents;
    int payment;
    int kind;
};

const char* kPayments[] = {"", "Cash", "Check", "Credit card", "Debit card", "Transfer"};
const char* kKinds[] = {"Expense", "Income", "To fund", "From fund"};

// The number at the end makes every name distinct although the words repeat every 15: entry 17 is
// "Lunch 17". The count of 2000 has to match the range makeRows draws names from.
std::vector<std::string> makeNames() {
    std::vector<std::string> names;
    const char* first[] = {"Grocery", "Rent",      "Lunch",      "Fuel",  "Pharmacy", "Salary",  "Bakery", "Books",
                           "Cinema",  "Insurance", "Water bill", "Phone", "Garden",   "Repairs", "Gift"};
    for (int i = 0; i < 2000; ++i) names.push_back(std::string(first[i % 15]) + " " + std::to_string(i));
    return names;
}

// The fixed seed gives the same rows on every run, so timings compare like with like. Years run
// from 2015 to 2024 and days from 1 to 28; the date table in FillSortBalance is sized and indexed
// by exactly these ranges, so change them together.
std::vector<Row> makeRows(int n) {
    std::mt19937 rng(12345);
    std::vector<Row> rows(static_cast<size_t>(n));
    for (Row& r : rows) {
        int y = 2015 + static_cast<int>(rng() % 10), m = 1 + static_cast<int>(rng() % 12),
            d = 1 + static_cast<int>(rng() % 28);
        r.date = y * 10000 + m * 100 + d;
        r.name = static_cast<int>(rng() % 2000);
        r.cents = static_cast<int>(rng() % 200000);
        r.payment = static_cast<int>(rng() % 6);
        r.kind = static_cast<int>(rng() % 4);
    }
    return rows;
}

// Month first: 20190307 becomes "03-07-2019".
std::string dateText(int date) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d-%02d-%04d", date / 100 % 100, date % 100, date / 10000);
    return b;
}

// A cheap money text, so that the figures are the list's and not the formatting's.
void money(long long cents, std::string& out) {
    // Digits are written backwards from the end of the buffer: two decimals, the point, then the
    // whole part. The longest 64-bit value needs 21 characters, so 32 are enough.
    char b[32];
    char* p = b + sizeof b;
    long long v = std::llabs(cents);
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
    *--p = '.';
    // Testing after the step gives at least one whole digit: 5 cents become "0.05", and -123456
    // becomes "-1234.56".
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (cents < 0) *--p = '-';
    out.assign(p, b + sizeof b);
}

// The kernel's high-water mark for resident memory, in kB, or 0 if the line is not found. It
// belongs to the process and does not fall when memory is freed, so a benchmark also reports the
// peak of those run before it.
long peakKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// A window of the main window's size holding a list where the main list stands (id 101).
tk::Window mainSizedListWindow() {
    tk::Window w = tk::createDialog(0, "Bench", 0, 0, 800, 578);
    tk::addControl(w, tk::Control::ListView, 101, "", 20, 20, 640, 503, tk::LVS_SINGLESEL | tk::LVS_NOSORTHEADER,
                   tk::LVS_EX_GRIDLINES | tk::LVS_EX_FULLROWSELECT);
    return w;
}

// Times three steps on stored cells: filling all rows, sorting them by date, and writing the
// balance column from the bottom row up. Each step is summed over the iterations and reported as
// an average.
void FillSortBalance(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static const std::vector<std::string> names = makeNames();
    const std::vector<Row> rows = makeRows(n);
    tk::Window w = mainSizedListWindow();
    tk::listAddColumn(w, 101, "Date", 80, tk::Align::Left);
    tk::listAddColumn(w, 101, "Transaction", 240, tk::Align::Center);
    tk::listAddColumn(w, 101, "Amount", 80, tk::Align::Center);
    tk::listAddColumn(w, 101, "Paid by", 75, tk::Align::Center);
    tk::listAddColumn(w, 101, "Type", 70, tk::Align::Center);
    tk::listAddColumn(w, 101, "Balance", 90, tk::Align::Center);
    tk::showModeless(w, [](tk::Window, const tk::Message&) { return 0; });
    // Showing the window happens before the loop, so it stays out of the three timings.
    tk::pumpStep();
    // All 3360 possible date texts are made beforehand, so the fill copies a text instead of
    // formatting one.
    std::vector<std::string> dates(10 * 12 * 28);
    for (int y = 0; y < 10; ++y)
        for (int m = 0; m < 12; ++m)
            for (int d = 0; d < 28; ++d)
                dates[static_cast<size_t>((y * 12 + m) * 28 + d)] =
                    dateText((2015 + y) * 10000 + (m + 1) * 100 + d + 1);
    auto dateOf = [&](int date) -> const std::string& {
        // The inverse of the loops above: 20170305 gives (2 * 12 + 2) * 28 + 4 = 732.
        return dates[static_cast<size_t>(((date / 10000 - 2015) * 12 + date / 100 % 100 - 1) * 28 + date % 100 - 1)];
    };
    double fillMs = 0, sortMs = 0, balanceMs = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::string text;
    for (auto _ : state) {
        auto t0 = Clock::now();
        tk::listSetRows(w, 101, n, [&](int r, std::vector<tk::Cell>& cells, long long& data) {
            const Row& row = rows[static_cast<size_t>(r - 1)];
            cells[0].text = dateOf(row.date);
            cells[1].text = names[static_cast<size_t>(row.name)];
            cells[1].pad = 220;
            money(row.cents, cells[2].text);
            cells[2].pad = -70;
            cells[3].text = kPayments[row.payment];
            cells[4].text = kKinds[row.kind];
            // The row carries its record number, counted from 1; after the sort this is the one
            // link back to rows.
            data = r;
        });
        auto t1 = Clock::now();
        tk::listSortByDate(w, 101, 1, true);
        auto t2 = Clock::now();
        long long balance = 0;
        // The balance accumulates from the last row upwards, so row 1 ends with the total over all
        // rows.
        for (int r = n; r >= 1; --r) {
            const Row& row = rows[static_cast<size_t>(tk::listRowData(w, 101, r) - 1)];
            // Expense and "To fund" subtract, the other two kinds add: an expense of 250 followed
            // by an income of 1000 gives -250, then 750.
            balance += row.kind == 0 || row.kind == 2 ? -row.cents : row.cents;
            money(balance, text);
            // Columns count from 1 here, while the fill's cells count from 0; column 6 is the one
            // the fill left without text.
            tk::listSetCell(w, 101, r, 6, text, -70);
        }
        tk::pumpStep();  // the view shows the first page
        // Read after the pump, so balance_ms includes the work of that step as well as the cell
        // writes.
        auto t3 = Clock::now();
        benchmark::DoNotOptimize(tk::listCellShown(w, 101, 1, 6));
        fillMs += ms(t0, t1);
        sortMs += ms(t1, t2);
        balanceMs += ms(t2, t3);
    }
    const double k = static_cast<double>(state.iterations());
    state.counters["fill_ms"] = fillMs / k;
    state.counters["sort_ms"] = sortMs / k;
    state.counters["balance_ms"] = balanceMs / k;
    state.counters["peak_MB"] = static_cast<double>(peakKb()) / 1024.0;
    tk::endDialog(w);
    tk::pumpStep();
}
// The same rows on demand: the list holds one number per row (the balance) and asks for the texts of the
// rows it draws. The order is given (the caller sorts its records as integers), so the fill is the reset.
void OnDemandFillBalance(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static const std::vector<std::string> names = makeNames();
    const std::vector<Row> rows = makeRows(n);
    tk::Window w = mainSizedListWindow();
    for (const char* caption : {"Date", "Transaction", "Amount", "Paid by", "Type", "Balance"})
        tk::listAddColumn(w, 101, caption, 80, tk::Align::Center);
    tk::showModeless(w, [](tk::Window, const tk::Message&) { return 0; });
    tk::pumpStep();
    std::string text;
    for (auto _ : state) {
        // Built anew in each iteration, because the vector is moved into the list below.
        std::vector<double> balances(static_cast<size_t>(n));
        long long balance = 0;
        for (int r = n; r >= 1; --r) {
            // Nothing is sorted here, so list row r is simply record r - 1.
            const Row& row = rows[static_cast<size_t>(r - 1)];
            balance += row.kind == 0 || row.kind == 2 ? -row.cents : row.cents;
            // A double holds whole cents exactly up to 2^53; a million rows below 2000.00 each
            // stay far under that.
            balances[static_cast<size_t>(r - 1)] = static_cast<double>(balance);
        }
        // The callback refers to rows and names instead of holding copies, so both must outlive
        // the list's use of it; the dialog is ended while they still exist.
        tk::listSetOnDemandRows(
            w, 101, n,
            [&](const tk::RowRef& ref, int column, tk::Cell& cell) {
                const Row& row = rows[static_cast<size_t>(ref.row - 1)];
                switch (column) {
                case 1: cell.text = dateText(row.date); break;
                case 2:
                    cell.text = names[static_cast<size_t>(row.name)];
                    cell.pad = 220;
                    break;
                case 3:
                    money(row.cents, cell.text);
                    cell.pad = -70;
                    break;
                case 4: cell.text = kPayments[row.payment]; break;
                case 5: cell.text = kKinds[row.kind]; break;
                // Column 6, the balance, comes from the number stored with the row, not from the
                // record.
                default:
                    money(static_cast<long long>(ref.number), cell.text);
                    cell.pad = -75;
                    break;
                }
            },
            std::move(balances));
        tk::pumpStep();  // the view shows the first page
        benchmark::DoNotOptimize(tk::listCellShown(w, 101, 1, 6));
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb()) / 1024.0;
    tk::endDialog(w);
    tk::pumpStep();
}
// End on a million on-demand rows: from the key to the repainted list at its last row.
void EndKeyOnDemand(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    tk::Window w = mainSizedListWindow();
    for (const char* caption : {"Date", "Transaction", "Amount"})
        tk::listAddColumn(w, 101, caption, 120, tk::Align::Left);
    tk::showModeless(w, [](tk::Window, const tk::Message&) { return 0; });
    tk::listSetOnDemandRows(w, 101, n, [](const tk::RowRef& ref, int column, tk::Cell& cell) {
        cell.text = std::to_string(ref.row * 10 + column);
    });
    tk::testing::pump();
    for (auto _ : state) {
        // Back to the top before the clock starts, so each End press crosses the whole list.
        tk::testing::pressKey(w, 101, tk::VK_HOME);
        bool painted = false;
        std::chrono::steady_clock::time_point done;
        tk::whenListPaintedWithRows(w, 101, [&] {
            // The finish is taken inside the paint callback, so whatever else the pump step does
            // afterwards is not counted.
            done = std::chrono::steady_clock::now();
            painted = true;
        });
        const auto start = std::chrono::steady_clock::now();
        tk::testing::pressKey(w, 101, tk::VK_END);
        for (int spins = 0; !painted && spins < 100000; ++spins) tk::pumpStep();
        state.SetIterationTime(std::chrono::duration<double>(done - start).count());
        // Checked after the time is set, so the query is not measured; a wrong selection turns the
        // result into an error.
        if (tk::listSelectedRow(w, 101) != n) state.SkipWithError("End did not reach the last row");
    }
    tk::endDialog(w);
    tk::pumpStep();
}
// Manual time makes the benchmark use the interval given to SetIterationTime, leaving out the Home
// press and the selection check.
BENCHMARK(EndKeyOnDemand)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Three fixed iterations bound the run; the library would otherwise choose the count itself.
BENCHMARK(OnDemandFillBalance)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(FillSortBalance)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The toolkit has to be running before any benchmark creates its window. Scripting stays off, and
// the program's font is set so that rows are drawn with it.
int main(int argc, char** argv) {
    benchsupport::startWindows(argc, argv, {.scripted = false, .programFont = true});
    return benchsupport::runBenchmarks(argc, argv);
}
