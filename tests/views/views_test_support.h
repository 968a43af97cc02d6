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

#include "tests/support/ledger_builders.h"
#include "tests/support/main_list.h"

namespace viewtest {

// Expense ids 1..4 and income ids 1..2, so one id names a different category in each catalog.
inline void loadLedger(const std::vector<Tx>& txs) {
    ledger = ledgerOf({"Food", "Rent", "Savings", "savings"}, {"Salary", "Gifts"}, txs);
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
        if (!ran) {
            // The unused hook is expected here and must not fire in a later test; any other problem still fails.
            for (const std::string& p : tk::testing::takeProblems())
                if (p != "no window \"" + title + "\" opened for its hook") ADD_FAILURE() << "toolkit seam: " << p;
        }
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

// A view opens with its client area at this offset from the main window's client area (give or take
// its own frame, which the window system adds).
inline void expectPlacedOverMainWindow(tk::Window w, int dx, int dy) {
    int mx, my, vx, vy, fw, fh;
    tk::clientOrigin(mainWindow, mx, my);
    tk::clientOrigin(w, vx, vy);
    tk::frameExtents(w, fw, fh);
    EXPECT_GE(vx - mx, dx);
    EXPECT_LE(vx - mx, dx + fw);
    EXPECT_GE(vy - my, dy);
    EXPECT_LE(vy - my, dy + fh);
}

// Every row of a list as its raw cells.
inline std::vector<std::vector<std::string>> rowsOf(tk::Window w, int id) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= tk::listRowCount(w, id); ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= tk::listColumnCount(w, id); ++c) row.push_back(tk::listCellText(w, id, r, c));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace viewtest
