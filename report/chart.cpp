/*
 * Draws the two report charts as bars, rules and text on a ChartSurface, in inches with y growing
 * downward. Each chart places its title and legend, finds the largest figure, and scales its bars
 * against it through inchesOf. A chart without data ends after the legend, before anything is
 * divided by the number of rows or months.
 */
#include "report/chart.h"

#include <algorithm>

#include "report/report_text.h"

namespace {

constexpr double kTitlePoints = 10, kLabelPoints = 7;
constexpr double kTitleHeight = 0.3, kLegendHeight = 0.22;

double inchesOf(std::int64_t cents, std::int64_t largest, double length) {
    // A zero or negative amount gets no bar, and a chart of zeros does not divide by 0. Otherwise
    // 5000 of 20000 cents on a length of 4 gives 1 inch.
    if (largest <= 0 || cents <= 0) return 0;
    return length * (static_cast<double>(cents) / static_cast<double>(largest));
}

void legend(ChartSurface& s, double x, double y, const std::vector<std::pair<ChartShade, const char*>>& keys) {
    for (const auto& [shade, label] : keys) {
        s.bar(x, y + 0.03, 0.12, 0.08, shade);
        s.text(label, x + 0.17, y, kLabelPoints, false, 1.2);
        // x is a by-value copy, so stepping to the next key leaves the caller's layout alone.
        x += 1.3;
    }
}

}  // namespace

void drawCategoryChart(ChartSurface& s, const ChartBox& box, const std::string& title,
                       const std::vector<CategoryBar>& categories) {
    s.text(title, box.x, box.y, kTitlePoints, false, box.width);
    legend(s, box.x, box.y + kTitleHeight,
           {{ChartShade::Goal, "Goal"}, {ChartShade::Spent, "Spent"}, {ChartShade::Over, "Spent, over the goal"}});
    if (categories.empty()) return;
    std::int64_t largest = 0;
    for (const CategoryBar& c : categories) largest = std::max({largest, c.goal, c.spent});
    const double labelWidth = 1.7, valueWidth = 0.8;
    // The scale gets what the names and figures leave: a box 7 wide gives 7 - 1.7 - 0.1 - 0.8 =
    // 4.4 inches.
    const double left = box.x + labelWidth + 0.1, length = box.width - labelWidth - 0.1 - valueWidth;
    const double top = box.y + kTitleHeight + kLegendHeight + 0.05;
    // Rows shrink to fit but do not grow past 0.3. A box 3 high has 2.43 left below the legend, so
    // 12 categories get 0.2025 each.
    const double row = std::min(0.3, (box.y + box.height - top) / static_cast<double>(categories.size()));
    s.rule(left, top, left, top + row * static_cast<double>(categories.size()));
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const CategoryBar& c = categories[i];
        const double y = top + row * static_cast<double>(i);
        // Two bars of 0.36 after a gap of 0.1 end at 0.82 of the row, which keeps neighbouring
        // rows apart.
        const double thick = row * 0.36;
        s.text(c.name, box.x, y + row * 0.5 - 0.06, kLabelPoints, false, labelWidth);
        const double goal = inchesOf(c.goal, largest, length), spent = inchesOf(c.spent, largest, length);
        s.bar(left, y + row * 0.1, goal, thick, ChartShade::Goal);
        // Spending exactly the goal is not over it; with a goal of 0, any positive spending is.
        s.bar(left, y + row * 0.1 + thick, spent, thick, c.spent > c.goal ? ChartShade::Over : ChartShade::Spent);
        // Starts past the longer bar, so the figure overlaps neither.
        s.text(centsText(c.spent), left + std::max(goal, spent) + 0.05, y + row * 0.5 - 0.06, kLabelPoints, false,
               valueWidth);
    }
    s.text("0", left, top + row * static_cast<double>(categories.size()) + 0.02, kLabelPoints, false, 0.5);
    s.text(centsText(largest), left + length, top + row * static_cast<double>(categories.size()) + 0.02, kLabelPoints,
           true, valueWidth + 0.5);
}

void drawMonthChart(ChartSurface& s, const ChartBox& box, const std::string& title,
                    const std::vector<std::string>& months, const std::vector<std::int64_t>& income,
                    const std::vector<std::int64_t>& expenses) {
    s.text(title, box.x, box.y, kTitlePoints, false, box.width);
    legend(s, box.x, box.y + kTitleHeight, {{ChartShade::Income, "Income"}, {ChartShade::Expenses, "Expenses"}});
    // The shortest list decides, so unequal lists are not read past their end; extra entries are
    // left out.
    const std::size_t n = std::min({months.size(), income.size(), expenses.size()});
    if (n == 0) return;
    std::int64_t largest = 0;
    for (std::size_t m = 0; m < n; ++m) largest = std::max({largest, income[m], expenses[m]});
    const double axisWidth = 0.8;
    const double left = box.x + axisWidth, width = box.width - axisWidth;
    const double top = box.y + kTitleHeight + kLegendHeight + 0.15;
    const double labels = 0.2;
    const double baseline = box.y + box.height - labels, height = baseline - top;
    s.rule(left, baseline, left + width, baseline);
    s.rule(left, top, left, baseline);
    s.text(centsText(largest), left - 0.05, top - 0.05, kLabelPoints, true, axisWidth);
    s.text("0", left - 0.05, baseline - 0.1, kLabelPoints, true, axisWidth);
    const double group = width / static_cast<double>(n);
    // Each bar takes at most 35% of its group, leaving 30% as space. Twelve months over 6.2 inches
    // give groups of 0.517 and bars of 0.181; a single month stops at 0.35.
    const double bar = std::min(0.35, group * 0.35);
    for (std::size_t m = 0; m < n; ++m) {
        const double x = left + group * static_cast<double>(m) + (group - 2 * bar) / 2;
        const double in = inchesOf(income[m], largest, height), out = inchesOf(expenses[m], largest, height);
        // Bars grow upward, so the top edge is the baseline less the height.
        s.bar(x, baseline - in, bar, in, ChartShade::Income);
        s.bar(x + bar, baseline - out, bar, out, ChartShade::Expenses);
        s.text(months[m], x, baseline + 0.04, kLabelPoints, false, group);
    }
}
