// The running balance over the ledger in display order: the anchor, the signs of the kinds, amounts as shown.
#include "ledger/running_balance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "base/pieces.h"
#include "tests/support/ledger_builders.h"

namespace {

struct Case {
    const char* what;
    std::vector<Tx> rowsNewestFirst;
    int anchor;
    std::vector<std::string> balances;  // rows 1..anchor
};

TEST(RunningBalance, CountsFromTheAnchorTowardsTheNewest) {
    const Case cases[] = {
        {"anchor named beginning balance",
         {{0, "Pay", 100, Income}, {0, "Food", 30, Expense}, {0, "Beginning Balance", 500, Income}},
         3,
         {"570.00", "470.00", "500.00"}},
        {"no anchor: the oldest row", {{0, "Pay", 100, Income}, {0, "Rent", 500, Expense}}, 2, {"-400.00", "-500.00"}},
        {"the newer of two anchors",
         {{0, "A", 10, Income}, {0, " NEW balance ", 100, Income}, {0, "beginning balance", 1000, Income}},
         2,
         {"110.00", "100.00"}},
        {"inner differences are no anchor", {{0, "X", 10, Income}, {0, "newbalance", 5, Income}}, 2, {"15.00", "5.00"}},
        {"to fund lowers, from fund raises",
         {{0, "Out", 20, FromFund}, {0, "In", 20, ToFund}, {0, "Start", 100, Income}},
         3,
         {"100.00", "80.00", "100.00"}},
        {"amounts count as displayed", {{0, "A", 1.005f, Income}, {0, "B", 1.005f, Expense}}, 2, {"0.00", "-1.00"}},
        {"no rows", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The array in another order than the display: the rows name their records.
        std::vector<Tx> txs(c.rowsNewestFirst.rbegin(), c.rowsNewestFirst.rend());
        const LedgerState s = ledgerOf({}, {}, txs);
        std::vector<std::int32_t> rows;
        for (int r = s.transactionCount; r >= 1; --r) rows.push_back(r);
        const RunningBalance b = runningBalance(s, rows);
        EXPECT_EQ(b.anchor, c.anchor);
        std::vector<std::string> shown;
        for (double v : b.balances) shown.push_back(moneyText(v));
        EXPECT_EQ(shown, c.balances);
    }
}

TEST(RunningBalance, RowsOutsideTheLedgerAddNothing) {
    const LedgerState s = ledgerOf({}, {}, {{20240101, "Pay", 10, Income}, {20240102, "new balance", 3, Expense}});
    const std::vector<std::int32_t> rows = {1, 0, 7, 2};
    const RunningBalance b = runningBalance(s, rows);
    EXPECT_EQ(b.anchor, 4);
    ASSERT_EQ(b.balances.size(), 4u);
    EXPECT_EQ(moneyText(b.balances[0]), "7.00");
    EXPECT_EQ(moneyText(b.balances[1]), "-3.00");
}

// Newest first, equal dates in array order, whether the array is kept in date order (most ledgers) or not;
// a malformed date orders by its text as the list does.
TEST(RunningBalance, NewestFirstOrderIsAStableSortByDate) {
    std::mt19937 random(11);
    for (const bool dateOrder : {true, false}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<Tx> txs;
            const int n = static_cast<int>(random() % 200);
            for (int i = 0; i < n; ++i) txs.push_back({20240101 + static_cast<int>(random() % 40), "T", 1, Expense});
            if (!dateOrder && n > 0) txs[random() % txs.size()].date = 2020102;  // a three-digit year
            if (dateOrder)
                std::stable_sort(txs.begin(), txs.end(), [](const Tx& a, const Tx& b) { return a.date < b.date; });
            const LedgerState s = ledgerOf({}, {}, txs);
            std::vector<std::int32_t> expected(static_cast<std::size_t>(n));
            std::iota(expected.begin(), expected.end(), 1);
            std::stable_sort(expected.begin(), expected.end(), [&](std::int32_t a, std::int32_t b) {
                return listDateKeyOf(s.transactions(a).date) > listDateKeyOf(s.transactions(b).date);
            });
            EXPECT_EQ(newestFirstOrder(s), expected) << (dateOrder ? "in date order" : "in any order");
        }
    }
    // 2020102 (a three-digit year typed) shows as 10-02-2020 and orders so.
    EXPECT_EQ(listDateKeyOf(2020102), 20201002u);
    EXPECT_EQ(listDateKeyOf(20240315), 20240315u);
}

// The register's one pass over a ledger in date order gives what the two steps give: the order, the
// anchor (the newest of several, whichever piece holds it), the balances to the bit; a step back in date
// (where two pieces meet, or inside one) falls back on the two steps. Every record is visited once.
TEST(RunningBalance, NewestFirstRowsAreTheTwoSteps) {
    std::mt19937 random(3);
    const std::size_t pieces = std::min<std::size_t>(static_cast<std::size_t>(usableCores()), 200000 >> 16);
    for (const char* what :
         {"in date order", "a step back where pieces meet", "a step back inside", "no anchor", "small"}) {
        SCOPED_TRACE(what);
        const std::string c = what;
        const std::size_t n = c == "small" ? 500 : 200000;
        std::vector<Tx> txs;
        for (std::size_t i = 0; i < n; ++i)  // days of seven, so that days run across where pieces meet
            txs.push_back({20000101 + static_cast<int>(i / 7), "T" + std::to_string(i),
                           static_cast<float>(random() % 100000) / 100.0f, 1 + static_cast<int>(random() % 4)});
        if (c != "no anchor") {
            txs[n * 3 / 5].name = "New balance";
            txs[n * 4 / 5].name = " beginning balance";
        }
        if (c == "a step back where pieces meet") txs[n / std::max<std::size_t>(pieces, 2)].date = 20000101;
        if (c == "a step back inside") txs[n / 3 + 5].date = 20000101;
        const LedgerState s = ledgerOf({}, {}, txs);
        std::vector<int> visits(n, 0);
        const NewestFirstRows rows = newestFirstRows(s, [&](int, std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) ++visits[i];
        });
        const std::vector<std::int32_t> order = newestFirstOrder(s);
        const RunningBalance balance = runningBalance(s, order);
        EXPECT_TRUE(std::equal(rows.order.begin(), rows.order.end(), order.begin(), order.end()));
        EXPECT_EQ(rows.balance.anchor, balance.anchor);
        EXPECT_TRUE(rows.balance.balances == balance.balances);
        EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), static_cast<std::ptrdiff_t>(n));
    }
}

}  // namespace
