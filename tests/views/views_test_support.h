// Fixture of the view tests: a small ledger in the program's state, the main window shown modeless over
// it with the program's own command handling, and a way to act inside a view's modal loop.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace viewtest {

struct Tx {
    int date;
    std::string name;
    float amount;
    int kind;
    std::vector<std::pair<int, float>> splits = {};  // category id, amount
};

inline TransactionRecord record(const Tx& t) {
    TransactionRecord r;
    r.date = t.date;
    r.name.set(t.name);
    r.amount = t.amount;
    r.kind = static_cast<std::uint8_t>(t.kind);
    r.payment = 1;
    r.splitCount = static_cast<std::uint8_t>(t.splits.size());
    for (int j = 1; j <= r.splitCount; ++j) {
        r.splitCat(j) = static_cast<std::uint8_t>(t.splits[static_cast<std::size_t>(j - 1)].first);
        r.splitAmt(j) = t.splits[static_cast<std::size_t>(j - 1)].second;
    }
    return r;
}

inline void setCatalog(Array1<CategoryRecord>& catalog, std::int32_t& count, const std::vector<std::string>& names) {
    count = static_cast<int>(names.size());
    catalog.recreate(count);
    for (int i = 1; i <= count; ++i) {
        catalog(i).name.set(names[static_cast<std::size_t>(i - 1)]);
        catalog(i).id = i;
    }
}

// Expense ids 1..4 and income ids 1..2, so one id names a different category in each catalog.
inline void loadLedger(const std::vector<Tx>& txs) {
    ledger = LedgerState{};
    fillPaymentNames(ledger);
    setCatalog(ledger.expenseCategories, ledger.expenseCount, {"Food", "Rent", "Savings", "savings"});
    setCatalog(ledger.incomeCategories, ledger.incomeCount, {"Salary", "Gifts"});
    rebuildIndexMaps(ledger);
    ledger.transactions.recreate(static_cast<int>(txs.size()));
    ledger.transactionCount = static_cast<int>(txs.size());
    for (int i = 1; i <= ledger.transactionCount; ++i)
        ledger.transactions(i) = record(txs[static_cast<std::size_t>(i - 1)]);
    deriveNamesAndFund(ledger);
    fillMainList();
}

class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tk::testing::reset();
        tk::testing::enableScripting();
        buildMainWindow();
        buildMenus();
        // Commands and list notifications go to the program's dispatch; start-up is left out.
        tk::showModeless(mainWindow, [](tk::Window w, const tk::Message& m) {
            return m.message == tk::WM_COMMAND || m.message == tk::WM_NOTIFY ? mainCallback(w, m) : 0;
        });
        loadLedger({});
    }
    void TearDown() override {
        EXPECT_THAT(tk::testing::problems(), ::testing::IsEmpty());
        if (tk::isWindow(mainWindow)) tk::endDialog(mainWindow);
    }

    // Gives the command (a button click or a menu item) and runs act inside the window titled title when
    // it opens; a window still open afterwards is closed by its close box. False when no window opened.
    bool inWindow(const std::string& title, const std::function<void()>& give,
                  const std::function<void(tk::Window)>& act) {
        bool ran = false;
        tk::testing::onWindowOpen(title, [&](tk::Window w) {
            ran = true;
            tk::testing::pump();
            act(w);
            if (tk::isWindow(w)) tk::testing::closeBox(w);
        });
        give();
        if (!ran) tk::testing::reset();  // the hook must not fire in a later test
        return ran;
    }
};

// A command as the user gives it: a click on the button of that id, or the menu item.
inline void give(int command) {
    if (command >= kAddButton && command <= kExitButton)
        tk::testing::click(mainWindow, command);
    else
        tk::testing::menuCommand(mainWindow, command);
}

inline int mainRowOf(const std::string& name) {
    for (int r = 1; r <= tk::listRowCount(mainWindow, kMainList); ++r)
        if (trimBlanks(tk::listCellRaw(mainWindow, kMainList, r, 2)) == name) return r;
    return 0;
}

// Every row of a list as its raw cells.
inline std::vector<std::vector<std::string>> rowsOf(tk::Window w, int id) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= tk::listRowCount(w, id); ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= tk::listColumnCount(w, id); ++c) row.push_back(tk::listCellRaw(w, id, r, c));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace viewtest
