/*
 * Puts the three reports on paper through an ITPrint, chooses the paper size, and draws chart
 * shapes on a print device. Positions are in inches from the paper's top left corner until
 * DeviceChartSurface turns them into device pixels. Pages holds the state of one document: its
 * constructor starts it, the page count must be set before the first page because each heading
 * prints it, and then every page runs start, print, end until finish closes the document. The
 * budget and the summary share one routine that ends with a page of charts, while the register
 * pages its rows itself, one line at a time.
 */
#include "report/report_pdf.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "report/report_text.h"

namespace {

constexpr double kLeft = 0.75, kRight = 0.75, kTop = 0.6, kBottom = 0.6;
// The tables are aligned with blanks, so the body face has to be one of fixed pitch.
constexpr const char* kBodyFace = "Courier New";
constexpr int kBodyPoints = 8;

// Where Letter is the usual paper.
bool letterTerritory(std::string_view locale) {
    // "en_US.UTF-8" gives the two letters "US". A name without an underscore, such as "C" or "de",
    // has no territory and counts as not using Letter.
    const std::size_t under = locale.find('_');
    if (under == std::string_view::npos) return false;
    const std::string_view territory = locale.substr(under + 1, 2);
    for (const char* t : {"US", "CA", "MX", "PR", "PH", "CL", "CO", "CR", "GT", "NI", "PA", "SV", "VE"})
        if (territory == t) return true;
    return false;
}

CanvasColor colorOf(ChartShade shade) {
    switch (shade) {
    case ChartShade::Goal: return {190, 190, 190};
    case ChartShade::Spent: return {52, 101, 164};
    case ChartShade::Over: return {204, 0, 0};
    case ChartShade::Income: return {78, 154, 6};
    case ChartShade::Expenses: return {206, 92, 0};
    // Axis leaves the switch and takes the black below, which also serves a value outside the
    // enumeration.
    case ChartShade::Axis: break;
    }
    return {0, 0, 0};
}

// Pages of a document: the title and "Page k of n" at the top of each, lines below in the body face.
class Pages {
  public:
    Pages(ITPrint& p, std::string title, std::string docName) : p_(p), title_(std::move(title)) {
        p_.SetMargins(kLeft, kRight, kTop, kBottom);
        p_.PageSize(width_, height_);
        // The body font is set before the metrics are asked for, so that line_ is the height of a
        // body line.
        bodyFont();
        double average = 0;
        p_.TextMetrics(average, line_);
        p_.StartPrintDocument(docName);
    }
    // Body lines that fit below the page's heading.
    int linesPerPage() const {
        // The result is never below 1, as callers divide by it, and a line height of zero is
        // caught before the division. On Letter, 11 - 0.6 - 1.05 leaves 9.35 inches; lines of
        // 0.125 inch give 74.
        if (line_ <= 0) return 1;
        return std::max(1, static_cast<int>((height_ - kBottom - firstLine()) / line_));
    }
    double firstLine() const { return kTop + 0.45; }
    double line() const { return line_; }
    double width() const { return width_; }
    double height() const { return height_; }
    void setPageCount(int pages) { pages_ = pages; }
    // The title is set in bold Arial, then the body font returns for the label and the lines that
    // follow. The label is measured in that font, so the switch must come before TextWidth for it
    // to end at the right margin.
    void start() {
        p_.StartPrintPage();
        ++page_;
        p_.SetFont("Arial", 12, "b");
        p_.PrintText(title_, kLeft, kTop);
        bodyFont();
        const std::string label = "Page " + std::to_string(page_) + " of " + std::to_string(pages_);
        p_.PrintText(label, width_ - kRight - p_.TextWidth(label), kTop);
        y_ = firstLine();
    }
    // An empty line goes out as one blank and still moves y_ down. Nothing here checks for the end
    // of the page: callers print no more than linesPerPage() lines between start and end.
    void print(const std::string& text) {
        p_.PrintText(text.empty() ? " " : text, kLeft, y_);
        y_ += line_;
    }
    void end() { p_.EndPrintPage(); }
    void finish() { p_.EndPrintDocument(); }
    void bodyFont() { p_.SetFont(kBodyFace, kBodyPoints, ""); }

  private:
    ITPrint& p_;
    std::string title_;
    double width_ = 0, height_ = 0, line_ = 0, y_ = 0;
    int page_ = 0, pages_ = 1;
};

// Table lines over as many pages as they need, then a page for the charts.
void printTablesAndCharts(ITPrint& printer, const std::string& title, const std::vector<std::string>& lines,
                          const std::function<void(const ChartBox&, const ChartBox&)>& charts) {
    Pages pages(printer, title, title);
    // The report's own first line is the title at the top of every page.
    const std::vector<std::string> body(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
    const int per = pages.linesPerPage();
    // Rounded up: 130 lines at 74 a page give (130 + 73) / 74 = 2 pages. An empty body still gets
    // one page, and the charts add one more to the count.
    const int tablePages = std::max(1, (static_cast<int>(body.size()) + per - 1) / per);
    pages.setPageCount(tablePages + 1);
    for (int k = 0; k < tablePages; ++k) {
        pages.start();
        for (int i = k * per; i < (k + 1) * per && i < static_cast<int>(body.size()); ++i)
            pages.print(body[static_cast<std::size_t>(i)]);
        pages.end();
    }
    pages.start();
    const double top = pages.firstLine(), width = pages.width() - kLeft - kRight;
    const double bottom = pages.height() - kBottom;
    // The month chart takes 40 percent of the height but at most 3.2 inches, and 0.3 inch stays
    // free between the charts. On Letter, 9.35 inches are split into 5.85 for the categories, the
    // gap, and 3.2 for the months.
    const double monthHeight = std::min(3.2, (bottom - top) * 0.4);
    const ChartBox categories{kLeft, top, width, bottom - top - monthHeight - 0.3};
    const ChartBox months{kLeft, bottom - monthHeight, width, monthHeight};
    // Called while the page is open, since the surface draws straight onto it.
    charts(categories, months);
    pages.end();
    pages.finish();
}

}  // namespace

Paper paperFor(const std::string& choice) {
    const Paper a4{8.27, 11.69}, letter{8.5, 11};
    if (choice == "a4") return a4;
    if (choice == "letter") return letter;
    // The locale's own paper, when the system knows the locale.
    if (const char* name = setlocale(LC_PAPER, "");
        name && std::string_view(name) != "C" && std::string_view(name) != "POSIX") {
        // For this item glibc returns the number itself in place of a pointer to text, hence the
        // cast. It has to be read before the next line sets LC_PAPER to "C".
        const auto heightMm = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
        setlocale(LC_PAPER, "C");
        // Letter is 279 mm high and A4 297; any other height falls through to the environment
        // variables.
        if (heightMm == 279) return letter;
        if (heightMm == 297) return a4;
    }
    // The first variable that is not empty decides alone, even when it names no territory:
    // LC_ALL=C gives A4 although LANG may be en_US.
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return letterTerritory(value) ? letter : a4;
    }
    return a4;
}

void DeviceChartSurface::bar(double x, double y, double width, double height, ChartShade shade) {
    PrintCanvas* canvas = device_.canvas();
    const DeviceGeometry g = device_.geometry();
    // Without a canvas, or with no width or height, nothing is drawn, so a zero amount does not
    // become the one pixel that thin bars are raised to below.
    if (!canvas || width <= 0 || height <= 0) return;
    // The canvas counts from the printable area, the chart from the paper's edge, so the offset is
    // taken off after scaling: 0.75 inch at 600 pixels an inch with an offset of 100 gives 350.
    const int px = static_cast<int>(std::lround(x * g.logPixelsX)) - g.physicalOffsetX;
    const int py = static_cast<int>(std::lround(y * g.logPixelsY)) - g.physicalOffsetY;
    canvas->fillRect(px, py, std::max(1, static_cast<int>(std::lround(width * g.logPixelsX))),
                     std::max(1, static_cast<int>(std::lround(height * g.logPixelsY))), colorOf(shade));
}

void DeviceChartSurface::rule(double x1, double y1, double x2, double y2) {
    PrintCanvas* canvas = device_.canvas();
    const DeviceGeometry g = device_.geometry();
    if (!canvas) return;
    auto px = [&](double x) { return static_cast<int>(std::lround(x * g.logPixelsX)) - g.physicalOffsetX; };
    auto py = [&](double y) { return static_cast<int>(std::lround(y * g.logPixelsY)) - g.physicalOffsetY; };
    // The stroke is a hundredth of an inch, 6 pixels at 600 an inch, and at least 1 where the
    // division gives 0.
    canvas->line(px(x1), py(y1), px(x2), py(y2), std::max(1, g.logPixelsX / 100), colorOf(ChartShade::Axis));
}

void DeviceChartSurface::text(std::string_view text, double x, double y, double points, bool right, double maxWidth) {
    // The font is set first because fitting and measuring depend on it. It stays set afterwards;
    // Pages::start brings the body font back for a new page.
    printer_.SetFont("Arial", static_cast<int>(std::lround(points)), "");
    const std::string fitted = printer_.FitText(text, maxWidth);
    if (fitted.empty()) return;
    // With right set, x is where the text ends, so its fitted width is taken off.
    printer_.PrintText(fitted, right ? x - printer_.TextWidth(fitted) : x, y);
}

void printBudgetReport(ITPrint& printer, ChartSurface& charts, const BudgetReport& r) {
    printTablesAndCharts(printer, "Budget report: " + spanTitle(r.span), budgetLines(r),
                         [&](const ChartBox& top, const ChartBox& bottom) {
                             std::vector<CategoryBar> bars;
                             for (const BudgetLine& l : r.expenses) bars.push_back({l.name, l.goal, l.amount});
                             drawCategoryChart(charts, top, "Spent against goal per category", bars);
                             std::vector<std::string> months;
                             // One label for each month of the span, in step with monthIncome and
                             // monthExpenses. Past twelve months the short names would repeat, so
                             // the labels become "25-12", the month key without its century.
                             for (int m = 0; m < r.span.months; ++m)
                                 months.push_back(r.span.months > 12 ? monthKey(r.span.first + m).substr(2)
                                                                     : shortMonth(r.span.first + m));
                             drawMonthChart(charts, bottom, "Income and expenses by month", months, r.monthIncome,
                                            r.monthExpenses);
                         });
}

void printSummaryReport(ITPrint& printer, ChartSurface& charts, const SummaryReport& r) {
    printTablesAndCharts(printer, "Yearly summary " + std::to_string(r.year), summaryLines(r),
                         [&](const ChartBox& top, const ChartBox& bottom) {
                             std::vector<CategoryBar> bars;
                             // The goals are a separate vector in the same order as the rows, so
                             // one index serves both.
                             for (std::size_t i = 0; i < r.expenses.size(); ++i)
                                 bars.push_back({r.expenses[i].name, r.expenseGoals[i], r.expenses[i].total});
                             drawCategoryChart(charts, top, "Spent against the year's goal per category", bars);
                             std::vector<std::string> months;
                             for (int m = 0; m < 12; ++m) months.push_back(shortMonth(r.year * 12 + m));
                             drawMonthChart(charts, bottom, "Income and expenses by month", months, r.income.months,
                                            r.spending.months);
                         });
}

void printRegister(ITPrint& printer, const LedgerState& state, const RegisterReport& report) {
    const RegisterLayout layout = registerLayout(state, report);
    Pages pages(printer, "Register, newest first, with the running balance", "Register");
    // The column heads and a blank line above the rows of every page.
    const int per = std::max(1, pages.linesPerPage() - 2);
    const std::size_t rows = report.endRow - report.firstRow;
    // Rounded up, and at least 1: 150 rows at 72 a page give (150 + 71) / 72 = 3 pages, while an
    // empty span still prints a page with the column heads.
    const int count =
        std::max(1, static_cast<int>((rows + static_cast<std::size_t>(per) - 1) / static_cast<std::size_t>(per)));
    pages.setPageCount(count);
    for (int k = 0; k < count; ++k) {
        pages.start();
        pages.print(layout.header);
        pages.print("");
        // Rows are indexes into the whole order, not into the part shown: with firstRow 10 and 72
        // rows a page, the second page begins at row 82. The last page is cut at endRow.
        const std::size_t from = report.firstRow + static_cast<std::size_t>(k) * static_cast<std::size_t>(per);
        const std::size_t to = std::min(report.endRow, from + static_cast<std::size_t>(per));
        for (std::size_t r = from; r < to; ++r) pages.print(registerLine(state, report, layout, r));
        pages.end();
    }
    pages.finish();
}
