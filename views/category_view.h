// The category view: how one transaction of the main list is split over categories. Read-only.
#pragma once

inline constexpr int kCategoryViewList = 142;
inline constexpr const char* kCategoryViewTitle = "Categories";

// Modal over the main window; row is a main-list row (a results view's too, through rowToRecord).
// A row that maps to no transaction opens nothing.
void openCategoryView(int row);
