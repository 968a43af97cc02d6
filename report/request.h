// What a report command asks for: which report, over which span, in which form. Shared by pursely-cli's
// report command and the pursely-report program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/report.h"

enum class ReportKind { Budget, Summary, Register };

struct ReportRequest {
    ReportKind kind = ReportKind::Budget;
    MonthSpan span;                        // budget: this month unless told
    int year = 0;                          // summary
    std::int32_t from = 0, to = 99999999;  // register
    bool csv = false;                      // --format csv
    std::string pdf;                       // --pdf OUT.pdf (pursely-report only)
    std::string paper;                     // --paper a4|letter (pursely-report only)
};

// The kind's name ("budget", "summary", "register"); false for another word.
bool reportKindOf(std::string_view word, ReportKind& kind);
// The options after the kind and the file. pdfTool takes --pdf and --paper instead of --format. On a
// mistake, false with the reason in error.
bool parseReportOptions(const std::vector<std::string_view>& options, bool pdfTool, ReportRequest& request,
                        std::string& error);
