// What a screen reader hears in each window: every control's name and role through Qt's accessibility,
// and list cells without their padding.
#include "entry/entry_dialog.h"
#include "views/filters.h"
#include "views/search.h"
#include "views/settings_window.h"

#include "views_test_support.h"

using namespace viewtest;

namespace {

// One expected control: its id, then the name and the role that accessibility reports for it.
struct Heard {
    int id;
    std::string name, role;
};

// Looks up each control once and compares name and role separately. EXPECT lets the loop go on
// after a mismatch, so one run reports every wrong control; window serves only to tell in the
// message which table failed.
void expectHeard(tk::Window w, const std::string& window, const std::vector<Heard>& table) {
    for (const Heard& h : table) {
        const tk::testing::AccessibleLook look = tk::testing::accessibleLook(w, h.id);
        EXPECT_EQ(look.name, h.name) << window << ", control " << h.id;
        EXPECT_EQ(look.role, h.role) << window << ", control " << h.id;
    }
}

class AccessibilityTest : public ViewTest {};

TEST_F(AccessibilityTest, EveryWindowNamesItsControlsAndGivesTheirRoles) {
    // The status bar is added first because its text is set two lines below, and that text is what
    // the table then expects as the bar's accessible name.
    addStatusBar();
    loadLedger({{20240301, "Groceries", 12.5f, ::Expense, 1, {{1, 12.5f}}}});
    tk::statusSetText(mainWindow, kStatusBar, 1, "/home/pat/budget.bgt");
    expectHeard(mainWindow, "main window",
                {{kMainList, "Transactions", "table"},
                 {kStatusBar, "/home/pat/budget.bgt", "status bar"},
                 {kAddButton, "Add transX", "push button"},
                 {kExitButton, "Exit program", "push button"}});
    // Cells are heard without the blanks that place them in their columns.
    EXPECT_EQ(tk::testing::accessibleCellName(mainWindow, kMainList, 1, 2), "Groceries");
    // The amount 12.5 is heard with two decimals, as it is shown, and without the padding in front
    // of it.
    EXPECT_EQ(tk::testing::accessibleCellName(mainWindow, kMainList, 1, 3), "12.50");

    EXPECT_TRUE(inWindow(
        kEntryTitle, [] { give(kAddButton); },
        [](tk::Window w) {
            // A box is named by what it is for, such as Date or Paid by, not by what it holds, so
            // these names hold whatever the user has entered.
            expectHeard(w, "entry dialog",
                        {{kOptExpense, "Expense", "radio button"},
                         {kOptIncome, "Income", "radio button"},
                         {kOptToFund, "To fund", "radio button"},
                         {kOptFromFund, "From fund", "radio button"},
                         {kDateBox, "Date", "text"},
                         {kCalendarButton, "Calendar", "push button"},
                         {kNameBox, "TransX ID", "text"},
                         {kSuggestionBox, "Suggested name", "text"},
                         {kAmountBox, "TransX Amt", "text"},
                         {kPaidBy, "Paid by", "combo box"},
                         {kCategoryList, "Add category", "combo box"},
                         {kSplitList, "Splits", "table"},
                         {kRemoveButton, "Remove", "push button"},
                         {kContinueButton, "Continue", "push button"}});
            // Choosing the second category puts a split into the list, which gives the cell check
            // below a first row to read.
            tk::testing::chooseComboItem(w, kCategoryList, 2);
            EXPECT_EQ(tk::testing::accessibleCellName(w, kSplitList, 1, 1), "Rent");
        }));

    EXPECT_TRUE(inWindow(
        kSearchTitle, [] { give(kCmdSearch); },
        [](tk::Window w) {
            expectHeard(w, "Search", {{kSearchTextBox, "Find", "text"}, {kSearchButton, "Search", "push button"}});
        }));

    EXPECT_TRUE(inWindow(
        kFiltersTitle, [] { give(kCmdFilters); },
        [](tk::Window w) {
            // Covers one control of each sort: two date options, a flag box, the first category
            // box, whose name comes from the catalog, and the status bar, which is heard as its
            // hint.
            expectHeard(w, "Filters",
                        {{kThisMonthOption, "This month", "radio button"},
                         {kAllTimeOption, "All time", "radio button"},
                         {kFirstFlagBox, "Essential", "check box"},
                         {filterBoxId(kFirstCategoryBit), "Food", "check box"},
                         {kFiltersStatusBar, "Select option for dates, then check boxes for transactions to show",
                          "status bar"}});
        }));

    EXPECT_TRUE(inWindow(
        kSettingsTitle, [] { give(kCmdSettings); },
        [](tk::Window w) {
            // The radio button and the combo box share the name Expenses, so the role is what
            // tells them apart. The table of cells carries the flag names in its own name.
            expectHeard(w, "Settings",
                        {{kSettingsExpenses, "Expenses", "radio button"},
                         {kSettingsNameBox, "Expenses", "combo box"},
                         {kSettingsCells, "Flags: Essential, Fixed, Automatic", "table"},
                         {kSettingsAdd, "Add", "push button"}});
            // Switching to the incomes happens in the open window, so a name read once when the
            // window was built would fail the next check.
            tk::testing::click(w, kSettingsIncomes);
            // The label's new text renames the box it stands before.
            expectHeard(w, "Settings", {{kSettingsNameBox, "Incomes", "combo box"}});
        }));
}

}  // namespace
