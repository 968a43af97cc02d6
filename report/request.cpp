#include "report/request.h"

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

bool parseReportOptions(const std::vector<std::string_view>& options, bool pdfTool, ReportRequest& request,
                        std::string& error) {
    std::string month, year, from, to;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string_view option = options[i];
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
        const std::string value(options[++i]);
        if (option == "--month")
            month = value;
        else if (option == "--year")
            year = value;
        else if (option == "--from")
            from = value;
        else if (option == "--to")
            to = value;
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
    if (pdfTool && request.pdf.empty()) {
        error = "--pdf OUT.pdf is needed";
        return false;
    }
    switch (request.kind) {
    case ReportKind::Budget: {
        const int given = !month.empty() + !year.empty() + (!from.empty() || !to.empty());
        if (given > 1) {
            error = "give one of --month, --year, or --from with --to";
            return false;
        }
        if (!month.empty()) {
            const std::optional<int> m = parseMonth(month);
            if (!m) {
                error = "--month takes YYYY-MM";
                return false;
            }
            request.span = {*m, 1};
        } else if (!year.empty()) {
            const std::optional<int> y = parseYear(year);
            if (!y) {
                error = "--year takes YYYY";
                return false;
            }
            request.span = {*y * 12, 12};
        } else if (!from.empty() || !to.empty()) {
            const std::optional<int> a = parseMonth(from), b = parseMonth(to);
            if (!a || !b) {
                error = "--from and --to take YYYY-MM, both of them";
                return false;
            }
            if (*b < *a || *b - *a >= 1200) {
                error = "--to must be a month from --from on, at most a hundred years later";
                return false;
            }
            request.span = {*a, *b - *a + 1};
        } else {
            request.span = {monthIndex(todayDate()), 1};
        }
        return true;
    }
    case ReportKind::Summary: {
        if (!month.empty() || !from.empty() || !to.empty()) {
            error = "summary takes --year only";
            return false;
        }
        const std::optional<int> y = parseYear(year);
        if (!y) {
            error = "summary needs --year YYYY";
            return false;
        }
        request.year = *y;
        return true;
    }
    case ReportKind::Register: {
        if (!month.empty() || !year.empty()) {
            error = "register takes --from and --to only";
            return false;
        }
        if (!from.empty()) {
            const std::optional<std::int32_t> d = parseDay(from, false);
            if (!d) {
                error = "--from takes YYYY-MM-DD or YYYY-MM";
                return false;
            }
            request.from = *d;
        }
        if (!to.empty()) {
            const std::optional<std::int32_t> d = parseDay(to, true);
            if (!d) {
                error = "--to takes YYYY-MM-DD or YYYY-MM";
                return false;
            }
            request.to = *d;
        }
        return true;
    }
    }
    return false;
}
