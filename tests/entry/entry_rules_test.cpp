#include <gtest/gtest.h>

#include <chrono>

#include "entry/entry_rules.h"

// The calendar's weekday formula against the library's Gregorian calendar, every 1st of a month and a
// spread of other days, over the whole range it is meant for.
TEST(CalendarRules, WeekdayAndMonthLengthAgreeWithTheGregorianCalendar) {
    using namespace std::chrono;
    for (int y = 1753; y <= 2200; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const year_month_day last{year{y} / month{static_cast<unsigned>(m)} / std::chrono::last};
            ASSERT_EQ(daysInMonth(m, y), static_cast<int>(static_cast<unsigned>(last.day()))) << y << "-" << m;
            for (int d : {1, 13, 28}) {
                const weekday wd{sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}};
                ASSERT_EQ(weekdayOf(d, m, y), static_cast<int>(wd.c_encoding())) << y << "-" << m << "-" << d;
            }
        }
    }
}
