#include "tests/entry/entry_test_support.h"

using namespace entrytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Known names Gas, Gas station, Gasoline (in that order), Groceries.
const std::vector<Tx> kGas = {
    {20240101, "Gas", 10.0f, ::Expense, 1, {{3, 10.0f}}},
    {20240102, "Gas station", 20.0f, ::Expense, 2, {{3, 15.0f}, {4, 5.0f}}},
    {20240103, "Gasoline", 30.0f, ::Expense, 3, {{3, 30.0f}}},
    {20240220, "Gasoline", 45.0f, ::FromFund, 4, {{3, 45.0f}}},
    {20240110, "Gasoline", 99.0f, ::Expense, 5, {}},
    {20240104, "Groceries", 50.0f, ::Income, 1, {{2, 50.0f}}},
};

std::string shownSuggestion(tk::Window w) {
    if (!tk::isControlVisible(w, kSuggestionBox)) return "";
    EXPECT_FALSE(tk::isControlVisible(w, kDateBox));
    EXPECT_FALSE(tk::isControlVisible(w, kDateLabel));
    EXPECT_FALSE(tk::isControlVisible(w, kCalendarButton));
    return tk::text(w, kSuggestionBox);
}

}  // namespace

TEST_F(EntryTest, SuggestionsStepThroughNamesSharingTheTypedBeginningAndWrap) {
    loadLedger(kGas);
    ASSERT_THAT(ledger.transactionNames.raw(), ElementsAre("Gas", "Gas station", "Gasoline", "Groceries"));
    inDialog(0, [](tk::Window w) {
        // Each step: what the user does, then what the suggestion box shows ("" = hidden).
        struct Step {
            std::function<void()> act;
            const char* shows;
        };
        const std::vector<Step> steps = {
            {[&] { tk::testing::typeText(w, kNameBox, "g"); }, ""},
            {[&] { tk::testing::typeText(w, kNameBox, "A"); }, "Gas"},
            {[&] { tk::testing::typeText(w, kNameBox, "s"); }, "Gas station"},
            {[&] { tk::testing::pressKey(w, kNameBox, tk::VK_BACK); }, "Gasoline"},  // the search went on
            {[&] { tk::testing::typeText(w, kNameBox, "s"); }, "Gas"},               // and starts at the top
            {[&] { tk::testing::typeText(w, kNameBox, "x"); }, ""},
            {[&] { replaceText(w, kNameBox, "gr"); }, "Groceries"},
            {[&] { replaceText(w, kNameBox, "GA"); }, "Gas"},
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i].act();
            EXPECT_EQ(shownSuggestion(w), steps[i].shows)
                << "step " << i << ", name box '" << tk::text(w, kNameBox) << "'";
            if (*steps[i].shows == 0) {
                EXPECT_TRUE(tk::isControlVisible(w, kDateBox)) << "step " << i;
            }
        }
    });
}

TEST_F(EntryTest, EnterAcceptsASuggestionFromTheLatestTransactionOfThatName) {
    loadLedger(kGas);
    inDialog(0, [](tk::Window w) {
        tk::testing::typeText(w, kAmountBox, "1.23");
        tk::testing::typeText(w, kNameBox, "gaso");
        ASSERT_EQ(shownSuggestion(w), "Gasoline");
        tk::testing::pressKey(w, kAmountBox, tk::VK_RETURN);  // wherever the focus is
        EXPECT_EQ(tk::text(w, kNameBox), "Gasoline");
        EXPECT_EQ(shownSuggestion(w), "");
        EXPECT_TRUE(tk::isControlVisible(w, kDateBox));
        // The newest Gasoline is the From fund of 02-20.
        EXPECT_TRUE(tk::isChecked(w, kOptFromFund));
        EXPECT_FALSE(tk::isChecked(w, kOptExpense));
        EXPECT_EQ(tk::text(w, kAmountBox), "45.00");
        EXPECT_EQ(tk::comboSelected(w, kPaidBy), 4);
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 1);
        EXPECT_EQ(splitCell(w, 1, 1), "Fuel");
        EXPECT_EQ(splitCell(w, 1, 2), "");
        EXPECT_EQ(tk::focusedControl(w), kAmountBox);
        // The next Enter is an ordinary one again.
        tk::testing::pressKey(w, kAmountBox, tk::VK_RETURN);
        EXPECT_EQ(tk::focusedControl(w), kPaidBy);
    });
}

TEST_F(EntryTest, AcceptingCopiesACategoryOnlyFromASingleSplitAndOnlyWithRoomForIt) {
    loadLedger(kGas);
    struct Case {
        const char* typed;
        int rowsBefore;
        int rowsAfter;
    };
    for (const Case& c : {Case{"gas s", 0, 0}, Case{"gro", 0, 1}, Case{"gro", 4, 4}, Case{"gro", 3, 4}}) {
        SCOPED_TRACE(std::string(c.typed) + " with " + std::to_string(c.rowsBefore) + " rows");
        inDialog(0, [&](tk::Window w) {
            for (int i = 0; i < c.rowsBefore; ++i) tk::testing::chooseComboItem(w, kCategoryList, 1);
            tk::testing::typeText(w, kNameBox, c.typed);
            ASSERT_NE(shownSuggestion(w), "");
            tk::testing::pressKey(w, kNameBox, tk::VK_RETURN);
            EXPECT_EQ(tk::listRowCount(w, kSplitList), c.rowsAfter);
            if (c.rowsAfter > c.rowsBefore) {
                EXPECT_EQ(splitCell(w, c.rowsAfter, 1), "Gifts");  // Groceries is an income, split id 2
                EXPECT_TRUE(tk::isChecked(w, kOptIncome));
            }
        });
    }
}

TEST_F(EntryTest, ContinueWhileASuggestionShowsSavesTheNameAsTyped) {
    loadLedger(kGas);
    inDialog(0, [](tk::Window w) {
        tk::testing::typeText(w, kNameBox, "Gaso");
        ASSERT_EQ(shownSuggestion(w), "Gasoline");
        tk::testing::click(w, kContinueButton);  // a prefix of a known name: no question
    });
    EXPECT_THAT(tk::testing::messageBoxes(), IsEmpty());
    EXPECT_EQ(ledger.transactions(ledger.transactionCount).name.trimmed(), "Gaso");
    EXPECT_EQ(ledger.transactionNameCount, 4);
}

TEST_F(EntryTest, SplitAmountCellsAreTypedCommittedAndRestored) {
    inDialog(0, [](tk::Window w) {
        for (int i = 0; i < 3; ++i) tk::testing::chooseComboItem(w, kCategoryList, i + 1);
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 3);
        auto keys = [&](std::initializer_list<int> vks) {
            for (int vk : vks) tk::testing::pressKey(w, kSplitList, vk);
        };
        auto amounts = [&] {
            return std::vector<std::string>{splitCell(w, 1, 2), splitCell(w, 2, 2), splitCell(w, 3, 2)};
        };

        tk::testing::listClick(w, kSplitList, 1, 2);
        EXPECT_EQ(tk::focusedControl(w), kSplitList);
        EXPECT_EQ(tk::listSelectedRow(w, kSplitList), 1);
        keys({'1', '2', tk::VK_OEM_PERIOD, '5'});
        EXPECT_THAT(amounts(), ElementsAre("12.5", "", ""));
        tk::testing::pressKey(w, kSplitList, tk::VK_RETURN);
        EXPECT_THAT(amounts(), ElementsAre("   12.50   ", "", ""));

        keys({'7', '7', tk::VK_BACK, tk::VK_BACK});
        EXPECT_EQ(splitCell(w, 1, 2), "");
        keys({tk::VK_DOWN});  // typed and erased digits are dropped, the committed text comes back
        EXPECT_THAT(amounts(), ElementsAre("   12.50   ", "", ""));
        EXPECT_EQ(tk::listSelectedRow(w, kSplitList), 2);

        keys({tk::VK_NUMPAD0 + 3, tk::VK_DECIMAL});
        tk::testing::listClick(w, kSplitList, 3, 2);  // a click keeps what was typed so far
        keys({'4', tk::VK_BACK, '9'});
        EXPECT_THAT(amounts(), ElementsAre("   12.50   ", "3.", "3.9"));
        keys({tk::VK_DELETE});
        EXPECT_EQ(splitCell(w, 3, 2), "");

        keys({tk::VK_DOWN});  // on the last row: stays
        EXPECT_EQ(tk::listSelectedRow(w, kSplitList), 3);
        keys({tk::VK_UP, tk::VK_UP, tk::VK_UP});
        EXPECT_EQ(tk::listSelectedRow(w, kSplitList), 1);

        tk::testing::listClick(w, kSplitList, 2, 1);  // a Category cell takes no digits and no commit
        keys({'5'});
        tk::testing::pressKey(w, kSplitList, tk::VK_RETURN);
        EXPECT_EQ(splitCell(w, 2, 1), "Rent");
        EXPECT_EQ(splitCell(w, 2, 2), "3.");

        tk::testing::listClick(w, kSplitList, 2, 2);
        tk::testing::pressKey(w, kSplitList, tk::VK_RETURN);  // "3." commits as 3.00, four blanks a side
        EXPECT_EQ(splitCell(w, 2, 2), "    3.00    ");
        keys({'1', '2', '3', '4', '5', '6', '7'});
        tk::testing::pressKey(w, kSplitList, tk::VK_RETURN);  // wider than eight: no blanks
        EXPECT_EQ(splitCell(w, 2, 2), "1234567.00");

        tk::testing::click(w, kRemoveButton);  // row 2 is selected
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 2);
        EXPECT_EQ(splitCell(w, 2, 1), "Fuel");
        keys({'8'});  // the current cell went with its row
        EXPECT_THAT(std::vector<std::string>({splitCell(w, 1, 2), splitCell(w, 2, 2)}), ElementsAre("   12.50   ", ""));
    });
}

TEST_F(EntryTest, AFifthSplitIsRefused) {
    inDialog(0, [](tk::Window w) {
        for (int i = 1; i <= 4; ++i) tk::testing::chooseComboItem(w, kCategoryList, i);
        tk::testing::chooseComboItem(w, kCategoryList, 1);
        ASSERT_EQ(tk::listRowCount(w, kSplitList), 4);
        EXPECT_EQ(splitCell(w, 4, 1), "Fun");
        tk::testing::click(w, kRemoveButton);  // nothing selected: nothing removed
        EXPECT_EQ(tk::listRowCount(w, kSplitList), 4);
        tk::testing::listClick(w, kSplitList, 1, 1);
        tk::testing::click(w, kRemoveButton);
        tk::testing::chooseComboItem(w, kCategoryList, 1);
        EXPECT_EQ(tk::listRowCount(w, kSplitList), 4);
        EXPECT_EQ(splitCell(w, 1, 1), "Rent");
        EXPECT_EQ(splitCell(w, 4, 1), "Food");
    });
}

// ---- The calendar ----------------------------------------------------------------------------------

namespace {

struct MonthView {
    std::string title;
    std::string year;
    int firstColumn = -1;
    int lastDay = 0;
    std::vector<std::pair<int, int>> rings;  // ring origins
};

MonthView readMonth(tk::Window w) {
    MonthView v;
    v.year = tk::text(w, kYearLabel);
    const tk::testing::PaintRecord p = tk::testing::paint(w);
    for (const auto& t : p.texts) {
        if (t.y == 2 && trimBlanks(t.text) != "") {
            v.title = t.text;
            EXPECT_EQ(t.font.face, "Courier New");
            EXPECT_EQ(t.textRgb, 0xFFFFFFu);
            EXPECT_EQ(t.backgroundRgb, 0x0000FF);
        }
        if (t.y >= 43 && trimBlanks(t.text) != "") {
            EXPECT_EQ(t.text.size(), 3u);
            EXPECT_EQ(t.font.face, "Courier New");
            const int day = std::stoi(trimBlanks(t.text));
            if (day == 1 && t.y == 43) v.firstColumn = (t.x - 2) / 21;
            v.lastDay = std::max(v.lastDay, day);
        }
    }
    for (const auto& b : p.bitmaps) {
        EXPECT_EQ(b.resource, "todayBM");
        EXPECT_TRUE(b.andCombined);
        EXPECT_EQ(b.width, 24);
        v.rings.push_back({b.x, b.y});
    }
    return v;
}

}  // namespace

TEST_F(EntryTest, CalendarMonthArithmetic) {
    struct Case {
        int today;
        std::vector<int> clicks;  // kPrevMonth "<", kNextMonth ">", kSelectedMonth "@"
        const char* title;
        const char* year;
        int firstColumn;
        int days;
        bool ring;
        int ringX = 0, ringY = 0;  // where today's ring is drawn
    };
    const Case cases[] = {
        {20240215, {}, "February", "2024", 4, 29, true, 90, 70},
        {21000201, {}, "February", "2100", 1, 28, true, 27, 40},
        {20000229, {}, "February", "2000", 2, 29, true, 48, 100},
        {20240110, {kPrevMonth}, "December", "2023", 5, 31, false},
        {20240110, {kPrevMonth, kNextMonth}, "January", "2024", 1, 31, true, 69, 55},
        {20231205, {kNextMonth}, "January", "2024", 1, 31, false},
        {20231205, {kNextMonth, kNextMonth, kNextMonth, kSelectedMonth}, "December", "2023", 5, 31, true, 48, 55},
        {20240415, {kPrevMonth, kPrevMonth}, "February", "2024", 4, 29, false},
        {20240905, {}, "September", "2024", 0, 30, true, 90, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.today) + " after " + std::to_string(c.clicks.size()) + " clicks");
        setTodayForTesting(c.today);
        inCalendar([&](tk::Window w) {
            for (int id : c.clicks) tk::testing::click(w, id);
            const MonthView v = readMonth(w);
            EXPECT_EQ(trimBlanks(v.title), c.title);
            EXPECT_EQ(v.year, c.year);
            EXPECT_EQ(v.firstColumn, c.firstColumn);
            EXPECT_EQ(v.lastDay, c.days);
            if (c.ring) {
                EXPECT_THAT(v.rings, ElementsAre(std::make_pair(c.ringX, c.ringY)));
            } else {
                EXPECT_THAT(v.rings, IsEmpty());
            }
        });
    }
}

TEST_F(EntryTest, CalendarTitleIsCentredInTheBand) {
    setTodayForTesting(20240515);
    inCalendar([](tk::Window w) {
        const auto p = tk::testing::paint(w);
        ASSERT_GE(p.texts.size(), 2u);
        EXPECT_EQ(p.texts[0].text, std::string(12, ' '));
        EXPECT_EQ(p.texts[0].x, 20);
        EXPECT_EQ(p.texts[1].text, "May");
        const int width = tk::textWidth(p.texts[1].font, "May");
        EXPECT_EQ(p.texts[1].x, 20 + static_cast<int>(roundHalfEven((120 - width) / 2.0)));
        // The band runs from 20 (under the "<" label) to 140, up to the ">" label, with no gap before it.
        EXPECT_EQ(tk::textWidth(p.texts[0].font, p.texts[0].text), 120);
        for (int x : {22, 100, 139}) EXPECT_EQ(tk::testing::pixelAt(w, x, 4), 0x0000FFu) << x;
        EXPECT_NE(tk::testing::pixelAt(w, 140, 4), 0x0000FFu);
        int cells = 0, blanks = 0;
        for (const auto& t : p.texts) {
            if (t.y < 43) continue;
            ++cells;
            if (t.text == "      ") ++blanks;
        }
        EXPECT_EQ(cells, 42 - 3);  // May 2024 starts on a Wednesday
        EXPECT_EQ(blanks, cells - 31);
    });
}

TEST_F(EntryTest, DraggingTheCalendarsBackgroundMovesIt) {
    setTodayForTesting(20240315);
    inCalendar([](tk::Window w) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        tk::testing::windowPosition(w, x0, y0);
        tk::testing::mouseDrag(w, 80, 150, 30, 20);  // below the day grid
        tk::testing::windowPosition(w, x1, y1);
        EXPECT_EQ(x1 - x0, 30);
        EXPECT_EQ(y1 - y0, 20);
    });
}

TEST_F(EntryTest, CalendarPicksByDoubleClickAndRefusesPointsOffTheMonth) {
    // March 2024 starts on a Friday (column 5); the 20th sits in row 3, column 3, at (65, 88).
    struct Case {
        int x, y;
        const char* picked;  // nullptr: refused, the calendar stays open
    };
    const Case cases[] = {
        {79, 94, "03-20-2024"},   // on the digits
        {67, 94, "03-19-2024"},   // the blank left part of the cell: the day before
        {121, 49, "03-01-2024"},  // the 1st
        {16, 124, "03-31-2024"},  // the 31st, row 5 column 0
        {10, 10, nullptr},        // title band
        {16, 49, nullptr},        // an empty cell before the 1st
        {79, 124, nullptr},       // an empty cell after the 31st
    };
    setTodayForTesting(20240315);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const std::string picked = inCalendar([&](tk::Window w) {
            tk::testing::doubleClick(w, c.x, c.y);
            EXPECT_EQ(tk::isWindow(w), c.picked == nullptr);
        });
        EXPECT_EQ(picked, c.picked ? c.picked : "");
    }
    // Enter returns the selected date, today; "x" cancels.
    EXPECT_EQ(inCalendar([](tk::Window w) { tk::testing::pressKey(w, 0, tk::VK_RETURN); }), "03-15-2024");
    EXPECT_EQ(inCalendar([](tk::Window w) {
                  tk::testing::click(w, kNextMonth);
                  tk::testing::click(w, kSelectedMonth);
                  tk::testing::pressKey(w, 0, tk::VK_RETURN);
              }),
              "03-15-2024");
    EXPECT_EQ(inCalendar([](tk::Window w) { tk::testing::click(w, tk::IDCANCEL); }), "");
}

TEST_F(EntryTest, CalendarButtonFillsTheDateBoxAndCancelLeavesIt) {
    setTodayForTesting(20240315);
    inDialog(0, [](tk::Window w) {
        replaceText(w, kDateBox, "1/1/23");
        tk::testing::onWindowOpen(kCalendarTitle, [](tk::Window c) {
            tk::testing::pump();
            tk::testing::click(c, tk::IDCANCEL);
        });
        tk::testing::click(w, kCalendarButton);
        EXPECT_EQ(tk::text(w, kDateBox), "1/1/23");
        tk::testing::onWindowOpen(kCalendarTitle, [](tk::Window c) {
            tk::testing::pump();
            tk::testing::click(c, kPrevMonth);    // February 2024, starts on Thursday
            tk::testing::doubleClick(c, 79, 64);  // the digits of the 7th
        });
        tk::testing::click(w, kCalendarButton);
        // c = round(77/21) = 4, r = round(26/15) = 2: day = 7 + 4 - 4 = 7.
        EXPECT_EQ(tk::text(w, kDateBox), "02-07-2024");
        tk::testing::typeText(w, kNameBox, "Rent");
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kContinueButton);
    });
    EXPECT_EQ(ledger.transactions(1).date, 20240207);
}
