/*
 * Turns the words of a report command into a ReportRequest in two passes. The first reads the
 * option words, writes the form of the output straight into the request and keeps the dates as
 * text. The second, chosen by request.kind, which the caller must have set beforehand, decides
 * which dates that report takes and converts them. The first mistake ends the work with false and
 * a message in error, and by then the request may already be partly filled.
 */
#include "report/request.h"

// The match is exact, capitals included; for another word kind keeps the value it had.
bool reportKindOf(std::string_view word, ReportKind& kind) {
    if (word == "budget")
        kind = ReportKind::Budget;
    else if (word == "summary")
        kind = ReportKind::Summary;
    else if (word == "register")
        kind = ReportKind::Register;
    else
        return false;
    return true;
}

namespace {

// The dates as given, before the report's kind says which of them it takes.
struct GivenDates {
    // Empty means not given, so an option followed by an empty word counts as left out.
    std::string month, year, from, to;
};

// Reads the option words; the paper, PDF and format go straight into the request.
bool readOptionWords(const std::vector<std::string_view>& options, bool pdfTool, ReportRequest& request,
                     GivenDates& dates, std::string& error) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string_view option = options[i];
        // Unknown words are refused here, before the value is looked at, which is why the last
        // else below can take the option to be --format without asking.
        const bool known = option == "--month" || option == "--year" || option == "--from" || option == "--to" ||
                           (!pdfTool && option == "--format") ||
                           (pdfTool && (option == "--pdf" || option == "--paper"));
        if (!known) {
            error = "unknown option " + std::string(option);
            return false;
        }
        if (i + 1 >= options.size()) {
            error = std::string(option) + " needs a value";
            return false;
        }
        // The next word is taken as the value whatever it looks like, and ++i keeps the loop from
        // reading it again as an option. An option given twice keeps its last value.
        const std::string value(options[++i]);
        if (option == "--month")
            dates.month = value;
        else if (option == "--year")
            dates.year = value;
        else if (option == "--from")
            dates.from = value;
        else if (option == "--to")
            dates.to = value;
        else if (option == "--pdf")
            request.pdf = value;
        else if (option == "--paper") {
            if (value != "a4" && value != "letter") {
                error = "--paper takes a4 or letter";
                return false;
            }
            request.paper = value;
        } else {
            if (value != "text" && value != "csv") {
                error = "--format takes text or csv";
                return false;
            }
            request.csv = value == "csv";
        }
    }
    return true;
}

// The span is a first month and a number of months, with months counted twelve to the year.
bool budgetSpan(const GivenDates& d, ReportRequest& request, std::string& error) {
    // Each way of giving the span adds 0 or 1, and --from and --to together count once. So --from
    // with --to gives 1 and passes, while --month with --to gives 2 and is refused.
    const int given = !d.month.empty() + !d.year.empty() + (!d.from.empty() || !d.to.empty());
    if (given > 1) {
        error = "give one of --month, --year, or --from with --to";
        return false;
    }
    if (!d.month.empty()) {
        const std::optional<int> m = parseMonth(d.month);
        if (!m) {
            error = "--month takes YYYY-MM";
            return false;
        }
        request.span = {*m, 1};
    } else if (!d.year.empty()) {
        const std::optional<int> y = parseYear(d.year);
        if (!y) {
            error = "--year takes YYYY";
            return false;
        }
        // The year's first month is year * 12: 2024 gives 24288, and twelve months from there.
        request.span = {*y * 12, 12};
    } else if (!d.from.empty() || !d.to.empty()) {
        // One of the two is enough to come here, so that the message can ask for both.
        const std::optional<int> a = parseMonth(d.from), b = parseMonth(d.to);
        if (!a || !b) {
            error = "--from and --to take YYYY-MM, both of them";
            return false;
        }
        // A difference of 1199 is the largest let through, which makes 1200 months: 2024-01 to
        // 2123-12 passes and 2024-01 to 2124-01 does not.
        if (*b < *a || *b - *a >= 1200) {
            error = "--to must be a month from --from on, at most a hundred years later";
            return false;
        }
        // Both end months belong to the span: from March to May the difference is 2 and the count
        // 3.
        request.span = {*a, *b - *a + 1};
    } else {
        request.span = {monthIndex(todayDate()), 1};
    }
    return true;
}

bool summaryYear(const GivenDates& d, ReportRequest& request, std::string& error) {
    if (!d.month.empty() || !d.from.empty() || !d.to.empty()) {
        error = "summary takes --year only";
        return false;
    }
    const std::optional<int> y = parseYear(d.year);
    // A missing year has no default here, unlike the budget's current month; it goes through
    // parseYear like a mistyped one and shares its message.
    if (!y) {
        error = "summary needs --year YYYY";
        return false;
    }
    request.year = *y;
    return true;
}

// Either end may be left out; the request then keeps its own from or to, by default 0 and
// 99999999, which leaves that side open.
bool registerDays(const GivenDates& d, ReportRequest& request, std::string& error) {
    if (!d.month.empty() || !d.year.empty()) {
        error = "register takes --from and --to only";
        return false;
    }
    if (!d.from.empty()) {
        const std::optional<std::int32_t> day = parseDay(d.from, false);
        if (!day) {
            error = "--from takes YYYY-MM-DD or YYYY-MM";
            return false;
        }
        request.from = *day;
    }
    if (!d.to.empty()) {
        const std::optional<std::int32_t> day = parseDay(d.to, true);
        if (!day) {
            error = "--to takes YYYY-MM-DD or YYYY-MM";
            return false;
        }
        request.to = *day;
    }
    return true;
}

}  // namespace

bool parseReportOptions(const std::vector<std::string_view>& options, bool pdfTool, ReportRequest& request,
                        std::string& error) {
    GivenDates dates;
    if (!readOptionWords(options, pdfTool, request, dates, error)) return false;
    // Checked after the whole list is read, because --pdf may stand anywhere in it.
    if (pdfTool && request.pdf.empty()) {
        error = "--pdf OUT.pdf is needed";
        return false;
    }
    switch (request.kind) {
    case ReportKind::Budget: return budgetSpan(dates, request, error);
    case ReportKind::Summary: return summaryYear(dates, request, error);
    case ReportKind::Register: return registerDays(dates, request, error);
    }
    // Reached only if kind holds a value outside the three cases.
    return false;
}
