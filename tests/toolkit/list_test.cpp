// List views: rows, the stable sorts, padded cells, selection and hit testing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace tk;
namespace tt = tk::testing;

// Drives a three-column list in a real dialog and checks what it stores, shows, draws and reports.
// Rows usually enter through the fixture's fill, which tags each with its starting position; after
// a sort or a delete, order reads the tags back, so one vector of numbers shows where every row
// went. The window's handler records its messages, from which the click and selection tests count
// notifications or take mouse positions. Rows and columns count from 1, and row 0 stands for none.
constexpr int kList = 101;

class ListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setDefaultFont("Arial", 10);
        w = createDialog(0, "Lists", 0, 0, 500, 300);
        addControl(w, Control::ListView, kList, "", 10, 10, 480, 250, LVS_SINGLESEL | LVS_NOSORTHEADER,
                   LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        listAddColumn(w, kList, "Date", 80, Align::Left);
        listAddColumn(w, kList, "Name", 200, Align::Center);
        listAddColumn(w, kList, "Amount", 80, Align::Center);
        showModeless(w, [this](Window, const Message& m) {
            messages.push_back(m);
            return 0;
        });
    }
    // Each row's data is its 1-based position in rows, so a later order() of {3, 1, 2} means the
    // third row given now comes first.
    void fill(const std::vector<std::vector<std::string>>& rows) {
        listSetRows(w, kList, static_cast<int>(rows.size()), [&](int r, std::vector<Cell>& cells, long long& data) {
            for (size_t c = 0; c < rows[r - 1].size(); ++c) cells[c].text = rows[r - 1][c];
            data = r;
        });
    }
    std::vector<long long> order() {
        std::vector<long long> out;
        for (int r = 1; r <= listRowCount(w, kList); ++r) out.push_back(listRowData(w, kList, r));
        return out;
    }
    // Counts over everything recorded so far, so a test that wants to show nothing new arrived
    // compares with a count taken earlier.
    int count(int code) {
        int n = 0;
        for (auto& m : messages)
            if (m.message == WM_NOTIFY && m.id == kList && m.code == code) ++n;
        return n;
    }
    Window w = 0;
    std::vector<Message> messages;
};

// Compared as plain text, 12-31-2023 would come after 11-30-2024; the expected order holds only
// when the year decides first. The three rows of 01-05-2024 stay 1, 3, 5 in both directions, which
// a descending sort made by reversing an ascending one would turn into 5, 3, 1.
TEST_F(ListTest, DateSortComparesYearFirstAndKeepsEqualDatesInTheirOrder) {
    fill({{"01-05-2024", "a"},
          {"12-31-2023", "b"},
          {"01-05-2024", "c"},
          {"02-01-2023", "d"},
          {"01-05-2024", "e"},
          {"11-30-2024", "f"}});
    listSortByDate(w, kList, 1, true);
    EXPECT_EQ(order(), (std::vector<long long>{6, 1, 3, 5, 2, 4}));
    listSortByDate(w, kList, 1, false);
    EXPECT_EQ(order(), (std::vector<long long>{4, 2, 1, 3, 5, 6}));
    EXPECT_EQ(listCellText(w, kList, 1, 2), "d");
}

TEST_F(ListTest, DateSortOfManyRowsMatchesAStableSortByYearMonthDay) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::pair<int, long long>> expected;
    // A fixed seed gives the same dates on every run; the unsigned arithmetic wraps by definition.
    unsigned seed = 7;
    for (int i = 1; i <= 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The shift leaves at most 24 bits, so the cast to int stays non-negative and the
        // remainders do too. Years run from 1999 to 2028, and days stop at 28 so that every month
        // has them.
        int y = 1999 + static_cast<int>(seed >> 8) % 30, m = 1 + static_cast<int>(seed >> 13) % 12,
            d = 1 + static_cast<int>(seed >> 18) % 28;
        char text[16];
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", m, d, y);
        rows.push_back({text});
        // The key orders like the date: 01-05-2024 becomes 20240105. The second number is the row
        // data that fill will assign.
        expected.push_back({y * 10000 + m * 100 + d, i});
    }
    fill(rows);
    for (bool descending : {true, false}) {
        auto want = expected;
        std::stable_sort(want.begin(), want.end(),
                         [descending](auto& a, auto& b) { return descending ? a.first > b.first : a.first < b.first; });
        listSortByDate(w, kList, 1, descending);
        auto got = order();
        ASSERT_EQ(got.size(), want.size());
        // Each sort starts from the order the previous one left; compare against that.
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i].second) << "row " << i + 1;
        for (size_t i = 0; i < want.size(); ++i) expected[i] = {want[i].first, want[i].second};
    }
}

// The three spellings of apple are equal to the sort, so rows 2, 3 and 5 keep that order whether
// they come before banana or after it.
TEST_F(ListTest, TextSortIsStableAndIgnoresCase) {
    fill({{"", "pear"}, {"", "Apple"}, {"", "apple"}, {"", "banana"}, {"", "APPLE"}});
    listSortByText(w, kList, 2, false);
    EXPECT_EQ(order(), (std::vector<long long>{2, 3, 5, 4, 1}));
    listSortByText(w, kList, 2, true);
    EXPECT_EQ(order(), (std::vector<long long>{1, 4, 2, 3, 5}));
}

// The literal for row 3 is split because c is a hex digit and would otherwise be read as part of
// the escape. Among the accented rows the second letters settle the ties: \x9Aka before \x8Aki,
// and \xE9cole before \xC9t\xE9.
TEST_F(ListTest, TextSortFoldsTheAccentedCapitalsOfTheCodePage) {
    // \xC9 and \xE9 are one letter, as are \x8A and \x9A; both sort after every ASCII letter.
    fill({{"", "\xC9t\xE9"},
          {"", "zoo"},
          {"",
           "\xE9"
           "cole"},
          {"", "\x8Aki"},
          {"", "\x9Aka"}});
    listSortByText(w, kList, 2, false);
    EXPECT_EQ(order(), (std::vector<long long>{2, 5, 4, 3, 1}));
}

// Newest first gives new, mid, old, so the row selected at 1 must be found selected at 3.
TEST_F(ListTest, SelectionStaysWithItsRowThroughASort) {
    fill({{"01-01-2020", "old"}, {"01-01-2024", "new"}, {"01-01-2022", "mid"}});
    tt::listClick(w, kList, 1, 2);
    EXPECT_EQ(listSelectedRow(w, kList), 1);
    EXPECT_GE(count(LVN_ITEMCHANGED), 1);
    EXPECT_EQ(count(NM_CLICK), 1);
    int changes = count(LVN_ITEMCHANGED);
    listSortByDate(w, kList, 1, true);
    EXPECT_EQ(listSelectedRow(w, kList), 3);
    EXPECT_EQ(listCellText(w, kList, 3, 2), "old");
    EXPECT_EQ(count(LVN_ITEMCHANGED), changes);  // the sort itself reports nothing
    tt::listDoubleClick(w, kList, 2);
    EXPECT_EQ(count(NM_DBLCLK), 1);
    EXPECT_EQ(listSelectedRow(w, kList), 2);
    listSelectRow(w, kList, 0);
    EXPECT_EQ(listSelectedRow(w, kList), 0);
}

// The second insert at row 1 pushes "b" down to row 2, and row 3 is then one past the end. The
// cell rewrites go from empty to long to short, with a neighbouring cell set in between, to show
// that a change of length leaves the neighbour's "7" alone.
TEST_F(ListTest, RowsCanBeInsertedDeletedAndChanged) {
    listInsertRow(w, kList, 1, {{"b"}}, 20);
    listInsertRow(w, kList, 1, {{"a"}}, 10);
    listInsertRow(w, kList, 3, {{"c"}, {"x"}}, 30);
    listInsertRow(w, kList, 99, {{"d"}}, 40);  // past the end: appended
    ASSERT_EQ(listRowCount(w, kList), 4);
    EXPECT_EQ(order(), (std::vector<long long>{10, 20, 30, 40}));
    EXPECT_EQ(listCellText(w, kList, 3, 2), "x");
    EXPECT_EQ(listCellText(w, kList, 3, 3), "");
    listSetCell(w, kList, 3, 2, "a longer text than before");
    listSetCell(w, kList, 3, 3, "7");
    listSetCell(w, kList, 3, 2, "short");
    EXPECT_EQ(listCellText(w, kList, 3, 2), "short");
    EXPECT_EQ(listCellText(w, kList, 3, 3), "7");
    listSelectRow(w, kList, 2);
    listDeleteRow(w, kList, 2);
    EXPECT_EQ(listSelectedRow(w, kList), 0);  // the selection went with its row, to no neighbour
    EXPECT_EQ(order(), (std::vector<long long>{10, 30, 40}));
    EXPECT_EQ(listCellText(w, kList, 2, 1), "c");
    listSetRowData(w, kList, 2, 99);
    EXPECT_EQ(listRowData(w, kList, 2), 99);
    EXPECT_EQ(listCellText(w, kList, 9, 1), "");  // out of range reads as empty
    listClear(w, kList);
    EXPECT_EQ(listRowCount(w, kList), 0);
    // Clearing takes the rows only; the columns stay.
    EXPECT_EQ(listColumnCount(w, kList), 3);
}

TEST_F(ListTest, ManyDeletesKeepTheRightRows) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 3000; ++i) rows.push_back({std::to_string(i)});
    fill(rows);
    // Delete every row but the multiples of 7, which squeezes the storage on the way.
    for (int r = listRowCount(w, kList); r >= 1; --r)
        if (listRowData(w, kList, r) % 7 != 0) listDeleteRow(w, kList, r);
    // The deletes run from the last row up, so none shifts a row still to be visited. 3000 / 7 is
    // 428, and the last row left holds 2996.
    ASSERT_EQ(listRowCount(w, kList), 3000 / 7);
    for (int r = 1; r <= listRowCount(w, kList); ++r) {
        ASSERT_EQ(listRowData(w, kList, r), 7 * r);
        ASSERT_EQ(listCellText(w, kList, r, 1), std::to_string(7 * r));
    }
}

// The blank-filling rule: n blanks, n = (|width| - text width) / blank width rounded to the nearest, n >= 0,
// so that the padded text, as drawn, ends within half a blank of the width.
TEST_F(ListTest, PaddedCellsFillTheirWidthInTheRightFont) {
    FontSpec nine;
    nine.face = "Arial";
    nine.points = 9;
    // A positive width puts the blanks after the text and measures in the list's font; a negative
    // one puts them before the text and measures in 9-point Arial. Each case must therefore be
    // checked with the blank of its own font.
    const int s = textWidth(w, kList, " ");
    const int s9 = textWidth(nine, " ");
    ASSERT_GT(s, 0);
    ASSERT_GT(s9, 0);
    struct Case {
        std::string text;
        int width;
    } cases[] = {
        {"Lunch", 220}, {"Groceries at the market", 220}, {"12.50", -70}, {"-1234.56", -70}, {"W", 100}, {"", 45},
        {"", -45}};
    for (const Case& c : cases) {
        std::string padded = padText(w, kList, c.text, c.width);
        const bool after = c.width > 0;
        const int blank = after ? s : s9;
        const int drawn = after ? textWidth(w, kList, padded) : textWidth(nine, padded);
        const size_t n = padded.size() - c.text.size();
        EXPECT_EQ(after ? padded.substr(0, c.text.size()) : padded.substr(n), c.text);
        // With blanks after, nothing but blanks may follow the text. With blanks before, the first
        // other character sits at index n, the number of blanks, unless the text is empty and the
        // whole string is blank.
        EXPECT_EQ(padded.find_first_not_of(' ', after ? c.text.size() : 0),
                  after ? std::string::npos : (c.text.empty() ? std::string::npos : n));
        // The padded text ends within half a blank of the width.
        EXPECT_LE(std::abs(drawn - std::abs(c.width)), (blank + 1) / 2) << c.text;
    }
    // A width of 0 gives an empty string even for a text that is not empty.
    EXPECT_EQ(padText(w, kList, "anything", 0), "");
    std::string wide(200, 'W');
    EXPECT_EQ(padText(w, kList, wide, 50), wide);  // too wide: no blanks, never cut
    EXPECT_EQ(padText(w, kList, wide, -50), wide);
}

// The pad belongs to the cell, not the column: setting a cell with a width pads the new text, and
// setting it without one leaves the text bare.
TEST_F(ListTest, CellsWithAPadShowPaddedAndReadRaw) {
    listSetRows(w, kList, 2, [](int r, std::vector<Cell>& cells, long long&) {
        cells[0].text = "x";
        cells[1] = {r == 1 ? "Lunch" : "Rent", 150};
        cells[2] = {"9.99", -60};
    });
    EXPECT_EQ(listCellText(w, kList, 1, 2), "Lunch");
    EXPECT_EQ(listCellShown(w, kList, 1, 2), padText(w, kList, "Lunch", 150));
    EXPECT_EQ(listCellShown(w, kList, 2, 3), padText(w, kList, "9.99", -60));
    EXPECT_NE(listCellShown(w, kList, 2, 3), "9.99");
    listSetCell(w, kList, 2, 3, "10.00", -60);
    EXPECT_EQ(listCellShown(w, kList, 2, 3), padText(w, kList, "10.00", -60));
    listSetCell(w, kList, 2, 3, "plain");
    EXPECT_EQ(listCellShown(w, kList, 2, 3), "plain");
}

TEST_F(ListTest, PaddedCellsWiderThanTheirColumnLosePaddingNotText) {
    // Amounts padded in the 9-point face come out wider than their column in the list's 10-point font.
    listSetRows(w, kList, 3, [](int r, std::vector<Cell>& cells, long long&) {
        cells[0].text = "12-31-2024";
        cells[1] = {r == 3 ? std::string(60, 'W') : "Corner Market", 190};
        cells[2] = {r == 1 ? "42.44" : "27600.12", -78};
    });
    for (int r = 1; r <= 2; ++r) {
        std::string drawn = tt::listCellDrawn(w, kList, r, 3);
        std::string raw = listCellText(w, kList, r, 3);
        // Checked first and fatally, because the sizes are unsigned and the subtraction below
        // would wrap if the drawn text were shorter.
        ASSERT_GE(drawn.size(), raw.size());
        EXPECT_EQ(drawn.substr(drawn.size() - raw.size()), raw) << "the amount is whole, at the right end";
        EXPECT_LT(drawn.size(), listCellShown(w, kList, r, 3).size()) << "some blanks were dropped";
        // Everything ahead of the amount is blank, so only padding was given up.
        EXPECT_EQ(drawn.find_first_not_of(' '), drawn.size() - raw.size());
    }
    EXPECT_EQ(tt::listCellDrawn(w, kList, 1, 2).rfind("Corner Market", 0), 0u);
    // A text that cannot fit at all is shown cut with an ellipsis.
    std::string longName = tt::listCellDrawn(w, kList, 3, 2);
    EXPECT_LT(longName.size(), 60u);
    // The ellipsis is the single byte \x85 of Windows-1252, not three dots.
    EXPECT_EQ(longName.back(), '\x85');
}

TEST_F(ListTest, HitTestAndRowsPerPageMatchWhatIsShown) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 100; ++i) rows.push_back({std::to_string(i), "n"});
    fill(rows);
    const int perPage = listRowsPerPage(w, kList);
    const int rowH = lineHeight(w, kList);
    // Loose bounds on a list 250 pixels high, leaving room for the header and for spacing between
    // lines. With a line height of 16, the page must hold more than 8 rows and fewer than 15.
    EXPECT_GT(perPage, 200 / (rowH + 8));
    EXPECT_LT(perPage, 250 / rowH);
    // A taken-over list reports clicks in its own client pixels; hit testing them finds the cell clicked.
    takeOverControl(w, kList);
    for (auto [row, column] : {std::pair{1, 1}, {3, 2}, {perPage, 3}}) {
        // Without this, a press left from an earlier round could stand in for a click that
        // reported none.
        messages.clear();
        tt::listClick(w, kList, row, column);
        const Message* down = nullptr;
        for (auto& m : messages)
            if (m.message == WM_LBUTTONDOWN && m.id == kList) down = &m;
        ASSERT_NE(down, nullptr);
        int r = 0, c = 0;
        listHitTest(w, kList, down->x, down->y, r, c);
        EXPECT_EQ(r, row);
        EXPECT_EQ(c, column);
    }
    // Starting at -1 shows that the call itself writes the 0 for a point on no row.
    int r = -1, c = -1;
    listHitTest(w, kList, 5, 2, r, c);  // on the header
    EXPECT_EQ(r, 0);
}

// The keyboard coming to the list and leaving it repaints only the focus frame: what the screen shows
// afterwards must still be the list as it draws itself afresh, frame drawn or gone.
TEST_F(ListTest, TheScreenShowsTheFocusFrameComeAndGo) {
    constexpr int kButton = 102;
    addControl(w, Control::PushButton, kButton, "Go", 10, 265, 50, 25);
    fill({{"01-05-2024", "a", "1.00"}, {"01-06-2024", "b", "2.00"}, {"01-07-2024", "c", "3.00"}});
    listSelectRow(w, kList, 2);
    const auto screenMatchesDrawing = [&] {
        tt::pump();
        return tt::screenBlock(w, 10, 10, 480, 250) == tt::pixelBlock(w, 10, 10, 480, 250);
    };
    // The focus starts on the button, which lies below the list and outside the compared block, to
    // get a picture without the frame.
    setFocus(w, kButton);
    ASSERT_TRUE(screenMatchesDrawing());
    // A strip one pixel wide from y = 150 to 259, the list's last line, so it crosses the bottom
    // edge where the frame runs. The check before it has already pumped the pending repaints.
    const std::vector<std::uint32_t> edgeWithout = tt::screenBlock(w, 10 + 240, 10 + 140, 1, 110);
    setFocus(w, kList);
    EXPECT_TRUE(screenMatchesDrawing());
    EXPECT_NE(tt::screenBlock(w, 10 + 240, 10 + 140, 1, 110), edgeWithout) << "the frame along the bottom edge";
    setFocus(w, kButton);
    EXPECT_TRUE(screenMatchesDrawing());
}

}  // namespace
