// The calendar: its month arithmetic, title, dragging, picking a day, and the entry dialog's button.
#include "tests/entry/entry_test_support.h"

using namespace entrytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// What one painted month shows; firstColumn stays -1 if no 1 is found in the top row of days.
struct MonthView {
    std::string title;
    std::string year;
    int firstColumn = -1;
    int lastDay = 0;
    std::vector<std::pair<int, int>> rings;  // ring origins
};

// Reads the month back from the recorded drawing calls, telling the title from the days by their
// height in the window. It checks fonts and colours on the way, so each test that uses it checks
// them too.
MonthView readMonth(tk::Window w) {
    MonthView v;
    v.year = tk::text(w, kYearLabel);
    const tk::testing::PaintRecord p = tk::testing::paint(w);
    for (const auto& t : p.texts) {
        // The band is also painted with a text of blanks at this height, which must not be taken
        // for the title.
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
            // Columns are 21 wide and begin at 2: a 1 drawn at x = 107 gives 105 / 21 = 5, a
            // Friday.
            if (day == 1 && t.y == 43) v.firstColumn = (t.x - 2) / 21;
            // The highest number seen is the month's length, whatever order the days are painted
            // in.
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

// Covers leap years (2000 has a 29th of February, 2100 has not), paging over the turn of the year
// both ways, and the way back to the selected month.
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
    // A ring stands at (6 + 21 * column, 40 + 15 * row). For 15 February 2024 the month starts in
    // column 4, so the day is cell 4 + 14 = 18, row 2 and column 4, which gives (90, 70).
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
        // Today must be set before the calendar opens, as it opens on today's month.
        setTodayForTesting(c.today);
        inCalendar([&](tk::Window w) {
            for (int id : c.clicks) tk::testing::click(w, id);
            const MonthView v = readMonth(w);
            EXPECT_EQ(trimBlanks(v.title), c.title);
            EXPECT_EQ(v.year, c.year);
            EXPECT_EQ(v.firstColumn, c.firstColumn);
            EXPECT_EQ(v.lastDay, c.days);
            // The ring marks today, so it is missing while another month is shown and comes back
            // with its own.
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
        // The first text painted is the band itself, twelve blanks on the title's background
        // colour; the title follows over it.
        EXPECT_EQ(p.texts[0].text, std::string(12, ' '));
        EXPECT_EQ(p.texts[0].x, 20);
        EXPECT_EQ(p.texts[1].text, "May");
        const int width = tk::textWidth(p.texts[1].font, "May");
        // Half of the room left over goes before the title, with halves rounded to even: a title
        // 33 wide would give 43.5 and so 44.
        EXPECT_EQ(p.texts[1].x, 20 + static_cast<int>(roundHalfEven((120 - width) / 2.0)));
        // The band runs from 20 (under the "<" label) to 140, up to the ">" label, with no gap before it.
        EXPECT_EQ(tk::textWidth(p.texts[0].font, p.texts[0].text), 120);
        // 139 is the band's last column of pixels and 140 the first one beyond it.
        for (int x : {22, 100, 139}) EXPECT_EQ(tk::testing::pixelAt(w, x, 4), 0x0000FFu) << x;
        EXPECT_NE(tk::testing::pixelAt(w, 140, 4), 0x0000FFu);
        int cells = 0, blanks = 0;
        for (const auto& t : p.texts) {
            if (t.y < 43) continue;
            ++cells;
            if (t.text == "      ") ++blanks;
        }
        // The grid has six weeks of seven cells. The three cells before the 1st are not painted at
        // all, while the 39 - 31 = 8 after the 31st are painted as blanks.
        EXPECT_EQ(cells, 42 - 3);  // May 2024 starts on a Wednesday
        EXPECT_EQ(blanks, cells - 31);
    });
}

TEST_F(EntryTest, DraggingTheCalendarsBackgroundMovesIt) {
    setTodayForTesting(20240315);
    inCalendar([](tk::Window w) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        tk::windowPosition(w, x0, y0);
        // Six rows of 15 from y = 43 end at 133, so y = 150 is clear of the days.
        tk::testing::mouseDrag(w, 80, 150, 30, 20);  // below the day grid
        tk::windowPosition(w, x1, y1);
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
    // The cell comes from rounding: column round((x - 2) / 21), row round((y - 38) / 15), and day
    // = 7 * (row - 1) + column - 5 for this month. (79, 94) gives column 4 and row 4, so 21 + 4 -
    // 5 = 20; (67, 94) gives column 3 and so 19. (16, 49) gives -4 and (79, 124) gives 34, which
    // are no days of March.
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
            // Asked while the script still runs: a picked day closes the window at once, a refused
            // point leaves it open.
            EXPECT_EQ(tk::isWindow(w), c.picked == nullptr);
        });
        EXPECT_EQ(picked, c.picked ? c.picked : "");
    }
    // Enter returns the selected date, today; "x" cancels.
    EXPECT_EQ(inCalendar([](tk::Window w) { tk::testing::pressKey(w, 0, tk::VK_RETURN); }), "03-15-2024");
    // Paging alone does not change the selected date, and going back to its month leaves Enter
    // with the same answer.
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
        // The hook has to be set before the button is clicked, because the click returns only
        // after the calendar has closed again.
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
        // Rent is a new name here, so Continue asks about it; the answer must be waiting before
        // the click.
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kContinueButton);
    });
    EXPECT_EQ(ledger.transactions(1).date, 20240207);
}
