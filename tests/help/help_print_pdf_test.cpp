// A help topic printed for real, through the Qt backend into a PDF file, read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "help/help_print.h"
#include "print/printer.h"
#include "print/qt/qt_printing.h"
#include "tests/support/pdf_words.h"

namespace {

constexpr double kTolerance = 0.01;  // inches

std::string rowName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "row%03d", i);
    return name;
}

TEST(HelpPrintPdf, EveryLineOfAThreePageTopicIsOnItsPageInOrderInsideTheMargins) {
    ASSERT_EQ(std::string(PDFTOTEXT).find("NOTFOUND"), std::string::npos) << "needs pdftotext (poppler-utils)";
    const std::string pdf = (std::filesystem::current_path() / "help_topic.pdf").string();
    std::filesystem::remove(pdf);
    // A sheet of 8.5 x 10.54 inches: counted from the top margin, its pages would hold one line more than
    // fits above the bottom margin.
    PdfOptions sheet;
    sheet.heightInches = 10.54;
    setPrinterSystem(pdfPrinterSystem(pdf, sheet));
    // Short lines, a TAB and a line long enough to wrap at its blanks.
    constexpr int kRows = 150;
    std::string body;
    for (int i = 1; i <= kRows; ++i) {
        body += rowName(i) + (i % 10 == 0 ? "\tafter a tab" : " of the topic");
        if (i == 40)
            body +=
                " and then a long line that goes on and on, well past the right margin of the page, before it "
                "comes to its very last word: wrapend";
        body += "\r\n";
    }
    printHelpTopic("Printing help topics", body);
    setPrinterSystem(nullptr);

    const std::vector<PdfWord> words = pdfWords(PDFTOTEXT, pdf);
    ASSERT_FALSE(words.empty()) << pdf;
    std::map<std::string, const PdfWord*> byText;
    int pages = 0;
    for (const PdfWord& w : words) {
        byText.emplace(w.text + "@" + std::to_string(w.page), &w);
        pages = std::max(pages, w.page);
        // Everything inside the margins: 0.75 inch left and right, the top margin, half an inch at the bottom.
        EXPECT_GE(w.xMin, 0.75 - kTolerance) << w.text;
        EXPECT_LE(w.xMax, 8.5 - 0.75 + kTolerance) << w.text;
        EXPECT_GE(w.yMin, 0.25 - kTolerance) << w.text;
        EXPECT_LE(w.yMax, sheet.heightInches - 0.5 + kTolerance) << w.text;
    }
    EXPECT_EQ(pages, 3);
    for (int p = 1; p <= pages; ++p) {
        EXPECT_TRUE(byText.count("Printing@" + std::to_string(p))) << "title on page " << p;
        ASSERT_TRUE(byText.count(std::to_string(p) + "@" + std::to_string(p))) << "page number on page " << p;
        EXPECT_GT(byText[std::to_string(p) + "@" + std::to_string(p)]->xMin, 7) << "at the right";
    }
    // Every row, in order: page by page, each lower than the one before on its page.
    int lastPage = 1;
    double lastY = 0;
    for (int i = 1; i <= kRows; ++i) {
        const PdfWord* row = nullptr;
        for (const PdfWord& w : words)
            if (w.text == rowName(i)) row = &w;
        ASSERT_NE(row, nullptr) << rowName(i) << " is missing";
        EXPECT_NEAR(row->xMin, 0.75, kTolerance) << rowName(i);
        if (row->page == lastPage) {
            EXPECT_GT(row->yMin, lastY) << rowName(i);
        } else {
            EXPECT_EQ(row->page, lastPage + 1) << rowName(i);
        }
        lastPage = row->page;
        lastY = row->yMin;
    }
    // The long line wrapped instead of running off the page: its end is on a line between rows 40
    // and 41.
    ASSERT_TRUE(byText.count("wrapend@1"));
    const PdfWord* end = byText["wrapend@1"];
    EXPECT_GT(end->yMin, byText["row040@1"]->yMin);
    EXPECT_LT(end->yMin, byText["row041@1"]->yMin);
}

}  // namespace

TEST(HelpPrintPdf, AFileThatCannotTakeTheTopicIsAPrinterError) {
    std::vector<std::string> reports;
    setPrinterErrorReport([&](const std::string& text, const std::string& caption, unsigned style) {
        reports.push_back(caption + ": " + text);
        EXPECT_EQ(style, kPrinterErrorStyle);
    });
    // One that opens but takes no bytes, one in a folder that is not there, one that takes them all.
    const std::string written = (std::filesystem::current_path() / "written.pdf").string();
    const struct {
        std::string path;
        std::size_t reportsAfter;
    } cases[] = {{"/dev/full", 1}, {"/nonexistent-folder/topic.pdf", 2}, {written, 2}};
    for (const auto& c : cases) {
        setPrinterSystem(pdfPrinterSystem(c.path));
        printHelpTopic("Printing help topics", "one line\r\n");
        setPrinterSystem(nullptr);
        EXPECT_EQ(reports.size(), c.reportsAfter) << c.path;
    }
    setPrinterErrorReport({});
    for (const std::string& r : reports) EXPECT_EQ(r, "Printer Error: Document printing error");
    EXPECT_FALSE(pdfWords(PDFTOTEXT, written).empty());
}
