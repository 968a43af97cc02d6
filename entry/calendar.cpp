/*
 * Shows a small modal month calendar and returns the chosen date as text. pickDate sets the shared
 * cal to today, builds the window and waits in showModal; meanwhile calendarCallback changes cal
 * and paintCalendar draws from it. The month on view is kept apart from the selected date, so
 * leafing through months does not change the result. Once the dialog has ended, pickDate reads the
 * answer back from cal.
 */
#include <cstdio>
#include <string>

#include "entry/calendar.h"
#include "entry/entry_rules.h"
#include "ledger/conversions.h"

namespace {

using namespace tk;

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

struct Calendar {
    int day = 0, month = 0, year = 0;  // the selected date
    int shownMonth = 0, shownYear = 0;
    bool cancelled = false;
};

// pickDate resets this at each call, so only one calendar can be open at a time.
Calendar cal;

FontSpec paintFont(int points) {
    FontSpec f;
    f.face = "Courier New";
    // Points to pixels: at 96 dots per inch, 12 points give 12 * 96 / 72 = 16.
    f.pixelHeight = points * screenDpiY() / 72;
    f.weight = 400;
    f.fixedPitch = true;
    return f;
}

void paintCalendar(Window w) {
    const FontSpec title = paintFont(12);
    const FontSpec grid = paintFont(9);
    paintText(w, 20, 2, std::string(12, ' '), title, 0xFFFFFF, 0x0000FF);
    const char* name = kMonthNames[cal.shownMonth - 1];
    const int nameWidth = textWidth(title, name);
    // Centres the name in the 120 pixels that start at 20. A width of 64 gives 20 + 28 = 48; a
    // width of 67 leaves 26.5, which rounds to the even 26.
    const int x = 20 + static_cast<int>(roundHalfEven((120 - nameWidth) / 2.0));
    paintText(w, x, 2, name, title, 0xFFFFFF, 0x0000FF);

    const int first = weekdayOf(1, cal.shownMonth, cal.shownYear);
    const int days = daysInMonth(cal.shownMonth, cal.shownYear);
    int counter = 1;
    // Six rows cover the longest case: 31 days starting in the last column put 1 day in the first
    // row, 28 in the next four and 2 in the sixth.
    for (int r = 0; r <= 5; ++r) {
        // Only the first row starts at the weekday of day 1, with 0 under Su. If first is 3, that
        // row holds days 1 to 4 and the next begins with 5.
        for (int c = (r == 0 ? first : 0); c <= 6; ++c, ++counter) {
            char cell[16];
            if (counter <= days)
                std::snprintf(cell, sizeof cell, "%3d", counter);
            else
                std::snprintf(cell, sizeof cell, "      ");
            paintText(w, 21 * c + 2, 15 * r + 43, cell, grid, 0x000000, 0xFFFFFF);
        }
    }

    if (cal.shownMonth == cal.month && cal.shownYear == cal.year) {
        int cx = 0, cy = 0;
        dayCellOrigin(cal.day, cal.month, cal.year, cx, cy);
        paintBitmapAnd(w, "todayBM", 0, 0, 24, 24, cx + 4, cy - 3);
    }
}

// month must be 1 to 12, as painting uses it to index kMonthNames; the callers wrap at the year's
// ends.
void showMonth(Window w, int month, int year) {
    cal.shownMonth = month;
    cal.shownYear = year;
    setText(w, kYearLabel, std::to_string(year));
    invalidate(w);
}

int calendarCallback(Window w, const Message& m) {
    switch (m.message) {
    case WM_INITDIALOG: postMessage(w, kAfterInitMessage); return 1;
    case kAfterInitMessage:
        // Keep the keyboard off the two buttons, so that Enter returns the date instead of pressing one.
        setFocus(w, kWeekdays);
        invalidate(w);
        return 1;
    case WM_PAINT: paintCalendar(w); return 1;
    case WM_COMMAND:
        switch (m.id) {
        case kPrevMonth:
            if (cal.shownMonth == 1)
                showMonth(w, 12, cal.shownYear - 1);
            else
                showMonth(w, cal.shownMonth - 1, cal.shownYear);
            return 1;
        case kNextMonth:
            if (cal.shownMonth == 12)
                showMonth(w, 1, cal.shownYear + 1);
            else
                showMonth(w, cal.shownMonth + 1, cal.shownYear);
            return 1;
        // Returns to the month of the selected date and takes the focus off the button again.
        case kSelectedMonth:
            showMonth(w, cal.month, cal.year);
            setFocus(w, kWeekdays);
            return 1;
        case IDCANCEL:
            // pickDate ignores the value given to endDialog, so this flag is what tells it of a
            // cancel.
            cal.cancelled = true;
            endDialog(w, 0);
            return 1;
        // Leaves cal as it is, so the result is the date selected at the start, even with another
        // month on view.
        case IDOK: endDialog(w, 1); return 1;
        default: return 0;
        }
    case WM_LBUTTONDOWN:
        if (m.id != 0) return 0;
        beginWindowDrag(w);
        return 1;
    case WM_LBUTTONDBLCLK: {
        if (m.id != 0) return 0;
        // A point off the day grid or on an empty cell picks nothing; the calendar stays open.
        const int day = pickedDay(m.x, m.y, cal.shownMonth, cal.shownYear);
        if (day == 0) return 1;
        cal.day = day;
        cal.month = cal.shownMonth;
        cal.year = cal.shownYear;
        endDialog(w, 1);
        return 1;
    }
    default: return 0;
    }
}

}  // namespace

std::string pickDate(tk::Window owner) {
    const std::int32_t today = todayDate();
    cal = Calendar{};
    cal.year = today / 10000;
    cal.month = today / 100 % 100;
    cal.day = today % 100;
    // The month is put right first because daysInMonth is called with it on the next line.
    if (cal.month < 1 || cal.month > 12) cal.month = 1;
    if (cal.day < 1 || cal.day > daysInMonth(cal.month, cal.year)) cal.day = 1;
    cal.shownMonth = cal.month;
    cal.shownYear = cal.year;

    Window w =
        createDialog(owner, kCalendarTitle, kDefaultPosition, kDefaultPosition, 160, 160, WS_POPUP | DS_MODALFRAME);
    setBackground(w, 0xFFFFFF);
    FontSpec small;
    small.face = "font0";
    small.points = 9;
    small.fixedPitch = true;
    FontSpec large = small;
    large.face = "font1";
    large.points = 12;

    addControl(w, Control::Label, kPrevMonth, "<", 2, 0, 20, 20, SS_NOTIFY);
    addControl(w, Control::Label, kNextMonth, ">", 140, 0, 20, 20, SS_NOTIFY | SS_RIGHT);
    addControl(w, Control::Label, kWeekdays, " Su Mo Tu We Th Fr Sa ", 2, 25, 156, 15);
    int outerWidth = 0, outerHeight = 0;
    outerSize(w, outerWidth, outerHeight);
    addControl(w, Control::EtchedLine, -1, "", 2, 40, outerWidth - 12, 1);
    addControl(w, Control::PushButton, IDCANCEL, "x", 145, 145, 15, 15, BS_PUSHLIKE);
    addControl(w, Control::PushButton, kSelectedMonth, "@", 129, 145, 15, 15, BS_PUSHLIKE);
    addControl(w, Control::Label, kYearLabel, std::to_string(cal.shownYear), 95, 145, 35, 15);
    for (int id : {kPrevMonth, kNextMonth}) setControlFont(w, id, large);
    for (int id : {kWeekdays, kYearLabel}) setControlFont(w, id, small);
    for (int id : {kPrevMonth, kNextMonth, kWeekdays, kYearLabel}) setColors(w, id, 0x000000, 0xFFFFFF);

    showModal(w, calendarCallback);
    if (cal.cancelled) return std::string();
    char out[32];
    // Month first: 14 February 2025 becomes "02-14-2025".
    std::snprintf(out, sizeof out, "%02d-%02d-%d", cal.month, cal.day, cal.year);
    return out;
}
