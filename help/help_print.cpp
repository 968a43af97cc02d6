#include "help/help_print.h"

#include <algorithm>
#include <string>

#include "help/help_window.h"
#include "base/ansi.h"
#include "print/tprint.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr double kLeft = 0.75, kRight = 0.75, kTop = 0.25, kBottom = 0.5;
constexpr std::string_view kBreakCharacters = " -,;:.()[]{}<>~/|\\=";
constexpr std::string_view kOpeningBrackets = "([{<";
// Room for the device's rounding when a page's last line is fitted above the bottom limit.
constexpr double kFitTolerance = 0.005;

std::string expandTabs(std::string_view line) {
    std::string out;
    std::size_t field = 0;  // length of the text since the line start or the last TAB
    for (char c : line) {
        if (c == '\t') {
            out.append(8 - field % 8, ' ');
            field = 0;
        } else {
            out.push_back(c);
            ++field;
        }
    }
    return out;
}

class HelpPrintJob {
  public:
    HelpPrintJob(ITPrint& printer, std::string_view title, std::string_view body)
        : p_(printer), title_(title), body_(body) {}

    void run() {
        p_.SetMargins(kLeft, kRight, kTop, kBottom);
        double height = 0;
        p_.PageSize(pageWidth_, height);
        printableWidth_ = pageWidth_ - kLeft - kRight;
        p_.SetFont("Courier New", 9, "");
        linesPerPage_ = p_.LinesPerPage(0);
        // The page ends early enough that its last counted line still lies above the bottom limit:
        // the body starts at 5 line heights from the top edge, not at the top margin that linesPerPage
        // counts from.
        double averageWidth = 0, lh = 0;
        p_.TextMetrics(averageWidth, lh);
        const std::int32_t bodyLines = std::max(1, p_.LinesPerPage(5 * lh + kFitTolerance));
        pageLimit_ = std::min(linesPerPage_, bodyLines + 3);
        if (p_.CanDuplex()) {
            bodyPass(false);
            p_.SetDuplex(multiPage_ ? 2 : 1);
        }
        pageNumber_ = 1;
        pageLabelWidth_ = p_.TextWidth("Page 1");
        p_.StartPrintDocument("appHelp");
        p_.StartPrintPage();
        header("Page 1");
        p_.TextMetrics(averageWidth, lineHeight_);
        p_.SetPosition(kLeft, 4 * lineHeight_);
        bodyPass(true);
        p_.EndPrintPage();
        p_.EndPrintDocument();
    }

  private:
    void header(const std::string& label) {
        p_.SetFont("Courier New", 12, "u");
        p_.PrintText(title_, kLeft, kTop);
        p_.SetFont("Courier New", 9, "");
        p_.PrintText(label, pageWidth_ - kRight - pageLabelWidth_, kTop);
    }

    void nextPage() {
        p_.EndPrintPage();
        p_.StartPrintPage();
        lineCount_ = 4;
        ++pageNumber_;
        const std::string label = "Page " + std::to_string(pageNumber_);
        pageLabelWidth_ = p_.TextWidth(label);
        header(label);
        p_.SetPosition(kLeft, 4 * lineHeight_);
    }

    // A full page gives way to the next one only when another line comes, so a text that fills its
    // last page exactly leaves no empty page behind.
    void emit(std::string_view text) {
        if (pageFull_) {
            pageFull_ = false;
            if (printing_)
                nextPage();
            else
                multiPage_ = true;
        }
        if (printing_) p_.PrintText(text, 0, 0);
        if (++lineCount_ > pageLimit_) pageFull_ = true;
    }

    void printLine(std::string line) {
        if (p_.TextWidth(line) <= printableWidth_) {
            emit(line);
            return;
        }
        while (p_.TextWidth(line) > printableWidth_) {
            const std::string piece = p_.FitText(line, printableWidth_);
            const std::size_t b = piece.find_last_of(kBreakCharacters);
            if (b == std::string::npos) break;
            std::size_t k = kOpeningBrackets.find(piece[b]) != std::string_view::npos ? b : b + 1;
            // An opening bracket that starts the line has nothing before it to break after: it goes
            // with the first piece rather than the line never getting shorter.
            if (k == 0) k = 1;
            emit(trimBlanks(std::string_view(line).substr(0, k)));
            line.erase(0, k);
        }
        emit(trimBlanks(line));
    }

    void bodyPass(bool printing) {
        printing_ = printing;
        lineCount_ = 4;
        pageFull_ = false;
        std::size_t p = 0;
        while (p < body_.size()) {
            const std::size_t crlf = body_.find("\r\n", p);
            const std::size_t end = crlf == std::string_view::npos ? body_.size() : crlf;
            std::string_view raw = body_.substr(p, end - p);
            printLine(raw.find('\t') != std::string_view::npos ? expandTabs(raw) : std::string(raw));
            p = crlf == std::string_view::npos ? body_.size() : crlf + 2;
        }
    }

    ITPrint& p_;
    std::string title_;
    std::string_view body_;
    double pageWidth_ = 0, printableWidth_ = 0, lineHeight_ = 0, pageLabelWidth_ = 0;
    std::int32_t linesPerPage_ = 0, pageLimit_ = 0, lineCount_ = 4, pageNumber_ = 1;
    bool printing_ = false, multiPage_ = false, pageFull_ = false;
};

}  // namespace

void printHelpTopic(std::string_view title, std::string_view body) {
    ITPrint* printer = createObject("cTPrint");
    if (!printer) return;
    if (!printer->ChoosePrinter().empty()) HelpPrintJob(*printer, title, body).run();
    printer->Release();
}

void printCurrentTopic() {
    const tk::Window w = helpWindow();
    if (w == 0 || helpState.currentTopic < 1 || helpState.currentTopic > helpState.topics.size()) return;
    const std::string& body = helpState.topics(helpState.currentTopic).text;
    if (body.empty()) return;
    const std::string title = helpState.currentTopic <= helpState.topicItems.size()
                                  ? tk::treeText(w, kHelpTree, helpState.topicItems(helpState.currentTopic))
                                  : helpState.topics(helpState.currentTopic).title;
    printHelpTopic(title, body);
}
