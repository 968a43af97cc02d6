// The Filters window as the user works it: the date options, the boxes combined with OR, the results
// newest first, Clear, Show and Back in turn, closing, and a ledger that changes while the window is open.
#include "results_test_support.h"
#include "tests/support/layout_check.h"
#include "views/settings_window.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace resultstest;

namespace {

// The expected first day for each of the six options, in the order of their ids.
struct StartCase {
    std::int32_t today;
    std::vector<std::int32_t> starts;  // This month .. All time
};

TEST(FilterStartDate, EachOptionFromTodaysMonth) {
    // The options go back 0, 1, 3, 6 and 13 months from the first of today's month, and All time
    // starts at 1, below every real date. From 15 March 2024 the third start is December 2023 and
    // the fifth February 2023. The January rows cross the year, and 31 January must give the same
    // starts as 10 January, since the day is dropped before months are taken off.
    const StartCase cases[] = {
        {20240315, {20240301, 20240201, 20231201, 20230901, 20230201, 1}},
        {20240110, {20240101, 20231201, 20231001, 20230701, 20221201, 1}},
        {20240131, {20240101, 20231201, 20231001, 20230701, 20221201, 1}},
        {20240630, {20240601, 20240501, 20240301, 20231201, 20230501, 1}},
    };
    for (const StartCase& c : cases) {
        std::vector<std::int32_t> got;
        // Relies on the option ids running without a gap from This month to All time.
        for (int option = kThisMonthOption; option <= kAllTimeOption; ++option)
            got.push_back(filterStartDate(option, c.today));
        EXPECT_THAT(got, ElementsAreArray(c.starts)) << c.today;
        EXPECT_EQ(filterStartDate(0, c.today), c.starts[0]) << "no option: this month";
    }
}

// Essential: Groceries and Rent; Fixed: Rent; Automatic: Utilities.
const std::vector<Category> kExpenses = {{"Groceries", 1}, {"Rent", 1, 1}, {"Utilities", 0, 0, 1}, {"Fun"}};
// An id in a split counts within the catalog of the transaction's kind: id 1 is Groceries for an
// expense and Salary for an income. The filter cases below check that the two are not mixed up.
const std::vector<Category> kIncomes = {{"Salary"}, {"Gifts"}};

// The number after each entry is its record number, counted from 1, which is what the tests
// compare. The dates are out of order on purpose, so record order and list order differ: newest
// first, the full list is 8, 2, 7, 9, 4, 5, 3, 6, 1, 10.
const std::vector<Tx> kLedger = {
    {20231120, "Corner shop", 20, Expense, Cash, {{1, 20}}},                // 1
    {20240305, "Landlord", 700, Expense, Check, {{2, 700}}},                // 2
    {20240102, "Power", 80, Expense, DebitCard, {{3, 80}}},                 // 3
    {20240210, "Cinema and snacks", 30, Expense, Cash, {{4, 22}, {1, 8}}},  // 4: essential through one split
    {20240131, "Pay", 2000, Income, NoPayment, {{1, 2000}}},                // 5
    {20231201, "Birthday", 50, Income, Cash, {{2, 50}}},                    // 6
    {20240301, "Into savings", 100, ToFund, NoPayment, {{4, 100}}},         // 7
    {20250101, "Next year's rent", 710, Expense, Check, {{2, 710}}},        // 8: after today
    {20240220, "From savings", 60, FromFund, NoPayment, {}},                // 9
    {20220615, "Old cinema", 12, Expense, Cash, {{4, 12}}},                 // 10
};

// The filter's result: Show pressed, the records listed, then Back.
std::vector<int> showAndBack(tk::Window main, tk::Window f) {
    // Show hides the Filters window and puts the results in the main list. While they are there
    // the main window's Exit button acts as Back.
    tk::testing::click(f, kShowButton);
    EXPECT_FALSE(tk::isWindowVisible(f));
    // Copied before Back is pressed, because Back puts the full list in place of the results.
    std::vector<int> shown = rowMap();
    tk::testing::click(main, kExitButton);
    EXPECT_TRUE(tk::isWindowVisible(f));
    return shown;
}

class FiltersTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Fixes today at 15 March 2024, so the month options give the same starts whenever the
        // tests run. Record 8 then lies in the future.
        setTodayForTesting(20240315);
    }
    void TearDown() override {
        // The fixed day is held by the program, not by the fixture, so it has to be undone here or
        // it would carry over into later tests.
        setTodayForTesting(0);
        UiTest::TearDown();
    }
};

// One choice in the window: the date option, the ids of the boxes to check, and the record numbers
// expected in the list.
struct FilterCase {
    const char* what;
    int option;
    std::vector<int> boxes;
    std::vector<int> shown;  // newest first
};

TEST_F(FiltersTest, CheckedBoxesCombineWithOrInsideTheDateRange) {
    // Box ids here are 200 plus the bit: 200 to 202 are the flags, 203 to 206 the kinds, 207 to
    // 210 the four expense categories, and 211 and 212 the two income ones.
    const int groceries = 207, rent = 208, fun = 210, salary = 211, gifts = 212;
    // The range has a start and no end, so record 8 of 2025 passes even This month. The start day
    // itself counts: Three months begins on 20231201 and keeps record 6 of that day, but drops
    // record 1 of 20231120. Record 7 appears under Fun because the 4 in its split is looked up
    // among the expenses. A transaction that meets several checked boxes is listed once.
    const FilterCase cases[] = {
        {"nothing checked", kAllTimeOption, {}, {}},
        {"essential", kAllTimeOption, {200}, {8, 2, 4, 1}},
        {"fixed", kAllTimeOption, {201}, {8, 2}},
        {"automatic", kAllTimeOption, {202}, {3}},
        {"essential or incomes", kAllTimeOption, {200, 204}, {8, 2, 4, 5, 6, 1}},
        {"the fund kinds", kAllTimeOption, {205, 206}, {7, 9}},
        {"first expense category, never the first income one", kAllTimeOption, {groceries}, {4, 1}},
        {"first income category", kAllTimeOption, {salary}, {5}},
        {"second of each", kAllTimeOption, {rent, gifts}, {8, 2, 6}},
        {"to fund uses the expense catalog", kAllTimeOption, {fun}, {7, 4, 10}},
        {"this month, and what comes after", kThisMonthOption, {203}, {8, 2}},
        {"last month", kLastMonthOption, {203}, {8, 2, 4}},
        {"three months", kThreeMonthsOption, {203, 204}, {8, 2, 4, 5, 3, 6}},
        {"one year is thirteen months", kOneYearOption, {203}, {8, 2, 4, 3, 1}},
    };
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window f) {
            for (const FilterCase& c : cases) {
                SCOPED_TRACE(c.what);
                // A click turns a box over, and the boxes keep their state from one Show to the
                // next. Without Clear, the boxes of the previous case would still take part.
                tk::testing::click(f, kClearButton);
                tk::testing::click(f, c.option);
                for (int id : c.boxes) tk::testing::click(f, id);
                tk::testing::click(f, kShowButton);
                EXPECT_EQ(tk::title(w), "Filtered Budget Transactions");
                EXPECT_EQ(tk::text(w, kExitButton), "Back");
                EXPECT_THAT(rowMap(), ElementsAreArray(c.shown));
                // A running balance over a part of the ledger would mean nothing, so each result
                // row leaves that cell empty.
                EXPECT_THAT(balances(), ::testing::Each(""));
                // Back brings the Filters window into view again for the next case.
                tk::testing::click(w, kExitButton);
            }
        });
    });
}

TEST_F(FiltersTest, WindowShowsItsOptionsBoxesAndHint) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        EXPECT_EQ(tk::text(w, kExitButton), "Exit program");
        inFilters(w, [&](tk::Window f) {
            // The global names the window just opened, which other code can use to find it.
            EXPECT_EQ(filtersWindow, f);
            EXPECT_EQ(tk::title(f), "Transaction Filters");
            EXPECT_EQ(tk::text(w, kExitButton), "Back");  // from the moment the window opens
            // The title stays as it was until Show is pressed; only the button changes when the
            // window opens.
            EXPECT_EQ(tk::title(w), "Pursely - Ver 1.11");
            EXPECT_EQ(tk::statusText(f, kFiltersStatusBar, 1),
                      "Select option for dates, then check boxes for transactions to show");
            EXPECT_TRUE(tk::isChecked(f, kAllTimeOption));
            // Seven fixed boxes, four for expenses and two for incomes make 13, with ids 200 to
            // 212.
            for (int id = 200; id <= 212; ++id) EXPECT_FALSE(tk::isChecked(f, id)) << id;
            EXPECT_EQ(tk::text(f, 200), "Essential");
            EXPECT_EQ(tk::text(f, 206), "From fund");
            // Captions of category boxes carry the blanks that pad the name to its field, so they
            // are trimmed before the comparison.
            EXPECT_EQ(trimBlanks(tk::text(f, 207)), "Groceries");
            EXPECT_EQ(trimBlanks(tk::text(f, 210)), "Fun");
            EXPECT_EQ(trimBlanks(tk::text(f, 211)), "Salary");
            EXPECT_EQ(trimBlanks(tk::text(f, 212)), "Gifts");
            int x, y, width, height;
            // The second income box: the income column starts at x = 430, and the rows start at y
            // = 30 and are 20 apart, so it stands at y = 50.
            tk::controlRect(f, 212, x, y, width, height);
            EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({430, 50, 180, 15}));
            tk::controlRect(f, kShowButton, x, y, width, height);
            EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({20, 370, 90, 30}));
            // The main window stays usable: a search runs while the Filters window is open.
            search(w, "landlord");
            // The search replaces what the main list shows but leaves the Filters window open and
            // visible.
            EXPECT_THAT(rowMap(), ElementsAre(2));
            EXPECT_TRUE(tk::isWindowVisible(f));
        });
        // The search's results are still on screen: the way back stays.
        EXPECT_EQ(tk::text(w, kExitButton), "Back");
    });
}

TEST_F(FiltersTest, ControlsStandWhereTheyBelong) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window f) {
            // Captions are compared here with their padding, so each name is filled up to 29
            // characters: 4 for Rent and 25 blanks, 9 for Groceries and 20. The strings are named
            // variables because the table below holds only pointers into them.
            const std::string field(25, ' ');  // after "Fun", "Rent" ...: the 29-byte name field
            const std::string groceries = "Groceries" + std::string(20, ' '), rent = "Rent" + field;
            const std::string utilities = "Utilities" + std::string(20, ' '), fun = "Fun" + std::string(26, ' ');
            const std::string salary = "Salary" + std::string(23, ' '), gifts = "Gifts" + std::string(24, ' ');
            // The frame around the categories grows with the longer of the two columns: 20 * (1 +
            // 4) + 10 = 110 for four expenses, one row more than the boxes need, which leaves room
            // for the caption. The negative ids stand for the frames, which no other check here
            // refers to.
            layoutcheck::expectPlaced(f, {{-1, "Dates", 10, 5, 120, 150},
                                          {kThisMonthOption, "This month", 20, 30, 100, 16},
                                          {kLastMonthOption, "Last month", 20, 50, 100, 16},
                                          {kThreeMonthsOption, "Three months", 20, 70, 100, 16},
                                          {kSixMonthsOption, "Six months", 20, 90, 100, 16},
                                          {kOneYearOption, "One year", 20, 110, 100, 16},
                                          {kAllTimeOption, "All time", 20, 130, 100, 16},
                                          {-2, "Flags/Types", 10, 165, 200, 110},
                                          {200, "Essential", 20, 190, 80, 15},
                                          {201, "Fixed", 20, 210, 80, 15},
                                          {202, "Automatic", 20, 230, 80, 15},
                                          {203, "Expenses", 120, 190, 80, 15},
                                          {204, "Incomes", 120, 210, 80, 15},
                                          {205, "To fund", 120, 230, 80, 15},
                                          {206, "From fund", 120, 250, 80, 15},
                                          {207, groceries.c_str(), 240, 30, 180, 15},
                                          {208, rent.c_str(), 240, 50, 180, 15},
                                          {209, utilities.c_str(), 240, 70, 180, 15},
                                          {210, fun.c_str(), 240, 90, 180, 15},
                                          {211, salary.c_str(), 430, 30, 180, 15},
                                          {212, gifts.c_str(), 430, 50, 180, 15},
                                          {-3, "Expenses/Incomes", 230, 5, 380, 20 * (1 + 4) + 10},
                                          {kClearButton, "Clear", 20, 300, 90, 30},
                                          {tk::IDCANCEL, "Cancel", 20, 335, 90, 30},
                                          {kShowButton, "Show", 20, 370, 90, 30}});
            // Where centring the 620 x 550 window put it; a shorter window keeps that top-left corner.
            int ax, ay, aw, ah, ox, oy, fw, fh;
            tk::workArea(ax, ay, aw, ah);
            tk::clientOrigin(f, ox, oy);
            tk::frameExtents(f, fw, fh);
            // The corner is worked out from the fixed size of 620 x 550, not from the window's
            // actual height, so it does not move when the catalogs change the height. The
            // tolerance leaves room for the frame.
            EXPECT_NEAR(ox, ax + (aw - 620) / 2, fw / 2 + 1);
            EXPECT_NEAR(oy, ay + (ah - 550) / 2, fh + 1);
        });
    });
}

TEST_F(FiltersTest, ClearUnchecksEveryBoxAndKeepsTheDateOption) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window f) {
            tk::testing::click(f, kSixMonthsOption);
            // No box is checked when the window opens, so one click on each leaves all 13 checked,
            // and Clear has something to undo in every one.
            for (int id = 200; id <= 212; ++id) tk::testing::click(f, id);
            tk::testing::click(f, kClearButton);
            for (int id = 200; id <= 212; ++id) EXPECT_FALSE(tk::isChecked(f, id)) << id;
            EXPECT_TRUE(tk::isChecked(f, kSixMonthsOption));
        });
    });
}

TEST_F(FiltersTest, ShowBackAnotherChoiceAndShowAgain) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window f) {
            tk::testing::click(f, 211);  // Salary
            EXPECT_THAT(showAndBack(w, f), ElementsAre(5));
            EXPECT_EQ(tk::title(w), "Pursely - Ver 1.11");
            EXPECT_EQ(tk::text(w, kExitButton), "Exit program");
            EXPECT_EQ(rowCount(), 10);
            // A balance in the first row again shows that Back gave the full list, where balances
            // are counted, and not just more rows.
            EXPECT_NE(rawCell(1, 6), "");

            // Salary is still checked after Show and Back, so this click takes it off. From fund
            // is then the only box checked, which leaves record 9 alone.
            tk::testing::click(f, 211);
            tk::testing::click(f, 206);  // From fund
            tk::testing::click(f, kShowButton);
            EXPECT_FALSE(tk::isWindowVisible(f));
            // Show only hides the window. It has to live on, as it holds the boxes that Back shows
            // again.
            EXPECT_TRUE(tk::isWindow(f));
            EXPECT_EQ(tk::text(w, kExitButton), "Back");
            EXPECT_THAT(rowMap(), ElementsAre(9));
            // A fresh Show button in the same place.
            int x, y, width, height;
            tk::controlRect(f, kShowButton, x, y, width, height);
            EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({20, 370, 90, 30}));
            EXPECT_EQ(tk::text(f, kShowButton), "Show");
            tk::testing::click(w, kExitButton);
            // From fund is still checked, so pressing Show again must give the same single row.
            tk::testing::click(f, kShowButton);  // the new button works as the old one did
            EXPECT_THAT(rowMap(), ElementsAre(9));
            tk::testing::click(w, kExitButton);
        });
        // Capitals count here: Back leaves the caption as "Exit program", while the closing of the
        // Filters window sets it to "Exit Program".
        EXPECT_EQ(tk::text(w, kExitButton), "Exit Program");
    });
}

// Show is pressed from the keyboard; Back brings the window again with the keyboard where it was when
// the window opened, on the first date option, and a fresh Show button.
TEST_F(FiltersTest, BackGivesTheKeyboardToTheFirstDateOptionAsWhenTheWindowOpened) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window f) {
            // Lets pending events run first, so that the keyboard has settled on its first control
            // before it is read.
            tk::testing::pump();
            EXPECT_EQ(tk::focusedControl(f), kThisMonthOption);
            tk::testing::click(f, 211);  // Salary
            // Moves the keyboard off the first date option. Otherwise the check after Back could
            // not tell a focus that was put back from one that had never moved.
            tk::setFocus(f, kShowButton);
            // No control is named, so the key goes to the focused one, and Space presses the Show
            // button.
            tk::testing::pressKey(f, 0, tk::VK_SPACE);
            ASSERT_FALSE(tk::isWindowVisible(f));
            EXPECT_THAT(rowMap(), ElementsAre(5));
            tk::testing::click(w, kExitButton);
            ASSERT_TRUE(tk::isWindowVisible(f));
            EXPECT_EQ(tk::focusedControl(f), kThisMonthOption);
            // The button must still be heard with its name and role after Back.
            EXPECT_EQ(tk::testing::accessibleLook(f, kShowButton),
                      (tk::testing::AccessibleLook{"Show", "push button"}));
        });
    });
}

TEST_F(FiltersTest, CancelAndTheCloseBoxCloseTheWindowAndRestoreExit) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        run("", [&](tk::Window w) {
            loadLedger(kExpenses, kIncomes, kLedger);
            // Set on the last line of the callback, after the window is gone. It shows that the
            // callback ran to its end and was not left early.
            bool returned = false;
            inFilters(w, [&](tk::Window f) {
                tk::testing::click(f, 200);
                EXPECT_THAT(showAndBack(w, f), ElementsAre(8, 2, 4, 1));
                if (closeBox)
                    tk::testing::closeBox(f);
                else
                    tk::testing::click(f, tk::IDCANCEL);
                // Lets what the closing has set off run before the window is checked.
                tk::testing::pump();
                EXPECT_FALSE(tk::isWindow(f));
                returned = true;
            });
            EXPECT_TRUE(returned);
            EXPECT_EQ(tk::text(w, kExitButton), "Exit Program");
            // The full list must be there afterwards too, not the four results shown earlier.
            EXPECT_EQ(rowCount(), 10);
        });
    }
}

TEST_F(FiltersTest, ClosingTheMainWindowEndsTheFiltersWindowAndItsLoop) {
    bool closed = false;
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window f) {
            // Closes the main window from inside the Filters window's own loop, so two loops have
            // to end. The run helper checks that the main window still exists before it ends it,
            // so it does not close it twice.
            tk::testing::closeBox(w);
            tk::testing::pump();
            EXPECT_FALSE(tk::isWindow(f));
            EXPECT_FALSE(tk::isWindow(w));
            closed = true;
        });
    });
    // Reached only if both loops ended, and true only if the checks in the callback were passed on
    // the way.
    EXPECT_TRUE(closed);
}

TEST_F(FiltersTest, EditAndDeleteFromAFilterResultChangeTheRightTransaction) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window f) {
            tk::testing::click(f, 210);  // Fun: 7, 4, 10 newest first
            tk::testing::click(f, kShowButton);
            ASSERT_THAT(rowMap(), ElementsAre(7, 4, 10));
            tk::listSelectRow(w, kMainList, 2);
            // The answer is queued before the click, because the question is put and answered
            // while the click is being handled.
            tk::testing::queueMessageBoxAnswer(tk::IDYES);
            tk::testing::click(w, kDeleteButton);
            EXPECT_EQ(ledger.transactionCount, 9);
            EXPECT_THAT(names(), ElementsAre("Into savings", "Old cinema"));
            // Deleting record 4 moves each later record down by one, so 7 becomes 6 and 10 becomes
            // 9. The rows still on screen must follow, or the next edit would open the wrong
            // transaction.
            EXPECT_THAT(rowMap(), ElementsAre(6, 9));
            for (int i = 1; i <= 9; ++i) EXPECT_NE(ledger.transactions(i).name.trimmed(), "Cinema and snacks");

            bool edited = false;
            // Registered before Edit is pressed, as the dialog opens and runs within that click.
            // In the dialog 153 is the name, 155 the amount and 157 Continue.
            tk::testing::onWindowOpen("Add Transaction", [&](tk::Window entry) {
                edited = true;
                tk::testing::pump();
                EXPECT_EQ(trimBlanks(tk::text(entry, 153)), "Old cinema");
                // Emptied first, so that the typed 15 replaces the old amount instead of being
                // added to it.
                tk::setText(entry, 155, "");
                tk::testing::typeText(entry, 155, "15");
                tk::testing::click(entry, 157);  // Continue
                // If Continue left the dialog open, Cancel ends it. The test then fails on the
                // amounts below instead of waiting in the dialog.
                if (tk::isWindow(entry)) tk::testing::click(entry, tk::IDCANCEL);
            });
            tk::listSelectRow(w, kMainList, 2);
            tk::testing::click(w, kEditButton);
            EXPECT_TRUE(edited);
            // The edited transaction is still record 9, now with 15 instead of 12. Record 6, the
            // other result, keeps its 100.
            EXPECT_FLOAT_EQ(ledger.transactions(9).amount, 15.0f);
            EXPECT_EQ(ledger.transactions(9).name.trimmed(), "Old cinema");
            EXPECT_FLOAT_EQ(ledger.transactions(6).amount, 100.0f);
        });
    });
}

TEST_F(FiltersTest, ShowReadsTheLedgerAsItIsWhenPressed) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window f) {
            tk::testing::click(f, 201);  // Fixed: 8, 2
            EXPECT_THAT(showAndBack(w, f), ElementsAre(8, 2));
            // Deleted and added while the window stays open.
            tk::listSelectRow(w, kMainList, 1);  // next year's rent, the newest
            // Makes sure that row 1 of the full list is the record meant before it is deleted.
            ASSERT_EQ(ledger.rowToRecord(1), 8);
            tk::testing::queueMessageBoxAnswer(tk::IDYES);
            tk::testing::click(w, kDeleteButton);
            // With record 8 deleted, nine records are left, so the two new ones become 10 and 11.
            // Only the first has a fixed category, Rent; the second is in Utilities.
            appendTransaction(ledger, record({20240314, "Rent top-up", 5, Expense, Cash, {{2, 5}}}));
            appendTransaction(ledger, record({20240314, "Power top-up", 5, Expense, Cash, {{3, 5}}}));
            // Appending changes only the ledger, so the main list is filled again to match it.
            fillMainList();
            EXPECT_THAT(showAndBack(w, f), ElementsAre(10, 2));
            // A category made fixed while the window is open counts too.
            ledger.expenseCategories(3).fixed = 1;
            // Utilities is category 3, so records 11 and 3 now count as fixed too. Records 10 and
            // 11 share a date and stand in record order.
            EXPECT_THAT(showAndBack(w, f), ElementsAre(10, 11, 2, 3));
            // Fewer transactions than when the window opened: nothing is read past them.
            ledger.transactionCount = 2;
            // The count and the array shrink together. Of the two records left, only 2 is fixed;
            // flags kept from an earlier Show would still point at 10 and 11.
            ledger.transactions.resize(2);
            fillMainList();
            EXPECT_THAT(showAndBack(w, f), ElementsAre(2));
        });
    });
}

TEST_F(FiltersTest, ASecondFiltersCommandOpensASecondWindow) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window first) {
            tk::testing::click(first, 205);
            // Opened from inside the first window's callback, so both windows are alive and their
            // loops are nested. The second must start with its own unchecked boxes and become the
            // one the global names.
            inFilters(w, [&](tk::Window second) {
                EXPECT_NE(second, first);
                EXPECT_EQ(filtersWindow, second);
                EXPECT_FALSE(tk::isChecked(second, 205));
                tk::testing::click(second, 206);
                tk::testing::click(second, kShowButton);
                EXPECT_THAT(rowMap(), ElementsAre(9));
                tk::testing::click(w, kExitButton);  // Back shows the newer window
                EXPECT_TRUE(tk::isWindowVisible(second));
                tk::testing::click(second, tk::IDCANCEL);
            });
            // Closing the newer window must not take the older one with it.
            EXPECT_TRUE(tk::isWindow(first));
            tk::testing::click(first, kShowButton);  // the older window still filters by its own boxes
            EXPECT_THAT(rowMap(), ElementsAre(7));
        });
    });
}

// 30 expense and 30 income categories: 67 bits, more than one 64-bit set holds.
TEST_F(FiltersTest, MoreThanFiftySevenCategoriesFilterAndStayReachable) {
    std::vector<Category> expenses, incomes;
    // Seven fixed bits and 60 categories make bits 0 to 66, so the last income categories fall
    // into a second 64-bit word.
    for (int k = 1; k <= 30; ++k) {
        expenses.push_back({"Expense " + std::to_string(k)});
        incomes.push_back({"Income " + std::to_string(k)});
    }
    std::vector<Tx> entries;
    for (int k = 1; k <= 30; ++k) {
        // Entries alternate, so "Spent k" is record 2k - 1 and "Earned k" is record 2k. The
        // expected lists below rest on this.
        entries.push_back({20240100 + k, "Spent " + std::to_string(k), 1, Expense, Cash, {{k, 1}}});
        // k % 28 + 1 stays within 1 to 28, so each date is a real day of February.
        entries.push_back({20240200 + k % 28 + 1, "Earned " + std::to_string(k), 1, Income, Cash, {{k, 1}}});
    }
    run("", [&](tk::Window w) {
        loadLedger(expenses, incomes, entries);
        inFilters(w, [&](tk::Window f) {
            // Bits count from 0, so the last of 7 + 30 + 30 boxes is bit 66. The ids jump on the
            // way: bit 50, Income 14, is box 250, but bit 51, Income 15, is box 1051, and bit 66
            // is 1066. The checks after the jump show that it keeps category boxes off the ids of
            // the options and buttons.
            const int lastIncomeBox = filterBoxId(6 + 30 + 30);
            EXPECT_EQ(lastIncomeBox, 1066);
            EXPECT_EQ(trimBlanks(tk::text(f, lastIncomeBox)), "Income 30");
            EXPECT_EQ(trimBlanks(tk::text(f, 250)), "Income 14");
            EXPECT_EQ(trimBlanks(tk::text(f, 1051)), "Income 15");
            EXPECT_TRUE(tk::isChecked(f, kAllTimeOption));  // the options keep their ids
            EXPECT_EQ(tk::text(f, kShowButton), "Show");
            // Both sides of each border are tried. Box 236 is bit 36, Expense 30, which is record
            // 59; box 237 is bit 37, Income 1, record 2. Box 1051 is Income 15, record 30.
            const struct {
                int box;
                std::vector<int> shown;
            } cases[] = {{236, {59}}, {237, {2}}, {lastIncomeBox, {60}}, {207, {1}}, {1051, {30}}};
            for (const auto& c : cases) {
                tk::testing::click(f, kClearButton);
                tk::testing::click(f, c.box);
                EXPECT_THAT(showAndBack(w, f), ElementsAreArray(c.shown)) << c.box;
            }
        });
    });
}

// scrolls says whether the longer column is too tall for the work area, so that the window needs a
// scroll bar.
struct CatalogSize {
    int expenses, incomes;
    bool scrolls;
};

// Every box and button can be brought into view, in a window no taller than the work area (800 pixels high
// offscreen), whatever the catalogs' sizes.
TEST_F(FiltersTest, EveryBoxAndButtonIsReachable) {
    // The longer column decides, not the total: 30 + 30 fits, while 60 + 10 does not, since 60
    // rows of 20 pixels are already 1200.
    const CatalogSize sizes[] = {{2, 1, false}, {1, 20, false}, {30, 30, false}, {60, 10, true}, {5, 80, true}};
    for (const CatalogSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.expenses) + " + " + std::to_string(size.incomes));
        // The categories may share one name, because the test finds the boxes by id.
        std::vector<Category> expenses(static_cast<std::size_t>(size.expenses), Category{"Spent"});
        std::vector<Category> incomes(static_cast<std::size_t>(size.incomes), Category{"Earned"});
        run("", [&](tk::Window w) {
            loadLedger(expenses, incomes, {});
            inFilters(w, [&](tk::Window f) {
                int ax, ay, aw, ah, cw, ch, fw, fh, x, y, width, height;
                tk::workArea(ax, ay, aw, ah);
                tk::clientSize(f, cw, ch);
                tk::frameExtents(f, fw, fh);
                // The frame is added because the client height alone leaves out the title bar and
                // borders.
                EXPECT_LE(ch + fh, ah);
                int ox, oy;
                tk::clientOrigin(f, ox, oy);
                EXPECT_GE(oy, ay);
                EXPECT_LE(oy + ch, ay + ah);        // moved up as far as its height needs
                EXPECT_EQ(cw > 620, size.scrolls);  // room for the scroll bar
                tk::controlRectInClient(f, kFiltersStatusBar, x, y, width, height);
                // Kept in a variable of its own, as y is overwritten for each control in the loop
                // below.
                const int statusTop = y;
                EXPECT_EQ(y + height, ch);
                std::vector<int> ids = {kClearButton, tk::IDCANCEL, kShowButton, kAllTimeOption};
                // One id for each bit: the seven fixed boxes and then the categories of both
                // catalogs.
                for (int bit = 0; bit < 7 + size.expenses + size.incomes; ++bit) ids.push_back(filterBoxId(bit));
                for (int id : ids) {
                    // Scrolled first and measured afterwards, in client coordinates, which tell
                    // where the control stands on screen after the scrolling. It must end above
                    // the status bar, as a control behind the bar could not be clicked.
                    tk::scrollIntoView(f, id);
                    tk::controlRectInClient(f, id, x, y, width, height);
                    EXPECT_GE(y, 0) << id;
                    EXPECT_LE(y + height, statusTop) << id;
                    EXPECT_LE(x + width, cw) << id;
                }
            });
        });
    }
}

TEST(TransactionFlags, WideSetsKeepEachCategorysBit) {
    LedgerState s;
    std::vector<Category> expenses, incomes;
    // Only the 60th category is essential, so the flag can reach transaction 1 from nowhere else.
    for (int k = 1; k <= 60; ++k) expenses.push_back({"E" + std::to_string(k), k == 60});
    for (int k = 1; k <= 5; ++k) incomes.push_back({"I" + std::to_string(k)});
    setCatalog(s.expenseCategories, s.expenseCount, expenses);
    setCatalog(s.incomeCategories, s.incomeCount, incomes);
    rebuildIndexMaps(s);
    s.transactions.recreate(3);
    s.transactionCount = 3;
    // The splits with ids 0 and 99 name no category and must set no bit, nor disturb a
    // neighbouring one.
    s.transactions(1) = record({20240101, "a", 1, Expense, Cash, {{60, 1}, {0, 1}, {99, 1}}});
    s.transactions(2) = record({20240101, "b", 1, Income, Cash, {{5, 1}}});
    s.transactions(3) = record({20240101, "c", 1, 9, Cash, {{57, 1}}});  // a kind no box stands for
    TransactionFlags flags;
    // Lays out 7 fixed bits, 60 expenses and 5 incomes: 72 bits, which take two words of 64.
    // Expense k is bit 6 + k, and income k is bit 66 + k.
    flags.build(s, 60, 5);
    EXPECT_EQ(flags.bits(), 72);
    EXPECT_EQ(flags.words(), 2);
    std::vector<int> bits1, bits2, bits3;
    for (int b = 0; b < 72; ++b) {
        if (flags.has(1, b)) bits1.push_back(b);
        if (flags.has(2, b)) bits2.push_back(b);
        if (flags.has(3, b)) bits3.push_back(b);
    }
    // Bit 66 lies in the second word and bit 63, expected for transaction 3, is the last of the
    // first, so both sides of the border between the words are covered.
    EXPECT_THAT(bits1, ElementsAre(0, 3, 66));  // essential, Expense, the 60th expense category
    EXPECT_THAT(bits2, ElementsAre(4, 71));     // Income, the 5th income category
    EXPECT_THAT(bits3, ElementsAre(63));        // the 57th expense category, no kind bit
    std::vector<std::uint64_t> mask(2, 0);
    // Bit 71 is bit 7 of the second word. The first word stays empty, so a selection that looked
    // only there would find nothing.
    mask[1] = std::uint64_t{1} << (71 - 64);
    EXPECT_THAT(flags.select(s, 1, mask), ElementsAre(2));
    // A window with fewer boxes than categories: the categories past them set no bit.
    flags.build(s, 50, 5);
    // With 50 expense boxes the sets hold 62 bits. Category 60 has no box, and its old bit must
    // not be left over from the build before.
    EXPECT_FALSE(flags.has(1, 66));
    // The essential flag still comes through category 60: leaving out a category's box does not
    // leave out its flags.
    EXPECT_TRUE(flags.has(1, 0));
    // The incomes move up to follow the 50 expenses, so the fifth is now bit 61 instead of 71.
    EXPECT_TRUE(flags.has(2, 7 + 50 + 4));
}

// A ledger large enough to be flagged and selected in pieces gives what one transaction at a time gives,
// also after a build of other widths left its words behind.
TEST(TransactionFlags, ALargeLedgerIsFlaggedAndSelectedAsOneTransactionAtATime) {
    LedgerState s;
    std::vector<Category> expenses, incomes;
    for (int k = 1; k <= 60; ++k) expenses.push_back({"E" + std::to_string(k)});
    for (int k = 1; k <= 5; ++k) incomes.push_back({"I" + std::to_string(k)});
    setCatalog(s.expenseCategories, s.expenseCount, expenses);
    setCatalog(s.incomeCategories, s.incomeCount, incomes);
    rebuildIndexMaps(s);
    constexpr int n = 200003;
    s.transactions.recreate(n);
    s.transactionCount = n;
    // Every seventh transaction is an income, so both kinds occur throughout the ledger, wherever
    // it may be divided.
    const auto kindOf = [](int i) { return i % 7 == 0 ? Income : Expense; };
    // Ids cycle through 1 to 5 for incomes and 1 to 60 for expenses. Transaction 59 is an expense
    // in category 60, and transaction 7 an income in category 3.
    const auto categoryOf = [&](int i) { return kindOf(i) == Income ? 1 + i % 5 : 1 + i % 60; };
    for (int i = 1; i <= n; ++i)
        s.transactions(i) = record({20200101 + i % 28, "x", 1, kindOf(i), Cash, {{categoryOf(i), 1}}});
    TransactionFlags flags;
    flags.build(s, 60, 5);
    // 59 bits fit in one word for each transaction, where the builds before and after need two.
    // The last build must therefore lay its words out anew and clear what the narrow one left.
    flags.build(s, 50, 2);
    flags.build(s, 60, 5);
    std::vector<std::uint64_t> mask(2, 0);
    mask[1] = (std::uint64_t{1} << (66 - 64)) | (std::uint64_t{1} << (69 - 64));  // expense 60, income 3
    std::vector<std::int32_t> expected;
    // Mismatches are counted and checked once, so a fault does not print a message for each of the
    // 200003 transactions.
    int wrongBits = 0;
    for (int i = 1; i <= n; ++i) {
        const bool e60 = kindOf(i) == Expense && categoryOf(i) == 60;
        const bool i3 = kindOf(i) == Income && categoryOf(i) == 3;
        wrongBits += flags.has(i, 66) != e60 || flags.has(i, 69) != i3 || flags.has(i, 3) != (kindOf(i) == Expense);
        // Collected by rising record number, so select must return that order too, whatever the
        // dates. The date test keeps the transactions with i % 28 of 14 or more, those of 15
        // January and later.
        if (s.transactions(i).date >= 20200115 && (e60 || i3)) expected.push_back(i);
    }
    EXPECT_EQ(wrongBits, 0);
    // Guards against a comparison of two lists that are empty or nearly so.
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(flags.select(s, 20200115, mask), expected);
}

}  // namespace

namespace {

// The full list as Back leaves it: the rows' transactions and their balances.
std::pair<std::vector<int>, std::vector<std::string>> fullList() {
    return {rowMap(), balances()};
}

// What a fresh fill of the ledger as it is now lists.
std::pair<std::vector<int>, std::vector<std::string>> freshList() {
    fillMainList();
    return fullList();
}

// Adds a transaction of a known name through the entry dialog, from whatever the main list shows.
void addThroughDialog(tk::Window main, const std::string& date, const std::string& amount) {
    bool ran = false;
    // The callback is set before Add is pressed, since the dialog opens and runs inside that
    // click. Fields 151, 153 and 155 take the date, the name and the amount.
    tk::testing::onWindowOpen("Add Transaction", [&](tk::Window entry) {
        ran = true;
        tk::testing::pump();
        tk::setText(entry, 151, date);
        tk::testing::typeText(entry, 153, "Power");
        tk::setText(entry, 155, amount);
        tk::testing::click(entry, 157);  // Continue
        // Ends a dialog that Continue did not accept. The comparisons of the lists then fail
        // instead of the test waiting.
        if (tk::isWindow(entry)) tk::testing::click(entry, tk::IDCANCEL);
    });
    tk::testing::click(main, kAddButton);
    EXPECT_TRUE(ran);
}

}  // namespace

// Back gives the full list back as it was before the results, or, when the ledger changed in between,
// as a fresh fill lists it: the same rows and balances either way.
TEST_F(FiltersTest, BackListsWhatAFreshFillWould) {
    run("", [&](tk::Window w) {
        std::vector<Tx> entries = kLedger;
        // The oldest row by date, with a name from which balances are counted, so a wrong order or
        // a missing row shows in the balances too.
        entries.push_back({20200101, "Beginning balance", 500, Income, NoPayment, {}});
        loadLedger(kExpenses, kIncomes, entries);
        addThroughDialog(w, "3/1/24", "12.34");  // a row of the entry's own among them
        // Kept before freshList runs, as that fills the list anew and would wipe out the rows
        // under test.
        const auto before = fullList();
        ASSERT_EQ(before, freshList());
        addThroughDialog(w, "3/1/24", "12.34");
        const auto added = fullList();

        search(w, "o");
        tk::testing::click(w, kExitButton);
        EXPECT_EQ(fullList(), added);

        inFilters(w, [&](tk::Window f) {
            tk::testing::click(f, 201);  // Fixed
            tk::testing::click(f, kShowButton);
            tk::testing::click(f, 210);  // and Fun: a second Show before any Back
            tk::testing::click(f, kShowButton);
            // The second Show works on the whole ledger, not on the rows left by the first: Fixed
            // gives 8 and 2, and Fun adds 7, 4 and 10. One Back is then enough to return to the
            // full list.
            EXPECT_THAT(rowMap(), ElementsAre(8, 2, 7, 4, 10));
            tk::testing::click(w, kExitButton);
            EXPECT_EQ(fullList(), added);
            // Deleted inside the results: Back lists the ledger without it.
            tk::testing::click(f, kShowButton);
            tk::listSelectRow(w, kMainList, 2);
            tk::testing::queueMessageBoxAnswer(tk::IDYES);
            tk::testing::click(w, kDeleteButton);
            tk::testing::click(w, kExitButton);
            const auto afterDelete = fullList();
            // The list kept from before the results still has the deleted row, so Back may not
            // simply put it back.
            EXPECT_EQ(afterDelete.first.size(), added.first.size() - 1);
            EXPECT_EQ(afterDelete, freshList());
        });

        // Added from a results view: the entry takes the full list back first.
        search(w, "o");
        addThroughDialog(w, "2/1/24", "5");
        // The caption shows that the results view has ended by itself, without Back being pressed.
        EXPECT_EQ(tk::text(w, kExitButton), "Exit program");
        const auto afterAdd = fullList();
        EXPECT_EQ(afterAdd, freshList());
        // The ledger replaced behind a results view: Back lists the new one.
        search(w, "o");
        ledger.transactionCount = 3;
        ledger.transactions.resize(3);
        tk::testing::click(w, kExitButton);
        EXPECT_EQ(rowCount(), 3);
        EXPECT_EQ(fullList(), freshList());
    });
}

TEST_F(FiltersTest, EachCategoryBoxKeepsTheCategoryItNamesWhenSettingsInsertsOneBeforeIt) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        inFilters(w, [&](tk::Window f) {
            bool edited = false;
            // The Settings window opens within the menu command, so its callback has to be set
            // first.
            tk::testing::onWindowOpen(kSettingsTitle, [&](tk::Window s) {
                edited = true;
                tk::testing::pump();
                // With Groceries chosen, Add, the new name and Add again put Toys second, which
                // moves Rent, Utilities and Fun down by one.
                tk::testing::chooseComboItem(s, kSettingsNameBox, 1);
                tk::testing::click(s, kSettingsAdd);
                tk::testing::typeText(s, kSettingsNameBox, "Toys");
                tk::testing::click(s, kSettingsAdd);
                tk::testing::closeBox(s);
            });
            tk::testing::menuCommand(w, kCmdSettings);
            ASSERT_TRUE(edited);
            // Utilities was category 3. Finding it at 4 confirms that the insertion came before
            // it, without which the test would prove nothing.
            ASSERT_EQ(trimBlanks(ledger.expenseCategories(4).name.raw()), "Utilities");
            tk::testing::click(f, filterBoxId(kFirstCategoryBit + 3));  // the box named "Fun"
            // The box was made for category 4, and Fun is now category 5. A box that kept the bare
            // number would list Utilities, record 3; the one named Fun must still find 7, 4 and
            // 10.
            EXPECT_THAT(showAndBack(w, f), ElementsAre(7, 4, 10));
        });
    });
}

TEST_F(FiltersTest, CancelWithSearchResultsShownLeavesTheWayBack) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        search(w, "cinema");
        ASSERT_EQ(rowCount(), 2);
        // Cancelled without pressing Show, so the search results on screen are not the window's
        // own and must be left alone.
        inFilters(w, [&](tk::Window f) { tk::testing::click(f, tk::IDCANCEL); });
        EXPECT_EQ(rowCount(), 2);
        EXPECT_EQ(tk::text(w, kExitButton), "Back");
        // The same button ends the program when no results are shown, so the next check makes sure
        // that the main window is still there.
        tk::testing::click(w, kExitButton);  // Back, not the end of the program
        EXPECT_TRUE(tk::isWindow(w));
        EXPECT_EQ(rowCount(), 10);
        EXPECT_EQ(tk::title(w), kMainTitle);
        EXPECT_EQ(tk::text(w, kExitButton), "Exit program");
    });
}
