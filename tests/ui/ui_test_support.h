// Shared fixture of the main-window tests: a scratch folder that acts as the program folder (with a
// category template), small budget files, and a way to run the program with a command line and act
// inside its main loop.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

#include "tests/support/files.h"
#include "tests/support/ledger_builders.h"
#include "tests/support/main_list.h"

// What the command tests read and answer: the boxes and file dialogs the program showed.
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using tk::testing::fileDialogs;
using tk::testing::messageBoxes;
using tk::testing::queueFileDialogAnswer;
using tk::testing::queueMessageBoxAnswer;

// One expense and one income category; a transaction without splits gets one of category 1 with its
// whole amount.
inline LedgerState ledgerOf(std::vector<Tx> txs) {
    for (Tx& t : txs)
        if (t.splits.empty()) t.splits = {{1, t.amount}};
    return ledgerOf({"Food"}, {"Salary"}, txs);
}

class UiTest : public ::testing::Test {
  protected:
    ScratchFolder scratch{"pursely-ui"};
    const std::string dir = scratch.path();  // the program folder of the run

    void SetUp() override {
        startAfresh();
        setWriteFaultForTesting(-1);
        scratch.write("Pursely.ini", "2,1\r\n\"Groceries\"\r\n\"Rent\"\r\n\"Wages\"\r\n");
    }

    void TearDown() override { setWriteFaultForTesting(-1); }

    // Before each run of a test that starts the program more than once: no boxes or answers left from
    // the last run, and no ledger.
    static void startAfresh() {
        tk::testing::reset();
        tk::testing::enableScripting();
        ledger = LedgerState{};
    }

    std::string programPath() const { return scratch.path("pursely"); }
    std::string path(const std::string& name) const { return scratch.path(name); }

    std::string writeBudget(const std::string& name, const std::vector<Tx>& txs) {
        LedgerState s = ledgerOf(txs);
        const std::string p = path(name);
        const WriteResult r = writeBudgetFile(s, p);
        EXPECT_TRUE(r.ok) << r.reason;
        return p;
    }

    // Starts the program with the command-line tail; act runs inside the main window's loop, after
    // start-up. A window still open afterwards is ended without the close check.
    void run(const std::string& tail, const std::function<void(tk::Window)>& act) {
        bool ran = false;
        tk::testing::onWindowOpen(kMainTitle, [&](tk::Window w) {
            ran = true;
            act(w);
            if (tk::isWindow(w)) tk::endDialog(w);
        });
        runProgram(tail, programPath());
        EXPECT_TRUE(ran);
    }

    static std::string quoted(const std::string& p) { return "\"" + p + "\""; }
};

// A command as the user gives it: a click on the button of that id, or the menu item.
inline void give(tk::Window w, int command) {
    if (command >= kAddButton && command <= kExitButton)
        tk::testing::click(w, command);
    else
        tk::testing::menuCommand(w, command);
}

inline std::vector<std::string> balances() {
    std::vector<std::string> v;
    for (int r = 1; r <= rowCount(); ++r) v.push_back(rawCell(r, 6));
    return v;
}
inline std::vector<std::string> names() {
    std::vector<std::string> v;
    for (int r = 1; r <= rowCount(); ++r) v.push_back(rawCell(r, 2));
    return v;
}
