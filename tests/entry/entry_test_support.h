// Fixture of the entry dialog tests: a small ledger, the main window shown modeless over it, and a way
// to act inside the dialog's (or the calendar's) own loop.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entry/calendar.h"
#include "entry/entry_dialog.h"
#include "ledger/ledger.h"
#include "ui/main_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

#include "tests/support/ledger_builders.h"
#include "tests/support/main_list.h"

namespace entrytest {

// Loads the given transactions into the program's ledger, derives names and fund, shows the list.
inline void loadLedger(const std::vector<Tx>& txs) {
    ledger = ledgerOf({"Food", "Rent", "Fuel", "Fun"}, {"Salary", "Gifts"}, txs);
    deriveNamesAndFund(ledger);
    fillMainList();
}

class EntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tk::testing::reset();
        tk::testing::enableScripting();
        setTodayForTesting(20240315);
        buildMainWindow();
        tk::showModeless(mainWindow, mainWindowCallback());
        loadLedger({});
    }
    void TearDown() override {
        if (tk::isWindow(mainWindow)) tk::endDialog(mainWindow);
        setTodayForTesting(0);
    }

    // The main window's own callback is not needed here: the ledger is set by the test, not by start-up.
    virtual tk::Callback mainWindowCallback() {
        return [](tk::Window, const tk::Message&) { return 0; };
    }

    // Runs act inside the next entry dialog that opens.
    void whenDialogOpens(const std::function<void(tk::Window)>& act, bool& ran) {
        tk::testing::onWindowOpen(kEntryTitle, [&ran, act](tk::Window w) {
            ran = true;
            tk::testing::pump();
            act(w);
            if (tk::isWindow(w)) tk::testing::click(w, tk::IDCANCEL);
        });
    }

    // Opens the dialog for row (0 adds) and runs act inside it; a dialog still open afterwards is
    // cancelled.
    void inDialog(int row, const std::function<void(tk::Window)>& act) {
        bool ran = false;
        tk::testing::onWindowOpen(kEntryTitle, [&](tk::Window w) {
            ran = true;
            tk::testing::pump();
            act(w);
            if (tk::isWindow(w)) tk::testing::click(w, tk::IDCANCEL);
        });
        openTransactionDialog(row);
        EXPECT_TRUE(ran);
    }

    // Picks a date with the calendar over the main window, acting inside it.
    std::string inCalendar(const std::function<void(tk::Window)>& act) {
        bool ran = false;
        tk::testing::onWindowOpen(kCalendarTitle, [&](tk::Window w) {
            ran = true;
            tk::testing::pump();
            act(w);
            if (tk::isWindow(w)) tk::testing::pressKey(w, 0, tk::VK_ESCAPE);
        });
        std::string picked = pickDate(mainWindow);
        EXPECT_TRUE(ran);
        return picked;
    }
};

inline void replaceText(tk::Window w, int id, const std::string& text) {
    tk::setText(w, id, "");
    tk::testing::typeText(w, id, text);
}

inline std::string splitCell(tk::Window w, int row, int column) {
    return tk::listCellShown(w, kSplitList, row, column);
}

// Every row shows the transaction rowToRecord names, and the rows are newest first.
inline void expectListMatchesLedger() {
    ASSERT_EQ(rowCount(), ledger.transactionCount);
    int previous = 99999999;
    for (int r = 1; r <= rowCount(); ++r) {
        const TransactionRecord& t = ledger.transactions(ledger.rowToRecord(r));
        EXPECT_EQ(mainCell(r, 1), dateText(t.date)) << "row " << r;
        EXPECT_EQ(trimBlanks(mainCell(r, 2)), t.name.trimmed()) << "row " << r;
        EXPECT_EQ(trimBlanks(mainCell(r, 3)), moneyText(t.amount)) << "row " << r;
        EXPECT_LE(t.date, previous) << "row " << r;
        previous = t.date;
    }
}

// The main window as a search leaves it: rows for the given records only, mapped over the first entries of
// rowToRecord, the results title and the Back caption.
inline void showSearchResult(const std::vector<int>& records) {
    tk::listSetRows(
        mainWindow, kMainList, static_cast<int>(records.size()), [&](int r, std::vector<tk::Cell>& cells, long long&) {
            const TransactionRecord& t = ledger.transactions(records[static_cast<std::size_t>(r - 1)]);
            cells = {{dateText(t.date)}, {t.name.trimmed()}, {moneyText(t.amount)}, {""}, {kindText(t.kind)}, {""}};
        });
    for (std::size_t i = 0; i < records.size(); ++i) ledger.rowToRecord(static_cast<int>(i + 1)) = records[i];
    tk::setTitle(mainWindow, "Matching Transactions Found");
    tk::setText(mainWindow, kExitButton, "Back");
}

}  // namespace entrytest
