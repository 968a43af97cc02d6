// The Balance column kept up to date row by row, against the whole-list rule applied after every change:
// a model of the list's rows is appended to and sorted by date, then counted from its anchor, rows older
// than the anchor keeping whatever they showed.
#include <algorithm>
#include <random>

#include "report/report.h"
#include "report/report_text.h"
#include "ui_test_support.h"

namespace {

struct ModelRow {
    int date;
    std::string name;
    double value;
    std::string balance;
};

void modelBalance(std::vector<ModelRow>& rows) {
    if (rows.empty()) return;
    std::size_t anchor = rows.size() - 1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string lower = lowerAnsi(trimBlanks(rows[r].name));
        if (lower == "new balance" || lower == "beginning balance") {
            anchor = r;
            break;
        }
    }
    double balance = 0;
    for (std::size_t r = anchor + 1; r-- > 0;) {
        balance += rows[r].value;
        rows[r].balance = moneyText(balance);
    }
}

double signedValue(const TransactionRecord& t) {
    const double a = numberFromText(moneyText(t.amount));
    return t.kind == Expense || t.kind == ToFund ? -a : a;
}

// Short lists with anchors now and then, and lists of a few hundred rows whose anchor is far down, so a
// recount goes on from a count kept well below the rows it changes.
struct RowByRowCase {
    int rows, steps, anchorOneIn;
    unsigned seed;
};

class RowByRowTest : public UiTest, public ::testing::WithParamInterface<RowByRowCase> {};

TEST_P(RowByRowTest, BalanceKeptRowByRowMatchesTheWholeListRule) {
    const RowByRowCase c = GetParam();
    run("", [&](tk::Window) {
        std::mt19937 random(c.seed);
        const std::vector<std::string> names = {"Rent", "Food", "Pay", "Gift"};
        const std::vector<std::string> anchors = {"new balance", "Beginning Balance "};
        auto makeTx = [&] {
            TransactionRecord t;
            t.date = 20240100 + 1 + static_cast<int>(random() % 20);  // equal dates are common
            // Anchor names now and then, so the anchor moves up, down and away.
            t.name.set(random() % c.anchorOneIn == 0 ? anchors[random() % 2] : names[random() % names.size()]);
            t.amount = static_cast<float>(random() % 100000) / 100.0f;
            t.kind = static_cast<std::uint8_t>(1 + random() % 4);
            return t;
        };
        ledger.transactions.recreate(0);
        ledger.transactionCount = 0;
        for (int i = 0; i < c.rows; ++i) appendTransaction(ledger, makeTx());
        fillMainList();
        std::vector<ModelRow> model;
        for (int r = 1; r <= rowCount(); ++r) {
            const TransactionRecord& t = ledger.transactions(ledger.rowToRecord(r));
            model.push_back({t.date, t.name.trimmed(), signedValue(t), ""});
        }
        modelBalance(model);
        for (int step = 0; step < c.steps; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int action = static_cast<int>(random() % 3);
            int row = rowCount() > 0 ? 1 + static_cast<int>(random() % rowCount()) : 0;
            // Now and then the anchor itself, or the last row, goes.
            if (row > 0 && random() % 6 == 0) {
                row = rowCount();
                for (int r = 1; r <= rowCount(); ++r)
                    if (const std::string n = lowerAnsi(trimBlanks(rawCell(r, 2)));
                        n == "new balance" || n == "beginning balance") {
                        row = r;
                        break;
                    }
            }
            if (action != 0 && row > 0) {
                // Delete, or the first half of an edit: the row goes.
                removeTransactionAtRow(ledger, row);
                removeMainRow(row);
                model.erase(model.begin() + (row - 1));
            }
            if (action != 1 || row == 0) {
                const TransactionRecord t = makeTx();
                appendTransaction(ledger, t);
                addNewMainRow(dateText(t.date), t.name.trimmed(), t.amount, "", t.kind);
                model.push_back({t.date, t.name.trimmed(), signedValue(t), ""});
                std::stable_sort(model.begin(), model.end(),
                                 [](const ModelRow& a, const ModelRow& b) { return a.date > b.date; });
            } else {
                updateRunningBalance();
            }
            modelBalance(model);
            ASSERT_EQ(rowCount(), static_cast<int>(model.size()));
            for (int r = 1; r <= rowCount(); ++r) {
                ASSERT_EQ(trimBlanks(rawCell(r, 2)), model[static_cast<std::size_t>(r - 1)].name) << "row " << r;
                ASSERT_EQ(rawCell(r, 6), model[static_cast<std::size_t>(r - 1)].balance) << "row " << r;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Lists, RowByRowTest,
                         ::testing::Values(RowByRowCase{40, 600, 12, 2024}, RowByRowCase{300, 150, 400, 77}));

// The register of pursely-cli report counts as the window does: over random ledgers, every row's
// Balance cell and the register's balance for that row (the newest above all) read the same.
TEST_F(UiTest, TheRegisterReportShowsTheBalancesOfTheWindow) {
    run("", [&](tk::Window) {
        std::mt19937 random(7);
        for (int round = 0; round < 25; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::vector<Tx> txs;
            const int n = 1 + static_cast<int>(random() % 60);
            for (int i = 0; i < n; ++i)
                txs.push_back({20240101 + static_cast<int>(random() % 6) * 100 + static_cast<int>(random() % 5),
                               random() % 10 == 0 ? "  New Balance" : "Item " + std::to_string(i),
                               static_cast<float>(random() % 1000000) / 100.0f + (random() % 3 == 0 ? 0.005f : 0.0f),
                               1 + static_cast<int>(random() % 4)});
            const LedgerState s = ledgerOf(txs);
            ledger.transactions = s.transactions;
            ledger.transactionCount = s.transactionCount;
            fillMainList();
            const RegisterReport reg = registerReport(ledger);
            ASSERT_EQ(static_cast<int>(reg.order.size()), rowCount());
            for (int r = 1; r <= rowCount(); ++r) {
                const auto i = static_cast<std::size_t>(r - 1);
                ASSERT_EQ(reg.order[i], ledger.rowToRecord(r)) << "row " << r;
                const std::string expected = i < reg.balance.balances.size() ? moneyText(reg.balance.balances[i]) : "";
                ASSERT_EQ(trimBlanks(rawCell(r, 6)), expected) << "row " << r;
            }
            // The register's own line for the newest row ends with the balance the window shows.
            const std::string first = registerLine(ledger, reg, registerLayout(ledger, reg), 0);
            const std::string shown = trimBlanks(rawCell(1, 6));
            EXPECT_EQ(first.substr(first.size() - std::min(first.size(), shown.size())), shown);
        }
    });
}

}  // namespace
