/*
 * Supplies the window benchmarks with ledgers of a chosen size and loads one into the program's
 * own ledger. Each maker holds a static map keyed by count, so generating costs time on the first
 * request alone, and the references handed out stay valid because map nodes do not move. A
 * benchmark picks a made ledger and passes it to makeLedger, which assigns it to the program's
 * ledger.
 */
#include "bench/support/program_ledger.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "ledger/ledger.h"
#include "tools/budget_generator.h"
#include "ui/main_window.h"

namespace benchsupport {

namespace {

LedgerState fundEveryTenth(int count) {
    LedgerState s;
    s.expenseCount = 5;
    s.expenseCategories.recreate(5);
    for (int i = 1; i <= 5; ++i) {
        s.expenseCategories(i).name.set("Category " + std::to_string(i));
        s.expenseCategories(i).id = i;
    }
    rebuildIndexMaps(s);
    std::mt19937 random(11);
    s.transactions.recreate(count);
    s.transactionCount = count;
    for (int i = 1; i <= count; ++i) {
        TransactionRecord& t = s.transactions(i);
        // The day stops at 28, so every month has it; 9 March 2007 is stored as 20070309.
        t.date = (2000 + static_cast<int>(random() % 25)) * 10000 + (1 + static_cast<int>(random() % 12)) * 100 + 1 +
                 static_cast<int>(random() % 28);
        t.name.set("Shop " + std::to_string(random() % 500));
        t.amount = static_cast<float>(random() % 100000) / 100.0f;
        // With 25 transactions, rows 10 and 20 become fund moves and the other 23 expenses.
        t.kind = static_cast<std::uint8_t>(i % 10 == 0 ? ToFund + static_cast<int>(random() % 2)
                                                       : static_cast<int>(Expense));
        t.payment = 1;
        t.splitCount = 1;
        t.splitCat(1) = static_cast<std::uint8_t>(1 + random() % 5);
        // The one split carries the whole amount, so splits and total agree.
        t.splitAmt(1) = t.amount;
    }
    return s;
}

template <typename Make>
const LedgerState& kept(std::map<int, LedgerState>& made, int count, Make make) {
    auto it = made.find(count);
    if (it == made.end()) it = made.emplace(count, make(count)).first;
    return it->second;
}

}  // namespace

const LedgerState& householdLedger(int count) {
    static std::map<int, LedgerState> made;
    return kept(made, count, [](int n) {
        GeneratorOptions options;
        options.transactions = n;
        return generateLedger(options);
    });
}

const LedgerState& fundEveryTenthLedger(int count) {
    static std::map<int, LedgerState> made;
    return kept(made, count, fundEveryTenth);
}

void makeLedger(const LedgerState& made, const Making& making) {
    ledger = made;
    if (making.roomForNewRows) {
        const auto count = static_cast<std::size_t>(made.transactionCount);
        // Reserved after the assignment, on the storage in use: 1000 transactions get room for
        // 1000 + 125 + 16 = 1141.
        ledger.transactions.raw().reserve(count + count / 8 + 16);
    }
    fillPaymentNames(ledger);
    if (!making.listed) return;
    deriveNamesAndFund(ledger);
    fillMainList();
}

void showMainWindow(tk::Callback callback) {
    buildMainWindow();
    tk::showModeless(mainWindow, std::move(callback));
}

}  // namespace benchsupport
