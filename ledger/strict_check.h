// What the budget reader takes as it stands but a user would want to know: odd values that are no
// repair, each with the line of the record it is in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"

struct StrictFinding {
    int line = 0;      // 1-based line of the record in the file
    std::string text;  // what is odd, in a user's words
};

// Reads the bytes as readBudgetBuffer does (the repairs go into `report`) and lists the findings in file order.
std::vector<StrictFinding> strictCheckBuffer(std::string_view bytes, ReadReport& report);
// The same for a file; report.opened is false (and nothing is listed) when it cannot be read.
std::vector<StrictFinding> strictCheckFile(const std::string& path, ReadReport& report);
// Whether YYYYMMDD names a day of the calendar (years 1..9999).
bool isCalendarDate(std::int32_t date);
