// The calendar date picker of the entry dialog.
#pragma once

#include <string>

#include "ui/toolkit/toolkit.h"

inline constexpr const char* kCalendarTitle = "Calendar Example";

// The calendar's controls (the close box is tk::IDCANCEL).
enum CalendarControl : int {
    kWeekdays = 9101,
    kPrevMonth = 9102,
    kNextMonth = 9103,
    kSelectedMonth = 9104,
    kYearLabel = 9105,
};

// Opens the calendar over the owner; the picked date as MM-DD-YYYY, or "" when cancelled.
std::string pickDate(tk::Window owner);
