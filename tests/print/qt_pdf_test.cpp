// Printing through the Qt backend for real: a job into a PDF file, read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "print/printer.h"
#include "print/qt/qt_printing.h"
#include "print/tprint.h"

#include "ui/toolkit/toolkit.h"

#include "tests/support/pdf_words.h"

namespace {

using Word = PdfWord;

// Collects the command's standard output until it closes. The exit status is dropped, and a pipe
// that cannot be opened gives an empty string, so callers judge by the text alone.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::vector<Word> wordsOf(const std::string& pdf) {
    return pdfWords(PDFTOTEXT, pdf);
}

// Gives the first word on the page that equals the text in full, or null. The pointer leads into
// the caller's vector, so that vector must stay alive and unchanged while it is used.
const Word* find(const std::vector<Word>& words, const std::string& text, int page = 1) {
    for (const Word& w : words)
        if (w.text == text && w.page == page) return &w;
    return nullptr;
}

// Holds the one printer object of a test and undoes the global settings afterwards, since the
// printer system and the error hook are shared by the whole process.
class QtPrintTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (printer) printer->Release();
        setPrinterSystem(nullptr);
        // A test's hook may refer to its local variables, so it must not stay installed after the
        // test ends.
        setPrinterErrorReport({});
    }
    ITPrint* printer = nullptr;
};

constexpr double kTolerance = 0.005;  // inches; a third of a point

TEST_F(QtPrintTest, AJobIntoAPdfFileHasItsLinesWhereTheyWereAskedFor) {
    const std::string pdf = (std::filesystem::current_path() / "print_job.pdf").string();
    // A file left by an earlier run would satisfy the existence check below even if this job wrote
    // nothing.
    std::filesystem::remove(pdf);
    setPrinterSystem(pdfPrinterSystem(pdf));
    printer = createObject("cTPrint");
    ASSERT_EQ(printer->ChoosePrinter(), pdf);

    // The order is left, right, top, bottom. The expected places below rest on these values.
    printer->SetMargins(0.75, 0.75, 0.25, 0.5);
    double pageWidth = 0, pageHeight = 0;
    printer->PageSize(pageWidth, pageHeight);
    EXPECT_DOUBLE_EQ(pageWidth, 8.5);
    EXPECT_DOUBLE_EQ(pageHeight, 11.0);

    printer->SetFont("Courier New", 9, "");
    // 9 points at 1200 dpi: 150 pixels high; the fixed-pitch face advances 0.6 em.
    EXPECT_NEAR(printer->TextWidth("Page 1"), 6 * 0.6 * 150 / 1200, 6.0 / 1200);
    const double labelWidth = printer->TextWidth("Page 1");
    const int lines = printer->LinesPerPage(0);
    double average = 0, line = 0;
    printer->TextMetrics(average, line);
    EXPECT_NEAR(average, 0.6 * 150 / 1200, 1.0 / 1200);
    // The line height depends on the face that is installed, so only a range is checked: from
    // 0.125 to 0.175 inch for 9 points. The places below use the measured value.
    EXPECT_GT(line, 9.0 / 72);
    EXPECT_LT(line, 9.0 / 72 * 1.4);
    EXPECT_EQ(lines, static_cast<int>((11 - 0.5 - 0.25) / line));
    // A positive width keeps the start of the text and a negative one keeps its end.
    EXPECT_EQ(printer->FitText("Groceries and more", printer->TextWidth("Groceries")), "Groceries");
    EXPECT_EQ(printer->FitText("Groceries and more", -printer->TextWidth(" more")), " more");
    EXPECT_FALSE(printer->CanDuplex());  // a file prints on one side

    printer->StartPrintDocument("appHelp");
    printer->StartPrintPage();
    printer->SetFont("Courier New", 12, "u");
    printer->PrintText("Household budget", 0.75, 0.25);
    printer->SetFont("Courier New", 9, "");
    printer->PrintText("Page 1", pageWidth - 0.75 - labelWidth, 0.25);
    // Text printed at 0, 0 goes one line below the current position, so "Groceries" is expected at
    // 5 lines and not at 4.
    printer->SetPosition(0.75, 4 * line);
    printer->PrintText("Groceries 120.50", 0, 0);
    printer->PrintText("Rent 850.00", 0, 0);
    std::string longLine;
    // The 40 words make 271 characters, about 20 inches at 0.075 inch each. The 7 inches between
    // the margins hold 93, so word10 is printed whole and word40 is cut away.
    for (int i = 1; i <= 40; ++i) longLine += "word" + std::to_string(i) + " ";
    printer->PrintText(longLine, 0, 0);
    // Starts left of the left margin: the first ten characters fall away.
    printer->PrintText("abcdefghijKEPT", 0.75 - printer->TextWidth("abcdefghij") + 0.001, 0);
    printer->SetFont("Courier New", 9, "b");
    printer->PrintText("Balance 1034.25", 0.75, 3.0);
    printer->SetFont("Courier New", 9, "");
    printer->PrintText("bottom", 0.75, 11 - 0.5 - line);  // the last line that fits
    printer->PrintText("lost", 0, 0);                     // below the bottom limit
    printer->EndPrintPage();
    printer->StartPrintPage();
    printer->PrintText("Page 2", pageWidth - 0.75 - labelWidth, 0.25);
    printer->PrintText("Second page line", 0.75, 1.0);
    printer->PrintText("Caf\xE9 \x80 12.00", 0, 0);  // Windows-1252 bytes
    printer->EndPrintPage();
    printer->EndPrintDocument();
    printer->Release();
    // The reference has been given back here, so TearDown must not release it again.
    printer = nullptr;

    ASSERT_TRUE(std::filesystem::exists(pdf));
    // When the build finds no such tool, the path contains NOTFOUND. Checking it here gives a
    // clear message instead of an empty word list.
    ASSERT_EQ(std::string(PDFTOTEXT).find("NOTFOUND"), std::string::npos) << "needs pdftotext (poppler-utils)";
    ASSERT_EQ(std::string(PDFINFO).find("NOTFOUND"), std::string::npos) << "needs pdfinfo (poppler-utils)";
    const std::string info = run(std::string(PDFINFO) + " '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // 8.5 x 11 inches at 72 points an inch.
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           appHelp"), std::string::npos) << info;

    const std::vector<Word> words = wordsOf(pdf);
    ASSERT_FALSE(words.empty());
    struct Expected {
        const char* text;
        int page;
        double x, y;  // the left edge and the top of the line, inches from the page's top-left corner
    };
    // The y values follow the calls above: each line printed at 0, 0 lies one line height below
    // the last. The euro sign comes after the five characters of "Café ", so 5 x 0.6 x 9 / 72 =
    // 0.375 inch to the right.
    const Expected expected[] = {
        {"Household", 1, 0.75, 0.25},
        {"Groceries", 1, 0.75, 5 * line},
        {"Rent", 1, 0.75, 6 * line},
        {"word1", 1, 0.75, 7 * line},
        {"KEPT", 1, 0.75, 8 * line},
        {"Balance", 1, 0.75, 3.0},
        {"bottom", 1, 0.75, 11 - 0.5 - line},
        {"Second", 2, 0.75, 1.0},
        {"Caf\xC3\xA9", 2, 0.75, 1.0 + line},  // pdftotext answers UTF-8
        {"\xE2\x82\xAC", 2, 0.75 + 5 * 0.6 * 9 / 72, 1.0 + line},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        const Word* w = find(words, e.text, e.page);
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->xMin, e.x, kTolerance);
        EXPECT_NEAR(w->yMin, e.y, kTolerance);
    }
    // The page labels end at the right margin, on the title's line.
    for (int page : {1, 2}) {
        // The label "Page 1" is split into words, so the number is looked up by itself. Its right
        // edge shows whether the width from TextWidth matches what was drawn.
        const Word* number = find(words, std::to_string(page), page);
        ASSERT_NE(number, nullptr);
        EXPECT_NEAR(number->xMax, 8.5 - 0.75, kTolerance);
        EXPECT_NEAR(number->yMin, 0.25, kTolerance);
    }
    // The long line is cut before the right margin; nothing falls below the bottom limit.
    double rightmost = 0;
    for (const Word& w : words) rightmost = std::max(rightmost, w.xMax);
    EXPECT_LE(rightmost, 8.5 - 0.75 + 0.005);
    EXPECT_NE(find(words, "word10"), nullptr);
    EXPECT_EQ(find(words, "word40"), nullptr);
    EXPECT_EQ(find(words, "lost"), nullptr);
    EXPECT_EQ(find(words, "abcdefghijKEPT"), nullptr);
    for (const Word& w : words) EXPECT_LE(w.yMax, 11 - 0.5 + 0.005) << w.text;
}

TEST_F(QtPrintTest, AFileThatCannotBeWrittenIsReportedAsADocumentError) {
    std::vector<std::string> reported;
    setPrinterErrorReport([&](const std::string& text, const std::string& caption, unsigned style) {
        reported.push_back(text + " | " + caption + " | " + std::to_string(style));
    });
    setPrinterSystem(pdfPrinterSystem("/nonexistent-folder/job.pdf"));
    printer = createObject("cTPrint");
    printer->StartPrintDocument("appHelp");
    printer->StartPrintPage();
    printer->PrintText("nothing", 1, 1);
    printer->EndPrintPage();
    printer->EndPrintDocument();
    // One report for the whole job: the page and text calls after the failed start add none.
    EXPECT_EQ(reported, (std::vector<std::string>{"Document printing error | Printer Error | 16"}));
}

TEST_F(QtPrintTest, TheSystemDefaultPrinterOrNone) {
    setPrinterSystem(qtPrinterSystem());
    printer = createObject("cTPrint");
    const std::string system = systemDefaultPrinterName();
    const std::string name = printer->DefaultPrinter();
    // The outcome depends on the machine: with a default printer only its name is compared, and
    // the checks below need a machine without one.
    if (!system.empty()) {
        EXPECT_EQ(name, system);
        return;
    }
    // No printer at all: an empty name, and every operation answers zero and draws nothing.
    EXPECT_EQ(name, "");
    printer->SetFont("Courier New", 9, "");
    EXPECT_EQ(printer->TextWidth("text"), 0);
    EXPECT_EQ(printer->LinesPerPage(0), 0);
    // Starting from -1 shows that PageSize writes the zeros itself.
    double width = -1, height = -1;
    printer->PageSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    printer->PrintText("text", 0, 0);
    printer->EndPrintDocument();
}

TEST_F(QtPrintTest, CancellingThePrintDialogLeavesTheNameAsItWas) {
    setPrinterSystem(qtPrinterSystem());
    printer = createObject("cTPrint");
    bool sawDialog = false;
    // The answer must be arranged before ChoosePrinter, which does not return until its dialog is
    // closed.
    answerNextModalDialog(false, &sawDialog);
    EXPECT_EQ(printer->ChoosePrinter(), "");
    EXPECT_TRUE(sawDialog);
}

TEST_F(QtPrintTest, ConfirmingThePrintDialogGivesANamedPrinter) {
    setPrinterSystem(qtPrinterSystem());
    printer = createObject("cTPrint");
    bool sawDialog = false;
    answerNextModalDialog(true, &sawDialog);
    const std::string name = printer->ChoosePrinter();
    EXPECT_TRUE(sawDialog);
    // Printing to a file has no printer name of its own; it must not read as a cancel.
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(std::filesystem::is_directory(name)) << name;
    double width = 0, height = 0;
    printer->PageSize(width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
    // when the application is created, so this must come before tk::initialize.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // also when ctest lists the cases
    tk::initialize(argc, argv);                 // the application as the program makes it
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
