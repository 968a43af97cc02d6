// The printed reports: the charts through a recording surface (bars to scale), and pursely-report's PDF
// files read back with pdftotext (the figures, the pages and their breaks, the paper).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "report/chart.h"
#include "report/report.h"
#include "report/report_text.h"
#include "tests/support/files.h"
#include "tests/support/ledger_builders.h"
#include "tests/support/pdf_words.h"
#include "tests/support/run_command.h"

namespace {

// Tests the printed reports at two levels. The chart tests draw onto a recording surface, then
// compare the stored rectangles with the input figures through one shared scale, so no page
// position is hard-coded. The PDF tests write a small ledger to a scratch budget file, run the
// report program on it through the shell, and read the resulting PDF back as positioned words,
// which are regrouped into lines by height on the page. The same ledger builder feeds the budget
// file and, in the register test, the expected row order.
struct Bar {
    double x, y, width, height;
    ChartShade shade;
};

class RecordingSurface final : public ChartSurface {
  public:
    void bar(double x, double y, double width, double height, ChartShade shade) override {
        bars.push_back({x, y, width, height, shade});
    }
    // Lines are dropped, so nothing here checks axes or grid lines.
    void rule(double, double, double, double) override {}
    void text(std::string_view text, double, double, double, bool, double) override { texts.emplace_back(text); }
    // Kept in drawing order. The tests index into it, so the charts must draw categories and
    // months in input order.
    std::vector<Bar> bars;
    std::vector<std::string> texts;
};

TEST(ReportChart, CategoryBarsFollowTheFigures) {
    RecordingSurface s;
    const ChartBox box{1, 2, 6, 5};
    // Figures are in cents, goal first: Food has a goal of 300.00 and 145.95 spent.
    drawCategoryChart(s, box, "Spent against goal",
                      {{"Food", 30000, 14595}, {"Rent", 100000, 100000}, {"Fun", 5000, 8000}, {"None", 0, 0}});
    // Legend keys are small squares; the bars are the rest, one goal and one spent bar per category.
    std::vector<Bar> goals, spent;
    for (const Bar& b : s.bars) {
        // An exact compare with the legend key's size. If the chart drew keys of another width
        // they would be counted as bars and the size checks below would fail.
        if (b.width == 0.12) continue;  // a legend key
        (b.shade == ChartShade::Goal ? goals : spent).push_back(b);
    }
    // Four, not three: "None" with 0 and 0 must still draw two bars of zero width. ASSERT stops
    // the test here, before the loop indexes past a short list.
    ASSERT_EQ(goals.size(), 4u);
    ASSERT_EQ(spent.size(), 4u);
    const double scale = goals[1].width / 100000;  // the largest figure spans the bar area
    // Without this, a chart whose bars all had zero width would pass every width check below.
    EXPECT_GT(scale, 0);
    const double figures[][2] = {{30000, 14595}, {100000, 100000}, {5000, 8000}, {0, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(goals[i].width, figures[i][0] * scale, 1e-9);
        EXPECT_NEAR(spent[i].width, figures[i][1] * scale, 1e-9);
        EXPECT_LE(goals[i].x + goals[i].width, box.x + box.width + 1e-9);
        EXPECT_NEAR(goals[i].x, spent[i].x, 1e-9);  // one axis
        // y grows down the page, so a larger y is lower.
        EXPECT_GT(spent[i].y, goals[i].y);          // the spent bar under its goal bar
        if (i > 0) {
            EXPECT_GT(goals[i].y, goals[i - 1].y);
        }
    }
    EXPECT_EQ(spent[0].shade, ChartShade::Spent);
    EXPECT_EQ(spent[1].shade, ChartShade::Spent);  // exactly the goal is not over it
    // Fun spent 8000 of 5000. The split above sends whatever is not a Goal bar to the spent list,
    // so this bar lands there with its own shade.
    EXPECT_EQ(spent[2].shade, ChartShade::Over);
    EXPECT_NE(std::find(s.texts.begin(), s.texts.end(), "145.95"), s.texts.end());
}

TEST(ReportChart, MonthBarHeightsFollowTheFigures) {
    RecordingSurface s;
    const ChartBox box{0.75, 6, 6.5, 3};
    const std::vector<std::int64_t> income = {210000, 0, 50000}, expenses = {112040, 12555, 60000};
    drawMonthChart(s, box, "Income and expenses", {"Jan", "Feb", "Mar"}, income, expenses);
    std::vector<Bar> in, out;
    for (const Bar& b : s.bars) {
        if (b.width == 0.12) continue;
        (b.shade == ChartShade::Income ? in : out).push_back(b);
    }
    ASSERT_EQ(in.size(), 3u);
    ASSERT_EQ(out.size(), 3u);
    // January's income is the largest of the six figures, so its bar sets the scale: a height of h
    // makes February's expenses h * 12555 / 210000.
    const double scale = in[0].height / 210000;
    EXPECT_GT(in[0].height, 1.5);  // the largest figure takes most of the box
    // A bar's y is its top edge, so its foot is y + height. A month with no income has its y on
    // the baseline itself.
    const double baseline = in[0].y + in[0].height;
    for (std::size_t m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        EXPECT_NEAR(in[m].height, static_cast<double>(income[m]) * scale, 1e-9);
        EXPECT_NEAR(out[m].height, static_cast<double>(expenses[m]) * scale, 1e-9);
        EXPECT_NEAR(in[m].y + in[m].height, baseline, 1e-9);  // standing on one baseline
        EXPECT_NEAR(out[m].y + out[m].height, baseline, 1e-9);
        EXPECT_GE(in[m].y, box.y);
        EXPECT_LE(baseline, box.y + box.height);
        if (m > 0) {
            EXPECT_GT(in[m].x, out[m - 1].x);
        }
    }
}

// ---- The PDF files ------------------------------------------------------------------------------------

LedgerState pdfLedger(int registerRows) {
    // Only 100.40 of the 120.40 is split to a category, which leaves 20.00 for the "(unsplit)"
    // line. The fund takes in 200 and gives out 80, ending at 120.00.
    std::vector<Tx> txs = {{20250105, "Groceries", 120.40f, Expense, 1, {{1, 100.40f}}},
                           {20250115, "Salary", 2100, Income, 6, {{1, 2100}}},
                           {20250120, "Savings", 200, ToFund, 6, {{3, 200}}},
                           {20250210, "Concert", 80, FromFund, 1, {{3, 80}}}};
    // i % 28 keeps the dates within 1 to 28 March, so they stay real dates for any row count. With
    // 150 rows the days repeat (rows 0, 28, 56, 84, 112 and 140 share 1 March), so the order
    // within a day is tested too.
    for (int i = 0; i < registerRows; ++i)
        txs.push_back({20250301 + i % 28,
                       "Row " + std::to_string(i),
                       static_cast<float>(i + 1),
                       Expense,
                       1,
                       {{2, static_cast<float>(i + 1)}}});
    LedgerState s = ledgerOf({"Food", "Rent", "Fun"}, {"Salary"}, txs);
    // Goals are per month: over January and February, Food's 300 becomes 600.00. Rent is left
    // without one here.
    s.expenseCategories(1).goal = 300;
    s.expenseCategories(3).goal = 50;
    s.incomeCategories(1).goal = 2000;
    return s;
}

class ReportPdf : public ::testing::Test {
  protected:
    // Runs the program on the current `file`, which a test must set first. `env` goes in front of
    // the command, and stderr is folded into the output so that failure messages can be checked.
    CommandResult report(const std::string& args, const std::string& env = "") {
        return runCommand(env + " " + shellQuoted(PURSELY_REPORT) + " " + file + " " + args + " 2>&1");
    }
    std::vector<PdfWord> words(const std::string& pdf) { return pdfWords(PDFTOTEXT, pdf); }
    std::string info(const std::string& pdf) {
        return runCommand(std::string(PDFINFO) + " " + shellQuoted(pdf)).output;
    }
    // Finds the first word equal to `first` on the page and joins all words at its height from
    // left to right. The word may stand anywhere in the line, not just at its start. Returns an
    // empty string when the page lacks it.
    static std::string lineOf(const std::vector<PdfWord>& words, int page, const std::string& first) {
        for (const PdfWord& w : words) {
            if (w.page != page || w.text != first) continue;
            std::vector<const PdfWord*> line;
            for (const PdfWord& v : words)
                if (v.page == page && std::abs(v.yMin - w.yMin) < 0.01) line.push_back(&v);
            // Sorted by position, so the result does not depend on the order in which the words
            // were read.
            std::sort(line.begin(), line.end(), [](auto a, auto b) { return a->xMin < b->xMin; });
            std::string out;
            for (const PdfWord* v : line) out += (out.empty() ? "" : " ") + v->text;
            return out;
        }
        return "";
    }
    ScratchFolder scratch{"pursely-report-pdf"};
    std::string file;
};

TEST_F(ReportPdf, BudgetAndSummaryHaveTheirTablesThenAChartPage) {
    // CMake's find_program leaves a value ending in NOTFOUND when the tool is absent; stopping
    // here gives a clear reason instead of empty word lists.
    ASSERT_EQ(std::string(PDFTOTEXT).find("NOTFOUND"), std::string::npos) << "needs pdftotext (poppler-utils)";
    file = scratch.write("small.bgt", budgetFileBytes(pdfLedger(0)));
    const std::string pdf = scratch.path("budget.pdf");
    const CommandResult r = report("budget --from 2025-01 --to 2025-02 --paper a4 --pdf " + pdf);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(info(pdf).find("Pages:           2"), std::string::npos) << info(pdf);
    EXPECT_NE(info(pdf).find("595 x 842 pts"), std::string::npos) << info(pdf);
    const std::vector<PdfWord> w = words(pdf);
    EXPECT_EQ(lineOf(w, 1, "Budget"), "Budget report: January 2025 to February 2025 Page 1 of 2");
    // 100.40 of 600.00 is 16.73%, with 499.60 left.
    EXPECT_EQ(lineOf(w, 1, "Food"), "Food 600.00 100.40 499.60 16.73%");
    EXPECT_EQ(lineOf(w, 1, "Fun"), "Fun 100.00 80.00 20.00 80.00%");
    EXPECT_EQ(lineOf(w, 1, "(unsplit)"), "(unsplit) 20.00");
    EXPECT_EQ(lineOf(w, 1, "Balance"), "Balance at the end 120.00");
    // The chart page: its titles, a category's spent figure beside its bar, the months under theirs.
    EXPECT_EQ(lineOf(w, 2, "Spent"), "Spent against goal per category");
    EXPECT_EQ(lineOf(w, 2, "Income"), "Income and expenses by month");
    // Just the two months of the span are labelled, not the whole year.
    EXPECT_EQ(lineOf(w, 2, "Jan"), "Jan Feb");
    EXPECT_NE(lineOf(w, 2, "100.40"), "");

    const std::string summary = scratch.path("summary.pdf");
    const CommandResult s = report("summary --year 2025 --paper letter --pdf " + summary);
    ASSERT_EQ(s.status, 0) << s.output;
    EXPECT_NE(info(summary).find("612 x 792 pts"), std::string::npos) << info(summary);
    const std::vector<PdfWord> sw = words(summary);
    EXPECT_EQ(lineOf(sw, 1, "Yearly"), "Yearly summary 2025 Page 1 of 2");
    // January is 2100.00 - 120.40 = 1979.60: the 200 put into the fund does not count as spending,
    // while February's 80 paid from it does. The 30 characters end at the first digit of May's
    // figure.
    EXPECT_EQ(lineOf(sw, 1, "Net").substr(0, 30), "Net 1979.60 -80.00 0.00 0.00 0");
    EXPECT_EQ(lineOf(sw, 2, "Spent").rfind("Spent against the year", 0), 0u);
}

TEST_F(ReportPdf, RegisterPagesBreakWithTheHeadsOnEachAndNoRowLost) {
    file = scratch.write("rows.bgt", budgetFileBytes(pdfLedger(150)));
    const std::string pdf = scratch.path("register.pdf");
    const CommandResult r = report("register --paper letter --pdf " + pdf);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<PdfWord> w = words(pdf);
    int pages = 0;
    // The page count comes from the words themselves and is then checked against the "of N"
    // printed in each heading.
    for (const PdfWord& x : w) pages = std::max(pages, x.page);
    ASSERT_GE(pages, 2);
    // Every row once, pages in the register's order, the heads at the top of every page.
    const LedgerState s = pdfLedger(150);
    const RegisterReport reg = registerReport(s);
    std::vector<std::string> expected;
    // Comparing the whole list of names catches a row that is lost, repeated or moved at a page
    // break.
    for (std::size_t i = reg.firstRow; i < reg.endRow; ++i)
        expected.push_back(s.transactions(reg.order[i]).name.trimmed());
    std::vector<std::string> got;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(lineOf(w, page, "Register,"), "Register, newest first, with the running balance Page " +
                                                    std::to_string(page) + " of " + std::to_string(pages));
        EXPECT_EQ(lineOf(w, page, "Date"), "Date Transaction Amount Paid by Type Balance");
        std::vector<const PdfWord*> names;
        for (const PdfWord& x : w)
            if (x.page == page && (x.text == "Row" || x.text == "Groceries" || x.text == "Salary" ||
                                   x.text == "Savings" || x.text == "Concert"))
                names.push_back(&x);
        // Top to bottom is the printed row order, whatever order the words came in.
        std::sort(names.begin(), names.end(), [](auto a, auto b) { return a->yMin < b->yMin; });
        for (const PdfWord* n : names) {
            std::vector<const PdfWord*> same;
            for (const PdfWord& v : w)
                if (v.page == page && std::abs(v.yMin - n->yMin) < 0.01) same.push_back(&v);
            std::sort(same.begin(), same.end(), [](auto a, auto b) { return a->xMin < b->xMin; });
            // Date, "Row", its number, ...
            got.push_back(n->text == "Row" ? "Row " + same[2]->text : n->text);
        }
    }
    EXPECT_EQ(got, expected);
    // The newest row's balance is the register's.
    EXPECT_NE(lineOf(w, 1, moneyText(reg.balance.balances[0])), "");
}

TEST_F(ReportPdf, PaperFromTheLocaleAndFailures) {
    file = scratch.write("small.bgt", budgetFileBytes(pdfLedger(0)));
    const std::string us = scratch.path("us.pdf"), de = scratch.path("de.pdf");
    // LC_ALL and LC_PAPER take precedence over LANG, so both are unset; otherwise the settings of
    // the machine running the test could choose the paper.
    ASSERT_EQ(report("budget --month 2025-01 --pdf " + us, "env -u LC_ALL -u LC_PAPER LANG=en_US.UTF-8").status, 0);
    ASSERT_EQ(report("budget --month 2025-01 --pdf " + de, "env -u LC_ALL -u LC_PAPER LANG=de_DE.UTF-8").status, 0);
    EXPECT_NE(info(us).find("612 x 792 pts"), std::string::npos) << info(us);
    EXPECT_NE(info(de).find("595 x 842 pts"), std::string::npos) << info(de);
    // A file that cannot be written, a wrong command line, a missing budget file.
    const CommandResult cannot = report("budget --month 2025-01 --pdf /nonexistent-folder/x.pdf");
    EXPECT_EQ(cannot.status, 1) << cannot.output;
    EXPECT_NE(cannot.output.find("could not write"), std::string::npos) << cannot.output;
    // Status 2 marks a bad request or an unreadable budget file, 1 a failed write. Here --pdf is
    // left out, and the next line leaves out the summary's year.
    EXPECT_EQ(report("budget --month 2025-01").status, 2);
    EXPECT_EQ(report("summary --pdf " + us).status, 2);
    // The path is only named, never written, so the program finds no budget file there.
    file = scratch.path("missing.bgt");
    EXPECT_EQ(report("budget --pdf " + us).status, 2);
}

}  // namespace
