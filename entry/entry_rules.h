// The rules of the entry dialog and the calendar that need no window: the date box's reading, the
// calendar's arithmetic, the committed amount text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/state.h"
#include "ledger/suggestion.h"

// Today as MM-DD-YYYY, from the program's clock.
std::string todayText();

// What the date box means: the stored value and the text the new main-list row shows.
struct EntryDate {
    std::int32_t value = 0;
    std::string shown;
};
// Fields split at every "-" and "/"; month, day, year; a two-character year gets "20" in front, an empty
// one the current year. Only an empty box reads as today. No range check.
EntryDate readEntryDate(std::string_view boxText, std::string_view today);

// 0 = Sunday .. 6 = Saturday.
int weekdayOf(int day, int month, int year);
int daysInMonth(int month, int year);
// The day a double-click at (x, y) of the calendar picks in the shown month; 0 when the point lies
// outside the day grid or on a cell that holds no day of that month.
int pickedDay(int x, int y, int month, int year);
// Top-left of the cell of a day in the painted grid.
void dayCellOrigin(int day, int month, int year, int& x, int& y);

// A typed number as a single-precision amount: beyond the range of a single it is held at the largest
// one of its sign (the conversion would otherwise be undefined); a text that is not a number gives 0.
float singleAmount(double value);

// The text a split amount cell gets when Enter commits it: the money text centred in eight characters.
std::string committedAmountText(std::string_view cellText);

// The name suggestion search lives in ledger/ (the import command uses it too).
