// Fixture of the search and filter tests: the program started on an empty ledger, then a ledger of the
// test's own put in its place and listed; the Search and Filters windows opened from the menu.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/ui_test_support.h"
#include "views/filters.h"
#include "views/search.h"

namespace resultstest {

struct Category {
    std::string name;
    int essential = 0, fixed = 0, automatic = 0;
};

inline void setCatalog(Array1<CategoryRecord>& catalog, std::int32_t& count, const std::vector<Category>& cats) {
    count = static_cast<int>(cats.size());
    catalog.recreate(count);
    for (int i = 1; i <= count; ++i) {
        const Category& c = cats[static_cast<std::size_t>(i - 1)];
        catalog(i).name.set(c.name);
        catalog(i).id = i;
        catalog(i).essential = static_cast<std::uint8_t>(c.essential);
        catalog(i).fixed = static_cast<std::uint8_t>(c.fixed);
        catalog(i).automatic = static_cast<std::uint8_t>(c.automatic);
    }
}

// Replaces the program's ledger and fills the main list with it.
inline void loadLedger(const std::vector<Category>& expenses, const std::vector<Category>& incomes,
                       const std::vector<Tx>& entries) {
    setCatalog(ledger.expenseCategories, ledger.expenseCount, expenses);
    setCatalog(ledger.incomeCategories, ledger.incomeCount, incomes);
    rebuildIndexMaps(ledger);
    ledger.transactions.recreate(static_cast<int>(entries.size()));
    ledger.transactionCount = static_cast<int>(entries.size());
    for (int i = 1; i <= ledger.transactionCount; ++i)
        ledger.transactions(i) = record(entries[static_cast<std::size_t>(i - 1)]);
    deriveNamesAndFund(ledger);
    fillMainList();
}

// The Search command, the text typed, then "Search" pressed.
inline void search(tk::Window main, const std::string& text) {
    tk::testing::menuCommand(main, kCmdSearch);
    const tk::Window s = searchWindow;
    tk::testing::typeText(s, kSearchTextBox, text);
    tk::testing::click(s, kSearchButton);
}

// Runs act inside the next Filters window; a window still open afterwards is cancelled, so the command
// returns.
inline void inFilters(tk::Window main, const std::function<void(tk::Window)>& act) {
    bool ran = false;
    tk::testing::onWindowOpen(kFiltersTitle, [&](tk::Window f) {
        ran = true;
        act(f);
        if (tk::isWindow(f)) tk::testing::click(f, tk::IDCANCEL);
    });
    tk::testing::menuCommand(main, kCmdFilters);
    EXPECT_TRUE(ran);
}

}  // namespace resultstest
