// The reports' two charts, drawn through a small surface in inches from the page's top-left corner, so
// tests can record what is drawn and the printed page draws it on a print device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ChartShade { Goal, Spent, Over, Income, Expenses, Axis };

class ChartSurface {
  public:
    virtual ~ChartSurface() = default;
    virtual void bar(double x, double y, double width, double height, ChartShade shade) = 0;
    virtual void rule(double x1, double y1, double x2, double y2) = 0;
    // Windows-1252 text with its top-left corner at (x, y); right-aligned it ends at x. Cut to maxWidth.
    virtual void text(std::string_view text, double x, double y, double points, bool right, double maxWidth) = 0;
};

struct ChartBox {
    double x = 0, y = 0, width = 0, height = 0;
};

struct CategoryBar {
    std::string name;                  // Windows-1252
    std::int64_t goal = 0, spent = 0;  // cents
};

// Spent against goal per category: a row per category with its goal bar above its spent bar (the spent
// bar shaded Over when it passes the goal), lengths to one scale from the largest figure.
void drawCategoryChart(ChartSurface& surface, const ChartBox& box, const std::string& title,
                       const std::vector<CategoryBar>& categories);
// The months' income and expenses: a pair of upright bars per month, heights to one scale.
void drawMonthChart(ChartSurface& surface, const ChartBox& box, const std::string& title,
                    const std::vector<std::string>& months, const std::vector<std::int64_t>& income,
                    const std::vector<std::int64_t>& expenses);
