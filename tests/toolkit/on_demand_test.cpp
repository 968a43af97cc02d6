// On-demand list rows (cells asked for when read or drawn, own cells in front of them) and inserting a
// row in date order, which must give what a stable date sort with the row added last gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace tk;
namespace tt = tk::testing;

constexpr int kList = 101;

class OnDemandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setDefaultFont("Arial", 10);
        w = createDialog(0, "On demand", 0, 0, 500, 300);
        addControl(w, Control::ListView, kList, "", 10, 10, 480, 250, LVS_SINGLESEL | LVS_NOSORTHEADER,
                   LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        listAddColumn(w, kList, "Date", 80, Align::Left);
        listAddColumn(w, kList, "Name", 200, Align::Center);
        listAddColumn(w, kList, "Number", 80, Align::Center);
        showModeless(w, [](Window, const Message&) { return 0; });
    }
    void TearDown() override {
        endDialog(w);
        tt::pump();
    }
    // Rows show names[row - 1] through a map the test keeps, and their number in column 3.
    void showOnDemand(std::vector<double> numbers = {}) {
        listSetOnDemandRows(
            w, kList, static_cast<int>(names.size()),
            [this](const RowRef& r, int column, Cell& cell) {
                ++asked;
                // Found through the row, or through the row's data once the test has given the rows theirs.
                const long long at = r.data != 0 ? r.data : r.row;
                if (at < 1 || at > static_cast<long long>(names.size())) return;
                if (column == 1) cell.text = dates[static_cast<std::size_t>(at - 1)];
                if (column == 2) {
                    cell.text = names[static_cast<std::size_t>(at - 1)];
                    cell.pad = 150;
                }
                if (column == 3 && !std::isnan(r.number)) cell.text = std::to_string(static_cast<int>(r.number));
            },
            std::move(numbers));
    }
    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (int r = 1; r <= listRowCount(w, kList); ++r) out.push_back(listCellText(w, kList, r, c));
        return out;
    }
    Window w = 0;
    std::vector<std::string> dates, names;
    int asked = 0;
};

TEST_F(OnDemandTest, CellsComeFromTheSourceAndOwnCellsStayWithTheirRows) {
    dates = {"01-01-2024", "01-02-2024", "01-03-2024"};
    names = {"a", "b", "c"};
    showOnDemand({1, 2, std::nan("")});
    EXPECT_TRUE(listIsOnDemand(w, kList));
    EXPECT_EQ(listRowCount(w, kList), 3);
    EXPECT_EQ(column(2), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(column(3), (std::vector<std::string>{"1", "2", ""}));
    // Padded as a stored cell with the same pad would be, and drawn as asked.
    EXPECT_EQ(listCellShown(w, kList, 1, 2), padText(w, kList, "a", 150));
    EXPECT_EQ(tt::listCellDrawn(w, kList, 2, 2).rfind("b", 0), 0u);

    // An own cell shadows the source and moves with its row; an inserted row keeps all its cells.
    listSetCell(w, kList, 2, 2, "own b");
    listInsertRow(w, kList, 1, {{"12-31-2023"}, {"stored"}});
    names.insert(names.begin(), "(source of the stored row)");
    dates.insert(dates.begin(), "");
    EXPECT_EQ(column(2), (std::vector<std::string>{"stored", "a", "own b", "c"}));
    EXPECT_EQ(column(3), (std::vector<std::string>{"", "1", "2", ""}));
    EXPECT_EQ(listRowsWithOwnCells(w, kList), (std::vector<int>{1, 3}));
    listDeleteRow(w, kList, 2);
    names.erase(names.begin() + 1);
    dates.erase(dates.begin() + 1);
    EXPECT_EQ(column(2), (std::vector<std::string>{"stored", "own b", "c"}));
    EXPECT_EQ(listRowsWithOwnCells(w, kList), (std::vector<int>{1, 2}));

    // Numbers follow their rows and can be rewritten in a block.
    listSetRowNumbers(w, kList, 2, {7, 8});
    EXPECT_EQ(column(3), (std::vector<std::string>{"", "7", "8"}));
    EXPECT_EQ(listRowNumber(w, kList, 3), 8);
    EXPECT_TRUE(std::isnan(listRowNumber(w, kList, 1)));

    // Stored rows again: the on-demand mode ends.
    listSetRows(w, kList, 1, [](int, std::vector<Cell>& cells, long long&) { cells[1].text = "plain"; });
    EXPECT_FALSE(listIsOnDemand(w, kList));
    EXPECT_EQ(column(2), (std::vector<std::string>{"plain"}));
}

TEST_F(OnDemandTest, OnlyTheRowsDrawnAreAskedFor) {
    dates.assign(100000, "01-01-2024");
    names.assign(100000, "x");
    showOnDemand();
    tt::pump();
    tt::paint(w);
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 1000);
}

TEST_F(OnDemandTest, DateSortCarriesDataNumbersOwnCellsAndTheSelection) {
    dates = {"01-05-2024", "12-31-2023", "01-05-2024", "11-30-2024"};
    names = {"a", "b", "c", "d"};
    showOnDemand({10, 20, 30, 40});
    for (int r = 1; r <= 4; ++r) listSetRowData(w, kList, r, r);
    listSetCell(w, kList, 3, 2, "own c");
    listSelectRow(w, kList, 2);
    listSortByDate(w, kList, 1, true);
    std::vector<long long> data;
    for (int r = 1; r <= 4; ++r) data.push_back(listRowData(w, kList, r));
    EXPECT_EQ(data, (std::vector<long long>{4, 1, 3, 2}));
    EXPECT_EQ(listRowNumber(w, kList, 1), 40);
    EXPECT_EQ(listRowsWithOwnCells(w, kList), (std::vector<int>{3}));
    EXPECT_EQ(listSelectedRow(w, kList), 4);
    EXPECT_TRUE(listIsSortedByDate(w, kList, 1, true));
    EXPECT_FALSE(listIsSortedByDate(w, kList, 1, false));
}

// Inserting by date against the old way (append, then a stable sort), in stored and on-demand lists,
// with many equal dates, and after the order was forgotten.
TEST_F(OnDemandTest, InsertByDateGivesWhatAStableSortGives) {
    std::mt19937 random(5);
    auto randomDate = [&] {
        char b[16];
        std::snprintf(b, sizeof b, "%02d-%02d-%04d", 1 + static_cast<int>(random() % 3),
                      1 + static_cast<int>(random() % 2), 2020 + static_cast<int>(random() % 3));
        return std::string(b);
    };
    for (bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand ? "on demand" : "stored");
        std::vector<std::string> rowsDates;
        for (int i = 0; i < 40; ++i) rowsDates.push_back(randomDate());
        // The expected lists are built with a stored twin: append, then sort.
        const Window twin = createDialog(0, "Twin", 0, 0, 300, 300);
        addControl(twin, Control::ListView, kList, "", 0, 0, 300, 300);
        listAddColumn(twin, kList, "Date", 80, Align::Left);
        listAddColumn(twin, kList, "Name", 80, Align::Left);
        auto fillBoth = [&] {
            listSetRows(twin, kList, 40, [&](int r, std::vector<Cell>& cells, long long&) {
                cells[0].text = rowsDates[static_cast<std::size_t>(r - 1)];
                cells[1].text = "r" + std::to_string(r);
            });
            if (onDemand) {
                dates = rowsDates;
                names.clear();
                for (int r = 1; r <= 40; ++r) names.push_back("r" + std::to_string(r));
                showOnDemand();
                // The list sorts itself here, so its rows find their texts through their data.
                for (int r = 1; r <= 40; ++r) listSetRowData(w, kList, r, r);
            } else {
                listSetRows(w, kList, 40, [&](int r, std::vector<Cell>& cells, long long&) {
                    cells[0].text = rowsDates[static_cast<std::size_t>(r - 1)];
                    cells[1].text = "r" + std::to_string(r);
                });
            }
        };
        fillBoth();
        listSortByDate(twin, kList, 1, true);
        for (int step = 0; step < 30; ++step) {
            const std::string date = step % 7 == 6 ? "1-2-202" : randomDate();  // a short text too
            const std::string name = "n" + std::to_string(step);
            if (step == 10) listSetCell(w, kList, 5, 1, "12-31-2030");  // the order is forgotten
            if (step == 10) listSetCell(twin, kList, 5, 1, "12-31-2030");
            listInsertRow(twin, kList, listRowCount(twin, kList) + 1, {{date}, {name}});
            listSortByDate(twin, kList, 1, true);
            const int row = listInsertRowByDate(w, kList, 1, true, {{date}, {name}});
            ASSERT_GE(row, 1);
            EXPECT_EQ(listCellText(w, kList, row, 2), name);
            ASSERT_EQ(listRowCount(w, kList), listRowCount(twin, kList));
            for (int r = 1; r <= listRowCount(w, kList); ++r)
                ASSERT_EQ(listCellText(w, kList, r, 2), listCellText(twin, kList, r, 2))
                    << "step " << step << " row " << r;
        }
        endDialog(twin);
    }
}

TEST_F(OnDemandTest, DateKeyReadsTheTextAsTheSortDoes) {
    EXPECT_EQ(listDateKey("03-15-2024"), 20240315);
    EXPECT_EQ(listDateKey("01-02-202"), 20200102);  // a short year counts as padded with zeros
    EXPECT_EQ(listDateKey("ab-cd-efgh"), 0);
    EXPECT_EQ(listDateKey(""), 0);
}

}  // namespace

namespace {

TEST_F(OnDemandTest, EndAndHomeGoToTheLastAndFirstRowAndShowThem) {
    dates.assign(5000, "01-01-2024");
    for (int i = 1; i <= 5000; ++i) names.push_back("row " + std::to_string(i));
    showOnDemand();
    tt::pump();
    listSelectRow(w, kList, 3);
    tt::pressKey(w, kList, VK_END);
    EXPECT_EQ(listSelectedRow(w, kList), 5000);
    // The last row is on screen: some point of the list hits it.
    bool shown = false;
    for (int y = 0; y < 250 && !shown; ++y) {
        int row = 0, column = 0;
        listHitTest(w, kList, 40, y, row, column);
        shown = row == 5000;
    }
    EXPECT_TRUE(shown);
    tt::pressKey(w, kList, VK_HOME);
    EXPECT_EQ(listSelectedRow(w, kList), 1);
    int row = 0, column = 0;
    for (int y = 0; y < 60 && row == 0; ++y) listHitTest(w, kList, 40, y, row, column);
    EXPECT_EQ(row, 1);
}

}  // namespace

namespace {

// Work left running beside the loop is finished before any callback sees its next message.
TEST_F(OnDemandTest, PendingWorkIsFinishedBeforeTheNextMessage) {
    bool finished = false;
    std::vector<bool> seenFinished;
    const Window other = createDialog(0, "Other", 0, 0, 200, 100);
    showModeless(other, [&](Window, const Message& m) {
        if (m.message == WM_COMMAND) seenFinished.push_back(finished);
        return 0;
    });
    finishBeforeNextMessage([&] { finished = true; });
    EXPECT_FALSE(finished);
    sendCommand(other, 77);
    EXPECT_EQ(seenFinished, std::vector<bool>{true});
    // Once: a later message finds nothing left to do.
    finished = false;
    sendCommand(other, 77);
    EXPECT_FALSE(finished);
    // A second piece of work finishes the first one at once.
    int order = 0, first = 0, second = 0;
    finishBeforeNextMessage([&] { first = ++order; });
    finishBeforeNextMessage([&] { second = ++order; });
    EXPECT_EQ(first, 1);
    sendCommand(other, 77);
    EXPECT_EQ(second, 2);
    endDialog(other);
}

}  // namespace

namespace {

std::vector<double> readBack(const tk::RowNumbers& n) {
    std::vector<double> out;
    for (std::size_t i = 0; i < n.size(); ++i) out.push_back(n[i]);
    return out;
}

// Bit for bit, NaN equal to NaN.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
    return true;
}

}  // namespace

// Row numbers read back exactly what was put in, through inserts, deletes, block copies and sorts, in
// four bytes while each is a whole number of hundredths and as doubles once one is not.
TEST(RowNumbersTest, NumbersReadBackBitForBitWhateverTheyAre) {
    const double nan = std::nan("");
    const std::vector<double> odd = {0.1 + 0.2, 0.125, -0.0, 1e300, 21474836.48, -21474836.48};
    for (double v : odd) {
        std::int32_t h = 0;
        EXPECT_FALSE(tk::RowNumbers::hundredthsOf(v, h)) << v;
    }
    std::int32_t h = 0;
    EXPECT_TRUE(tk::RowNumbers::hundredthsOf(-1234.56, h));
    EXPECT_EQ(h, -123456);
    EXPECT_TRUE(tk::RowNumbers::hundredthsOf(nan, h));
    EXPECT_EQ(h, tk::RowNumbers::kNone);

    std::mt19937 random(5);
    for (double intruder : odd) {
        SCOPED_TRACE(intruder);
        std::vector<double> model = {12.34, nan, -0.01, 0, 21474829.99};
        tk::RowNumbers numbers(model);
        for (int step = 0; step < 200; ++step) {
            const std::size_t at = model.empty() ? 0 : random() % model.size();
            // Money most of the time; now and then a number that is not, and from then on doubles.
            const double v =
                step == 120 ? intruder : static_cast<double>(static_cast<int>(random() % 200001) - 100000) / 100.0;
            switch (random() % 5) {
            case 0:
                numbers.insert(at, v);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), v);
                break;
            case 1:
                if (!model.empty()) {
                    numbers.erase(at);
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            case 2:
                if (!model.empty()) {
                    numbers.set(at, v);
                    model[at] = v;
                }
                break;
            case 3: {
                const tk::RowNumbers block = {v, nan};
                const std::size_t n = std::min<std::size_t>(2, model.size() - at);
                numbers.copyFrom(at, block, n);
                for (std::size_t i = 0; i < n; ++i) model[at + i] = block[i];
                break;
            }
            default: {
                std::vector<std::int32_t> order(model.size());
                for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
                std::shuffle(order.begin(), order.end(), random);
                numbers.permute(order);
                std::vector<double> moved(model.size());
                for (std::size_t i = 0; i < moved.size(); ++i) moved[i] = model[static_cast<std::size_t>(order[i])];
                model.swap(moved);
            }
            }
            ASSERT_TRUE(sameBits(readBack(numbers), model)) << "step " << step;
        }
    }
}
