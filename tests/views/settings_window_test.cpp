// The Settings window driven as a user would: the program started on a small budget file, Settings
// chosen from the menu, names typed into the box, cells clicked and keys pressed in the list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"
#include "ledger/catalog.h"
#include "views/settings_rules.h"
#include "views/settings_window.h"

#include "tests/support/files.h"
#include "tests/support/layout_check.h"

namespace {

using namespace tk;
namespace tt = tk::testing;
using ::testing::ElementsAre;

// Four expense and two income categories; an expense booked to Fuel (id 3) and an income to Gifts (2).
const char* kBudget =
    "\"1.11\"\r\n4,2\r\n"
    "\"Food\",1,300,1,0,0\r\n\"Rent\",2,900,1,1,1\r\n\"Fuel\",3,0,0,0,0\r\n\"Fun\",4,50,0,0,0\r\n"
    "\"Salary\",1,2000,0,0,0\r\n\"Gifts\",2,0,0,0,0\r\n"
    "2\r\n"
    "20240301,\"Petrol\",40,1,1,1\r\n3,40\r\n"
    "20240302,\"Present\",25,1,2,1\r\n2,25\r\n";

// Drives the Settings window through the whole program and then checks the global ledger, the
// window's cells or the saved file. Each test gets its own temporary directory with a template and
// a budget file, which a test may rewrite before the program starts. The window hooks must be set
// before the call that opens the window, because that call returns only when the window has
// closed. Answers to message boxes are likewise queued before the action that raises them. Checks
// placed after settings() therefore see the ledger as the closed program left it.
class SettingsTest : public ::testing::Test {
  protected:
    std::string dir;

    void SetUp() override {
        tt::reset();
        tt::enableScripting();
        // The ledger is a global, so without this a test would start with the categories and dirty
        // flag of the one before.
        ledger = LedgerState{};
        // A writable array, because mkdtemp puts the generated name over the X characters in
        // place.
        char pattern[] = "/tmp/pursely-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        // As many names as Reset's fixed limits: expense ids up to 21 and income ids up to 7 keep
        // their splits.
        writeTemplate(21, 7);
        writeFile(budget(), kBudget);
    }
    void TearDown() override {
        // Checked after every test, so trouble the scripted toolkit recorded fails the test even
        // when its own expectations hold.
        EXPECT_THAT(tt::problems(), ::testing::IsEmpty());
        std::error_code ec;
        // The overload with an error code reports a failed removal through ec instead of throwing
        // out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }

    std::string budget() const { return dir + "/home.bgt"; }

    // A template of E1..En and I1..Im.
    void writeTemplate(int expenses, int incomes) {
        // The counts come first, then one name to a line: writeTemplate(2, 1) gives "2,1", "E1",
        // "E2", "I1".
        std::string t = std::to_string(expenses) + "," + std::to_string(incomes) + "\r\n";
        for (int i = 1; i <= expenses; ++i) t += "E" + std::to_string(i) + "\r\n";
        for (int i = 1; i <= incomes; ++i) t += "I" + std::to_string(i) + "\r\n";
        writeFile(dir + "/Pursely.ini", t);
    }

    // Starts the program on the budget file; act runs inside the main window's loop.
    void runProgramOnBudget(const std::function<void(Window)>& act) {
        // Proves that the hook ran; if the window never opened, the expectations inside act would
        // be skipped without a failure.
        bool ran = false;
        tt::onWindowOpen(kMainTitle, [&](Window main) {
            ran = true;
            act(main);
            // Ends the main loop so that runProgram returns, unless act has closed the window
            // already.
            if (isWindow(main)) endDialog(main);
        });
        // The budget path is quoted as on a command line. The program path lies in the same
        // directory as Pursely.ini, the template that Reset reads.
        runProgram("\"" + budget() + "\"", dir + "/pursely");
        EXPECT_TRUE(ran);
    }

    // Chooses Settings in the main window and acts inside it; the close box ends it.
    static void inSettings(Window main, const std::function<void(Window)>& act) {
        // The function is static, so lambdas without captures can call it from inside a test body.
        bool opened = false;
        tt::onWindowOpen(kSettingsTitle, [&](Window s) {
            opened = true;
            // Lets messages still waiting from the opening be handled before act looks at the
            // controls.
            tt::pump();
            act(s);
            if (isWindow(s)) tt::closeBox(s);
        });
        // Returns once Settings has closed, so the caller can check the ledger on the next line
        // with the main window still open.
        tt::menuCommand(main, kCmdSettings);
        EXPECT_TRUE(opened);
    }

    // For tests that need nothing from the main window. Capturing by reference is enough, as act
    // runs before this returns.
    void settings(const std::function<void(Window)>& act) {
        runProgramOnBudget([&](Window main) { inSettings(main, act); });
    }
};

// Catalog 1 holds the expenses and 2 the incomes; positions count from 1. The blanks that fill the
// field are trimmed, so a test that cares about blanks must read raw() itself.
std::string name(int catalog, int position) {
    return trimBlanks(catalogOf(ledger, catalog)(position).name.raw());
}
// Read from the ledger in catalog order, not from the window, so it shows what was really stored.
std::vector<std::string> names(int catalog) {
    std::vector<std::string> v;
    for (int i = 1; i <= catalogCount(ledger, catalog); ++i) v.push_back(name(catalog, i));
    return v;
}
// Compared beside names() to show that a category keeps its id when its position changes.
std::vector<int> ids(int catalog) {
    std::vector<int> v;
    for (int i = 1; i <= catalogCount(ledger, catalog); ++i) v.push_back(catalogOf(ledger, catalog)(i).id);
    return v;
}
// A digit's character code is also its key code, but the code of '.' is 46, which in the Win32 key
// numbering is VK_DELETE; hence the separate mapping.
void typeKeys(Window s, const std::string& keys) {
    for (char k : keys) tt::pressKey(s, kSettingsCells, k == '.' ? VK_OEM_PERIOD : k);
}
// Pressing more often than there are characters does no harm, so 29, the width of a name field,
// empties the box whatever name it holds.
void backspaces(Window s, int n) {
    for (int i = 0; i < n; ++i) tt::pressKey(s, kSettingsNameBox, VK_BACK);
}

TEST_F(SettingsTest, OpensOnTheExpenseCatalogWithItsCaptionsAndCells) {
    settings([](Window s) {
        int w = 0, h = 0;
        clientSize(s, w, h);
        EXPECT_EQ(w, 480);
        EXPECT_EQ(h, 400);
        EXPECT_TRUE(isChecked(s, kSettingsExpenses));
        EXPECT_EQ(text(s, kSettingsCatalogLabel), "Expenses:");
        int lx = 0, ly = 0, lw = 0, lh = 0;
        controlRect(s, kSettingsCatalogLabel, lx, ly, lw, lh);
        EXPECT_EQ(lx, 150);
        // The width is measured with the control's own font rather than fixed in pixels.
        EXPECT_GE(lw, textWidth(s, kSettingsCatalogLabel, "Expenses:"));  // the caption is not cut short
        std::vector<std::string> captions;
        for (int c = 1; c <= 5; ++c) captions.push_back(listColumnCaption(s, kSettingsCells, c));
        EXPECT_THAT(captions, ElementsAre("Expense", "Goal", "Essen", "Fixed", "Auto "));
        EXPECT_EQ(comboCount(s, kSettingsNameBox), 4);
        // Names are shown with their fill: 4 letters and 25 blanks make the 29 bytes of the field.
        EXPECT_EQ(comboItem(s, kSettingsNameBox, 2), "Rent" + std::string(25, ' '));
        EXPECT_EQ(listCellText(s, kSettingsCells, 2, 1), "Rent" + std::string(25, ' '));
        // Half of sixteen less the number of digits goes on either side: 8 - 3 = 5 blanks, 13
        // characters in all.
        EXPECT_EQ(listCellText(s, kSettingsCells, 2, 2), std::string(5, ' ') + "900" + std::string(5, ' '));
        // Fuel's goal is 0, which shows as blanks and not as a digit.
        EXPECT_EQ(listCellText(s, kSettingsCells, 3, 2), std::string(16, ' '));
        // Columns 3 to 5 are the essential, fixed and automatic flags; Rent has all three set in
        // the budget file, Food only the first.
        EXPECT_EQ(listCellShownUtf16(s, kSettingsCells, 2, 5), checkMarkText);
        EXPECT_EQ(listCellShownUtf16(s, kSettingsCells, 1, 4), clearFlagText);

        // Switching the catalog changes the label, the first caption, the rows and the names in
        // the box together.
        tt::click(s, kSettingsIncomes);
        EXPECT_EQ(text(s, kSettingsCatalogLabel), "Incomes:");
        EXPECT_EQ(listColumnCaption(s, kSettingsCells, 1), "Income");
        EXPECT_EQ(listRowCount(s, kSettingsCells), 2);
        EXPECT_EQ(comboItem(s, kSettingsNameBox, 1), "Salary" + std::string(23, ' '));

        // Escape leaves the window open; "?" opens the help, which tells when there is no help file.
        tt::pressKey(s, kSettingsCells, VK_ESCAPE);
        ledger.helpPath = "/nonexistent/Pursely.ahp";
        // The answer must be waiting before the click, since the message box comes up during it.
        tt::queueMessageBoxAnswer(IDOK);
        tt::click(s, kSettingsHelp);
        ASSERT_FALSE(tt::messageBoxes().empty());
        EXPECT_EQ(tt::messageBoxes().back().text, "No help available");
        EXPECT_EQ(tt::messageBoxes().back().caption, "Help File");
        EXPECT_TRUE(isWindow(s));
    });
    // Looking, switching catalogs and asking for help do not count as changes.
    EXPECT_EQ(ledger.dirty, 0);
}

TEST_F(SettingsTest, AddBeforeTheThirdKeepsIdsSoTransactionsKeepTheirCategory) {
    settings([](Window s) {
        tt::chooseComboItem(s, kSettingsNameBox, 3);
        // With a name chosen from the list, the first press of Add does not insert yet; it
        // remembers the place and waits for a name.
        tt::click(s, kSettingsAdd);
        EXPECT_EQ(comboEditText(s, kSettingsNameBox), "");  // emptied for the new name
        EXPECT_EQ(defaultButton(s), kSettingsAdd);
        tt::typeText(s, kSettingsNameBox, "Books");
        tt::pressKey(s, kSettingsNameBox, VK_RETURN);  // Enter is the second press
        // The new row takes the chosen place, and Fuel and Fun move down by one.
        EXPECT_EQ(listCellText(s, kSettingsCells, 3, 1), "Books" + std::string(24, ' '));
        EXPECT_EQ(comboCount(s, kSettingsNameBox), 5);
        EXPECT_EQ(defaultButton(s), IDOK);  // Enter commits goals again
    });
    EXPECT_THAT(names(1), ElementsAre("Food", "Rent", "Books", "Fuel", "Fun"));
    // The new category gets 5, one above the highest id in use, though it stands third.
    EXPECT_THAT(ids(1), ElementsAre(1, 2, 5, 3, 4));
    EXPECT_EQ(ledger.dirty, 1);
    // The map from id to position has to follow the insertion: Fuel keeps id 3 but now stands at
    // position 4.
    EXPECT_EQ(ledger.expenseIndexById(3), 4);
    EXPECT_EQ(ledger.expenseIndexById(5), 3);
    // The transaction stores the id, not the position; a split stored by position would now name
    // Books.
    EXPECT_EQ(trimBlanks(splitCategoryRecord(ledger, ledger.transactions(1), 1)->name.raw()), "Fuel");
}

TEST_F(SettingsTest, AddWithNothingSelectedAppendsToEitherCatalog) {
    settings([](Window s) {
        tt::typeText(s, kSettingsNameBox, "Books");
        // With no name chosen there is no place to wait for, so a single press adds the typed name
        // at the end.
        tt::click(s, kSettingsAdd);
        tt::click(s, kSettingsIncomes);
        tt::typeText(s, kSettingsNameBox, "Bonus");
        tt::click(s, kSettingsAdd);
        EXPECT_EQ(listRowCount(s, kSettingsCells), 3);
    });
    EXPECT_THAT(names(1), ElementsAre("Food", "Rent", "Fuel", "Fun", "Books"));
    // Ids are counted per catalog: Books becomes expense 5, while Bonus becomes income 3.
    EXPECT_THAT(ids(1), ElementsAre(1, 2, 3, 4, 5));
    EXPECT_THAT(names(2), ElementsAre("Salary", "Gifts", "Bonus"));
    EXPECT_THAT(ids(2), ElementsAre(1, 2, 3));
    EXPECT_EQ(ledger.incomeIndexById(3), 3);
}

// Names are kept as typed, blanks included; only the comparison for duplicates trims them.
TEST_F(SettingsTest, AddAndChgStoreTheNameAsTyped) {
    settings([](Window s) {
        tt::typeText(s, kSettingsNameBox, "  Books ");
        tt::click(s, kSettingsAdd);
        tt::chooseComboItem(s, kSettingsNameBox, 2);
        // Chg also takes two presses: this one loads the chosen name for editing, the second
        // stores the box's text.
        tt::click(s, kSettingsChange);
        backspaces(s, 29);
        tt::typeText(s, kSettingsNameBox, " Lodging");
        tt::click(s, kSettingsChange);
    });
    // Eight characters were typed; the ninth is the first blank of the field's fill. The helper
    // name() would trim the difference away.
    EXPECT_EQ(ledger.expenseCategories(5).name.raw().substr(0, 9), "  Books  ");
    EXPECT_EQ(ledger.expenseCategories(2).name.raw().substr(0, 9), " Lodging ");
}

TEST_F(SettingsTest, TypingOverAChosenNameAppendsInsteadOfDroppingIt) {
    settings([](Window s) {
        tt::chooseComboItem(s, kSettingsNameBox, 2);
        // Editing the text gives up the choice made in the list, so the Add below appends at once
        // and neither waits nor inserts before Rent.
        backspaces(s, 29);
        tt::typeText(s, kSettingsNameBox, "Books");
        tt::click(s, kSettingsAdd);
    });
    EXPECT_THAT(names(1), ElementsAre("Food", "Rent", "Fuel", "Fun", "Books"));
}

TEST_F(SettingsTest, ADuplicateIsRefusedWithItsKeyAsCaptionAndAddWaitsForAnotherName) {
    tt::queueMessageBoxAnswer(IDOK);
    settings([](Window s) {
        tt::chooseComboItem(s, kSettingsNameBox, 1);
        tt::click(s, kSettingsAdd);
        // Trimmed and lower-cased, this is "fuel", the key of the existing third category. The
        // box's caption shows that key, not the text as typed.
        tt::typeText(s, kSettingsNameBox, "  FUEL ");
        tt::click(s, kSettingsAdd);
        // An ASSERT, because the next lines index the first message; it leaves only this lambda,
        // and the window is still closed afterwards.
        ASSERT_EQ(tt::messageBoxes().size(), 1u);
        EXPECT_EQ(tt::messageBoxes()[0].text, "Not a unique category");
        EXPECT_EQ(tt::messageBoxes()[0].caption, "fuel");
        EXPECT_EQ(tt::messageBoxes()[0].style, MB_ICONINFORMATION);
        EXPECT_EQ(listRowCount(s, kSettingsCells), 4);
        // Still waiting: the next press takes the field's new text, at the chosen place.
        backspaces(s, 7);
        tt::typeText(s, kSettingsNameBox, "Toll");
        tt::click(s, kSettingsAdd);
    });
    // Toll stands first: the refusal kept the place chosen before the first press.
    EXPECT_THAT(names(1), ElementsAre("Toll", "Food", "Rent", "Fuel", "Fun"));
}

TEST_F(SettingsTest, ARefusedNameStaysForTheRetryAndAnEmptyNameIsNeverAdded) {
    // One answer for each of the two refusals of "rent "; the empty and blank names raise no box.
    tt::queueMessageBoxAnswer(IDOK);
    tt::queueMessageBoxAnswer(IDOK);
    settings([](Window s) {
        tt::chooseComboItem(s, kSettingsNameBox, 2);
        tt::click(s, kSettingsAdd);
        tt::click(s, kSettingsAdd);  // nothing typed: Add still waits
        EXPECT_EQ(listRowCount(s, kSettingsCells), 4);
        EXPECT_EQ(defaultButton(s), kSettingsAdd);
        EXPECT_EQ(focusedControl(s), kSettingsNameBox);
        tt::typeText(s, kSettingsNameBox, "rent ");
        tt::click(s, kSettingsAdd);
        // The refused text stays in the box; pressing Add again refuses it again instead of adding "".
        EXPECT_EQ(comboEditText(s, kSettingsNameBox), "rent ");
        // Pressed again with the text untouched, to show that a refusal neither clears the box nor
        // ends the waiting.
        tt::click(s, kSettingsAdd);
        ASSERT_EQ(tt::messageBoxes().size(), 2u);
        EXPECT_EQ(tt::messageBoxes()[1].caption, "rent");
        EXPECT_EQ(listRowCount(s, kSettingsCells), 4);
        backspaces(s, 5);
        // Blanks trim to an empty key, so this counts as no name and Add goes on waiting.
        tt::typeText(s, kSettingsNameBox, "   ");
        tt::click(s, kSettingsAdd);
        EXPECT_EQ(listRowCount(s, kSettingsCells), 4);
        tt::typeText(s, kSettingsNameBox, "Toys");
        tt::click(s, kSettingsAdd);
    });
    // Toys lands before Rent, the place chosen at the start, after every refused press in between.
    EXPECT_THAT(names(1), ElementsAre("Food", "Toys", "Rent", "Fuel", "Fun"));
}

TEST_F(SettingsTest, ChgRenamesWithoutCheckingSoNamesMayRepeatOrBeEmpty) {
    settings([](Window s) {
        tt::chooseComboItem(s, kSettingsNameBox, 2);
        tt::click(s, kSettingsChange);
        EXPECT_EQ(comboEditText(s, kSettingsNameBox), "Rent");  // trailing blanks gone, ready for editing
        EXPECT_EQ(defaultButton(s), kSettingsChange);
        EXPECT_EQ(focusedControl(s), kSettingsNameBox);
        backspaces(s, 4);
        // Food exists already; Add would refuse it, but Chg stores it without comparing.
        tt::typeText(s, kSettingsNameBox, "Food");
        tt::click(s, kSettingsChange);
        EXPECT_EQ(defaultButton(s), IDOK);
        EXPECT_EQ(focusedControl(s), kSettingsNameBox);  // as after Add, not left on the button
        tt::chooseComboItem(s, kSettingsNameBox, 3);
        tt::click(s, kSettingsChange);
        backspaces(s, 4);
        // While Chg waits it is the default button, so Enter in the name box is its second press
        // and stores the empty name.
        tt::pressKey(s, kSettingsNameBox, VK_RETURN);
        // A name typed without choosing one from the list has nothing to rename.
        tt::typeText(s, kSettingsNameBox, "Nothing");
        tt::click(s, kSettingsChange);
        tt::click(s, kSettingsChange);
    });
    EXPECT_THAT(names(1), ElementsAre("Food", "Food", "", "Fun"));
    // Renaming touches neither ids nor order, so transactions follow a category to its new name.
    EXPECT_THAT(ids(1), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(ledger.dirty, 1);
}

TEST_F(SettingsTest, GoalsTypedInTheCellAreCommittedByEnterRoundedHalfToEven) {
    settings([](Window s) {
        const struct {
            int row;
            const char* typed;
        } cases[] = {{1, "150.5"}, {2, "151.5"}, {4, "..."}};
        // 150.5 and 151.5 both lie halfway and go to the even neighbour, 150 and 152, which plain
        // rounding up would not give. The text "..." holds no digits and counts as 0.
        for (const auto& c : cases) {
            tt::listClick(s, kSettingsCells, c.row, 2);
            tt::pressKey(s, kSettingsCells, VK_DELETE);
            typeKeys(s, c.typed);
            // While being edited the cell shows the bare text; the centring blanks come back on
            // commit.
            EXPECT_EQ(listCellText(s, kSettingsCells, c.row, 2), c.typed);
            EXPECT_EQ(listSelectedRow(s, kSettingsCells), c.row);
            tt::pressKey(s, kSettingsCells, VK_RETURN);
            // Enter commits and takes the selection away, which also marks the end of editing.
            EXPECT_EQ(listSelectedRow(s, kSettingsCells), 0);
            // Committed, the cell shows the text as typed, centred.
            const std::string typed = c.typed;
            // "150.5" has five characters, so three blanks stand on either side.
            EXPECT_EQ(listCellText(s, kSettingsCells, c.row, 2),
                      std::string(8 - typed.size(), ' ') + typed + std::string(8 - typed.size(), ' '));
        }
        // Moving on shows the stored goal.
        EXPECT_EQ(listCellText(s, kSettingsCells, 1, 2), std::string(5, ' ') + "150" + std::string(5, ' '));
        // The keypad's keys and Backspace edit too.
        tt::listClick(s, kSettingsCells, 3, 2);
        // The cell goes through "75.9" and "75." back to "75".
        for (int k : {VK_NUMPAD0 + 7, VK_NUMPAD0 + 5, VK_DECIMAL, VK_NUMPAD0 + 9, VK_BACK, VK_BACK})
            tt::pressKey(s, kSettingsCells, k);
        EXPECT_EQ(listCellText(s, kSettingsCells, 3, 2), "75");
        tt::pressKey(s, kSettingsCells, VK_RETURN);
    });
    Array1<CategoryRecord>& e = ledger.expenseCategories;
    EXPECT_EQ(e(1).goal, 150);
    EXPECT_EQ(e(2).goal, 152);
    EXPECT_EQ(e(3).goal, 75);
    // Food, Rent and Fuel take their typed values, while Fun loses its 50 to the "..." typed over
    // it.
    EXPECT_EQ(e(4).goal, 0);
    EXPECT_EQ(ledger.dirty, 1);
}

TEST_F(SettingsTest, AGoalNotCommittedIsLostByAnArrowOrAClick) {
    settings([](Window s) {
        tt::listClick(s, kSettingsCells, 1, 2);
        typeKeys(s, "77");
        // The arrow moves the cursor and drops the edit, so the first row shows its stored 300
        // again.
        tt::pressKey(s, kSettingsCells, VK_DOWN);
        EXPECT_EQ(listCellText(s, kSettingsCells, 1, 2), std::string(5, ' ') + "300" + std::string(5, ' '));
        // No click is needed: the arrow put the cursor on Rent's goal. The first digit replaces
        // the old goal instead of extending it.
        typeKeys(s, "88");
        EXPECT_EQ(listCellText(s, kSettingsCells, 2, 2), "88");
        tt::listClick(s, kSettingsCells, 3, 1);
        EXPECT_EQ(listCellText(s, kSettingsCells, 2, 2), std::string(5, ' ') + "900" + std::string(5, ' '));
        // In the name column digits do nothing.
        typeKeys(s, "5");
        // Enter in the name column must not write the stray digit as Fuel's goal.
        tt::pressKey(s, kSettingsCells, VK_RETURN);
        EXPECT_EQ(listCellText(s, kSettingsCells, 3, 2), std::string(16, ' '));
    });
    EXPECT_EQ(ledger.expenseCategories(1).goal, 300);
    EXPECT_EQ(ledger.expenseCategories(2).goal, 900);
    // An edit that was dropped leaves no trace, so the user is not asked to save it.
    EXPECT_EQ(ledger.dirty, 0);
}

TEST_F(SettingsTest, SpaceTogglesFlagsAndTheKeysMoveTheCursor) {
    settings([](Window s) {
        tt::listClick(s, kSettingsCells, 3, 1);
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 0);  // a click on a name selects nothing
        tt::pressKey(s, kSettingsCells, VK_SPACE);         // nor does Space toggle there
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 3);  // but every key shows the cursor's row
        tt::pressKey(s, kSettingsCells, VK_RIGHT);
        tt::pressKey(s, kSettingsCells, VK_RIGHT);
        tt::pressKey(s, kSettingsCells, VK_SPACE);  // Fuel: essential
        EXPECT_EQ(listCellShownUtf16(s, kSettingsCells, 3, 3), checkMarkText);
        tt::pressKey(s, kSettingsCells, VK_RIGHT);
        tt::pressKey(s, kSettingsCells, VK_RIGHT);
        tt::pressKey(s, kSettingsCells, VK_RIGHT);  // stops at column 5
        // Had the cursor run past the last column, this press would not set the automatic flag
        // checked below.
        tt::pressKey(s, kSettingsCells, VK_SPACE);  // Fuel: automatic
        tt::pressKey(s, kSettingsCells, VK_UP);
        tt::pressKey(s, kSettingsCells, VK_SPACE);  // Rent: automatic off
        EXPECT_EQ(listCellShownUtf16(s, kSettingsCells, 2, 5), clearFlagText);
        // Paging changes the row but keeps the column, so the Space presses that follow still act
        // on the automatic flag.
        tt::pressKey(s, kSettingsCells, VK_NEXT);  // the last row
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 4);
        tt::pressKey(s, kSettingsCells, VK_SPACE);  // Fun: automatic
        tt::pressKey(s, kSettingsCells, VK_SPACE);  // and off again
        tt::pressKey(s, kSettingsCells, VK_PRIOR);
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 1);
        tt::pressKey(s, kSettingsCells, VK_LEFT);
        tt::pressKey(s, kSettingsCells, VK_LEFT);
        tt::pressKey(s, kSettingsCells, VK_LEFT);   // stops at column 2
        tt::pressKey(s, kSettingsCells, VK_SPACE);  // nothing in the Goal column
        // One step right of the goal column; had the cursor gone on into the name column, this
        // would reach the goal and toggle nothing.
        tt::pressKey(s, kSettingsCells, VK_RIGHT);
        tt::pressKey(s, kSettingsCells, VK_SPACE);  // Food: essential off
        EXPECT_EQ(listCellShownUtf16(s, kSettingsCells, 1, 3), clearFlagText);
    });
    const Array1<CategoryRecord>& e = ledger.expenseCategories;
    EXPECT_EQ(e(3).essential, 1);
    EXPECT_EQ(e(3).automatic, 1);
    EXPECT_EQ(e(3).fixed, 0);
    EXPECT_EQ(e(2).automatic, 0);
    // Two presses cancel out, so the flag is back at its value from the file.
    EXPECT_EQ(e(4).automatic, 0);
    EXPECT_EQ(e(1).essential, 0);
    EXPECT_EQ(e(1).goal, 300);
    EXPECT_EQ(ledger.dirty, 1);
}

TEST_F(SettingsTest, ResetReadsTheTemplateAndDropsSplitsBeyondTheFixedLimits) {
    writeTemplate(30, 10);  // larger than the limits, so the limits are what drops the splits
    // Twenty-five expense and nine income categories, more than the limits of 21 and 7. Each
    // transaction has splits on both sides of its limit, listed out of order.
    writeFile(
        budget(), "\"1.11\"\r\n25,9\r\n" +
                      [] {
                          // Goals and flags are set here, so that Reset can be seen to clear them.
                          std::string c;
                          for (int i = 1; i <= 25; ++i)
                              c += "\"X" + std::to_string(i) + "\"," + std::to_string(i) + ",5,1,1,1\r\n";
                          for (int i = 1; i <= 9; ++i)
                              c += "\"Y" + std::to_string(i) + "\"," + std::to_string(i) + ",0,0,0,0\r\n";
                          return c;
                      }() +
                      "3\r\n20240301,\"Shop\",30,1,1,4\r\n5,10\r\n25,11\r\n3,9\r\n22,1\r\n"
                      "20240302,\"Pay\",30,1,2,4\r\n8,1\r\n2,2\r\n9,3\r\n7,4\r\n"
                      "20240303,\"Top\",30,1,1,1\r\n21,30\r\n");
    runProgramOnBudget([](Window main) {
        // Answers are used in the order queued: the first Reset is declined, the second accepted.
        tt::queueMessageBoxAnswer(IDNO);
        tt::queueMessageBoxAnswer(IDYES);
        inSettings(main, [](Window s) {
            tt::click(s, kSettingsReset);
            EXPECT_EQ(name(1, 1), "X1");  // No changes nothing
            // Cleared so that the check after the second press sees the mark made by Reset itself.
            ledger.dirty = 0;
            tt::click(s, kSettingsReset);
            EXPECT_EQ(ledger.dirty, 1);
            EXPECT_EQ(listCellText(s, kSettingsCells, 1, 1), "E1" + std::string(27, ' '));
            EXPECT_EQ(listCellShownUtf16(s, kSettingsCells, 1, 3), clearFlagText);
        });
        // Checked after Settings has closed; declining must have raised the same question as
        // accepting.
        ASSERT_EQ(tt::messageBoxes().size(), 2u);
        EXPECT_EQ(tt::messageBoxes()[0].text,
                  "Be careful, this will reset your catelogs to their defaults\r\n"
                  "... Your changes will be lost, are you sure you want to proceed?");
        EXPECT_EQ(tt::messageBoxes()[0].caption, "Reset catelogs");
        EXPECT_EQ(tt::messageBoxes()[0].style, MB_YESNO | MB_ICONEXCLAMATION);
    });
    // All 30 template names are taken; the limits apply to the splits, not to the size of the
    // catalog.
    EXPECT_EQ(ledger.expenseCount, 30);
    EXPECT_EQ(ledger.incomeCount, 10);
    EXPECT_EQ(name(2, 7), "I7");
    EXPECT_EQ(ledger.expenseCategories(1).goal, 0);
    const TransactionRecord& shop = ledger.transactions(1);
    // Of the categories 5, 25, 3 and 22, the two above 21 go. The rest close up in their old
    // order, so 3 moves to the second place.
    EXPECT_EQ(shop.splitCount, 2);
    EXPECT_EQ(shop.splitCat(1), 5);
    EXPECT_EQ(shop.splitCat(2), 3);
    // The amount has to move together with its category: 9 belonged to category 3.
    EXPECT_FLOAT_EQ(shop.splitAmt(2), 9);
    const TransactionRecord& pay = ledger.transactions(2);
    // The income limit is 7, so 8 and 9 go and 2 and 7 stay; under the expense limit all four
    // would have stayed.
    EXPECT_EQ(pay.splitCount, 2);
    EXPECT_EQ(pay.splitCat(1), 2);
    EXPECT_FLOAT_EQ(pay.splitAmt(1), 2);
    EXPECT_EQ(pay.splitCat(2), 7);  // the limits themselves stay
    const TransactionRecord& top = ledger.transactions(3);
    // The expense limit itself, 21, is still kept.
    EXPECT_EQ(top.splitCount, 1);
    EXPECT_EQ(top.splitCat(1), 21);
    EXPECT_EQ(ledger.incomeIndexById(7), 7);
}

TEST_F(SettingsTest, ResetFromAShortTemplateAlsoDropsSplitsThatWouldNameNoCategory) {
    // Written over the template from SetUp before the program starts. Ids 3 and 2 are within the
    // fixed limits here, so the shorter catalogs are what drops the splits.
    writeTemplate(2, 1);
    tt::queueMessageBoxAnswer(IDYES);
    settings([](Window s) { tt::click(s, kSettingsReset); });
    EXPECT_EQ(ledger.transactions(1).splitCount, 0);  // Fuel (3) is gone with the template of two
    EXPECT_EQ(ledger.transactions(2).splitCount, 0);  // Gifts (2) likewise
    EXPECT_EQ(ledger.expenseCount, 2);
}

TEST_F(SettingsTest, ControlsAndColumnsStandWhereTheyBelong) {
    settings([](Window s) {
        layoutcheck::expectPlaced(s, {{-1, "Catelogs", 10, 10, 100, 65},
                                      {kSettingsExpenses, "Expenses", 20, 30, 75, 15},
                                      {kSettingsIncomes, "Incomes", 20, 50, 75, 15},
                                      {kSettingsAdd, "Add", 197, 80, 50, 25},
                                      {kSettingsChange, "Chg", 249, 80, 50, 25},
                                      {kSettingsReset, "Reset", 360, 50, 60, 25},
                                      {kSettingsHelp, "?", 430, 50, 25, 25},
                                      {-2, "Flags: Essential, Fixed, Automatic", 8, 130, 200, 15},
                                      {kSettingsCells, nullptr, 8, 150, 460, 232}});
        int x, y, width, height;
        controlRect(s, kSettingsNameBox, x, y, width, height);
        // The height is left out of the comparison; only the place and the width are fixed.
        EXPECT_EQ(std::vector<int>({x, y, width}), std::vector<int>({150, 50, 180}));
        layoutcheck::expectColumns(s, kSettingsCells,
                                   {{"Expense", 180, Align::Left},
                                    {"Goal", 80, Align::Center},
                                    {"Essen", 60, Align::Center},
                                    {"Fixed", 60, Align::Center},
                                    {"Auto ", 60, Align::Center}});
        // Centred in the work area.
        int ax, ay, aw, ah, ox, oy, fw, fh;
        workArea(ax, ay, aw, ah);
        clientOrigin(s, ox, oy);
        frameExtents(s, fw, fh);
        // The client area is measured, while the window may be centred with its frame, so half the
        // frame's width and a pixel of rounding are allowed.
        EXPECT_NEAR(ox, ax + (aw - 480) / 2, fw / 2 + 1);
        EXPECT_NEAR(oy, ay + (ah - 400) / 2, fh + 1);
    });
}

TEST_F(SettingsTest, AddGivesTheNameBoxTheFocusAndEnterInAFlagCellOnlyClearsTheSelection) {
    settings([](Window s) {
        tt::chooseComboItem(s, kSettingsNameBox, 2);
        tt::click(s, kSettingsAdd);
        EXPECT_EQ(focusedControl(s), kSettingsNameBox);
        tt::typeText(s, kSettingsNameBox, "Books");
        tt::click(s, kSettingsAdd);
        tt::listClick(s, kSettingsCells, 1, 3);
        // A click on a flag selects its row, unlike a click on a name.
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 1);
        // In a flag column Enter has nothing to commit; the flag must stay set and the goal
        // untouched.
        tt::pressKey(s, kSettingsCells, VK_RETURN);
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 0);
        EXPECT_EQ(listCellShownUtf16(s, kSettingsCells, 1, 3), checkMarkText);
    });
    EXPECT_EQ(ledger.expenseCategories(1).essential, 1);
    EXPECT_EQ(ledger.expenseCategories(1).goal, 300);
}

// A quick second click just across a cell's border comes as a double click; it moves the cursor as a
// press does, so Space toggles the flag it landed on, and landing on a name selects no row.
TEST_F(SettingsTest, ADoubleClickMovesTheCursorAsAPressDoes) {
    settings([](Window s) {
        tt::listDoubleClickAcross(s, kSettingsCells, 1, 2, 1, 3);  // Food's goal, then its Essential flag
        tt::pressKey(s, kSettingsCells, VK_SPACE);
        EXPECT_EQ(listCellShownUtf16(s, kSettingsCells, 1, 3), clearFlagText);
        tt::listDoubleClickAcross(s, kSettingsCells, 2, 4, 3, 4);  // down from Rent's Fixed flag to Fuel's
        tt::pressKey(s, kSettingsCells, VK_SPACE);
        EXPECT_EQ(listCellShownUtf16(s, kSettingsCells, 3, 4), checkMarkText);
        tt::listDoubleClickAcross(s, kSettingsCells, 2, 2, 2, 1);  // Rent's goal, then its name
        // Rent's row would be selected by its goal cell; ending on the name takes the selection
        // away.
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 0);
    });
    const Array1<CategoryRecord>& e = ledger.expenseCategories;
    EXPECT_EQ(e(1).essential, 0);
    EXPECT_EQ(e(3).fixed, 1);
    // Rent's fixed flag was only clicked in passing and keeps its value: a click moves the cursor,
    // Space toggles.
    EXPECT_EQ(e(2).fixed, 1);
}

TEST_F(SettingsTest, PageUpAndPageDownMoveByTheRowsThatFitInTheList) {
    std::string c = "\"1.11\"\r\n40,1\r\n";
    for (int i = 1; i <= 40; ++i) c += "\"C" + std::to_string(i) + "\"," + std::to_string(i) + ",0,0,0,0\r\n";
    // One income and no transactions complete the file; 40 expense rows are enough for several
    // pages.
    writeFile(budget(), c + "\"Pay\",1,0,0,0,0\r\n0\r\n");
    // Declared outside the lambda, because the last check needs the page size after the window has
    // closed.
    int page = 0;
    settings([&page](Window s) {
        page = listRowsPerPage(s, kSettingsCells);
        ASSERT_GT(page, 2);
        // Leaves room for two whole pages below row 2. With 13 rows to a page the selection goes
        // 2, 15, 28, and the move past row 40 is tested apart.
        ASSERT_LT(2 * page + 3, 40);
        tt::listClick(s, kSettingsCells, 2, 3);
        tt::pressKey(s, kSettingsCells, VK_NEXT);
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 2 + page);
        tt::pressKey(s, kSettingsCells, VK_NEXT);
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 2 + 2 * page);
        tt::pressKey(s, kSettingsCells, VK_PRIOR);
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 2 + page);
        // Toggles the essential flag at row 2 + page; if only the selection had moved, another row
        // would change and the last check would fail.
        tt::pressKey(s, kSettingsCells, VK_SPACE);  // the cursor moved with the selection
        tt::pressKey(s, kSettingsCells, VK_PRIOR);
        tt::pressKey(s, kSettingsCells, VK_PRIOR);  // no further than the first row
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 1);
        tt::listClick(s, kSettingsCells, page, 3);
        // Page less page would be row 0, so the move has to stop at 1.
        tt::pressKey(s, kSettingsCells, VK_PRIOR);  // a page up from row p is row 1
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 1);
        tt::listClick(s, kSettingsCells, 40 - page, 3);
        tt::pressKey(s, kSettingsCells, VK_NEXT);  // not below the last row
        EXPECT_EQ(listSelectedRow(s, kSettingsCells), 40);
        // Scrolled into view: the last row is what the bottom of the list shows.
        int row = 0, column = 0;
        // Asks which row lies 12 pixels above the bottom of the list, which is 232 high; one row
        // of slack is allowed.
        listHitTest(s, kSettingsCells, 20, 232 - 12, row, column);
        EXPECT_GE(row, 39);
    });
    EXPECT_EQ(ledger.expenseCategories(2 + page).essential, 1);
}

TEST_F(SettingsTest, ClosingAfterOnlyLookingLeavesDirtyAlone) {
    runProgramOnBudget([](Window main) {
        inSettings(main, [](Window s) {
            tt::listClick(s, kSettingsCells, 1, 4);
            tt::pressKey(s, kSettingsCells, VK_SPACE);
        });
        // A toggled flag marks the ledger at once, without waiting for the window to close.
        EXPECT_EQ(ledger.dirty, 1);
        ledger.dirty = 0;  // as if saved
        // The second visit types a goal without committing it and switches catalogs both ways,
        // none of which is a change.
        inSettings(main, [](Window s) {
            tt::listClick(s, kSettingsCells, 2, 2);
            typeKeys(s, "12");
            tt::pressKey(s, kSettingsCells, VK_DOWN);
            tt::click(s, kSettingsIncomes);
            tt::click(s, kSettingsExpenses);
        });
        EXPECT_EQ(ledger.dirty, 0);
    });
}

TEST_F(SettingsTest, TheTwoHundredFiftySixthCategoryIsRefused) {
    std::string c = "\"1.11\"\r\n255,0\r\n";
    // Fills the catalog to its limit from the file, so that a single Add reaches it.
    for (int i = 1; i <= 255; ++i) c += "\"C" + std::to_string(i) + "\"," + std::to_string(i) + ",0,0,0,0\r\n";
    writeFile(budget(), c + "0\r\n");
    tt::queueMessageBoxAnswer(IDOK);
    settings([](Window s) {
        tt::typeText(s, kSettingsNameBox, "One more");
        tt::click(s, kSettingsAdd);
        ASSERT_EQ(tt::messageBoxes().size(), 1u);
        EXPECT_EQ(tt::messageBoxes()[0].text, "This catalog is full: a catalog holds at most 255 categories.");
        // The refusal does not leave Add waiting: Enter is back to committing goals.
        EXPECT_EQ(defaultButton(s), IDOK);
    });
    EXPECT_EQ(ledger.expenseCount, 255);
    // Nothing was added, so the ledger does not count as changed.
    EXPECT_EQ(ledger.dirty, 0);
}

TEST_F(SettingsTest, EditsSurviveSaveAsTheBudgetFileWritesThem) {
    runProgramOnBudget([](Window main) {
        inSettings(main, [](Window s) {
            tt::chooseComboItem(s, kSettingsNameBox, 3);
            tt::click(s, kSettingsAdd);
            tt::typeText(s, kSettingsNameBox, "Books");
            tt::click(s, kSettingsAdd);
            // Row 3 is now Books, the category just added; its goal and flags are set in place.
            tt::listClick(s, kSettingsCells, 3, 2);
            typeKeys(s, "45");
            tt::pressKey(s, kSettingsCells, VK_RETURN);
            // Committing took the selection away but not the cursor, which still stands on the
            // goal of Books. One step right is essential, two more are automatic.
            tt::pressKey(s, kSettingsCells, VK_RIGHT);
            tt::pressKey(s, kSettingsCells, VK_SPACE);
            tt::pressKey(s, kSettingsCells, VK_RIGHT);
            tt::pressKey(s, kSettingsCells, VK_RIGHT);
            tt::pressKey(s, kSettingsCells, VK_SPACE);
            tt::click(s, kSettingsIncomes);
            tt::chooseComboItem(s, kSettingsNameBox, 1);
            tt::click(s, kSettingsChange);
            // Chg has loaded "Salary" without its fill, so the typed text joins on directly as
            // "Salary and wages".
            tt::typeText(s, kSettingsNameBox, " and wages");
            tt::click(s, kSettingsChange);
        });
        // Saving asks first, so the answer is queued before the command.
        tt::queueMessageBoxAnswer(IDYES);
        tt::menuCommand(main, kCmdSave);
    });
    // Books is written third with its id 5, goal 45 and flags 1, 0, 1. The Petrol split still
    // reads 3, Fuel's id, although Fuel now stands fourth.
    EXPECT_EQ(readFile(budget()),
              "\"1.11\"\r\n5,2\r\n"
              "\"Food\",1,300,1,0,0\r\n\"Rent\",2,900,1,1,1\r\n\"Books\",5,45,1,0,1\r\n\"Fuel\",3,0,0,0,0\r\n"
              "\"Fun\",4,50,0,0,0\r\n"
              "\"Salary and wages\",1,2000,0,0,0\r\n\"Gifts\",2,0,0,0,0\r\n"
              "2\r\n"
              "20240301,\"Petrol\",40,1,1,1\r\n3,40\r\n"
              "20240302,\"Present\",25,1,2,1\r\n2,25\r\n");
    // Saving clears the mark that the edits had set.
    EXPECT_EQ(ledger.dirty, 0);
}

}  // namespace
