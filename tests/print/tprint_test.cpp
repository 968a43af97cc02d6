/*
 * Checks the printing object against a recording device that keeps each font, event and drawn text
 * instead of printing. The fixture installs a RecordingPrinterSystem, creates the object by its
 * class name and collects error reports through the hook. A device is opened only when an
 * operation needs one, and its Recording can still be read after the device is gone. Lengths go in
 * as inches from the page corner and are checked as device pixels, which start at the unprintable
 * strip. With the default options that is inches x 600 - 150.
 */
#include "print/tprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "print/printer.h"
#include "print/recording_device.h"

namespace {

struct ReportedError {
    std::string text, caption;
    unsigned style = 0;
};

// SetUp gives each test a printer with the default options. Tests that need another device call
// use() again, which starts over with a new system and a new object.
class PrinterTest : public ::testing::Test {
  protected:
    void SetUp() override { use(RecordingOptions{}); }
    void TearDown() override {
        if (printer) printer->Release();
        setPrinterSystem(nullptr);
        // The hook holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed.
        setPrinterErrorReport({});
    }

    // Margins, font and recordings of the former printer are lost, so set them again after this
    // call. The errors list is kept, and a test that counts reports anew must clear it.
    void use(RecordingOptions options, bool hasDefault = true) {
        if (printer) printer->Release();
        system = std::make_shared<RecordingPrinterSystem>(options, hasDefault);
        // Installed before the object is used, so that the first device it opens comes from this
        // system.
        setPrinterSystem(system);
        setPrinterErrorReport([this](const std::string& text, const std::string& caption, unsigned style) {
            errors.push_back({text, caption, style});
        });
        printer = createObject("cTPrint");
        ASSERT_NE(printer, nullptr);
    }

    // The recording of the device opened last. There must be one: after use() the list is empty
    // until an operation has opened a device, and back() on an empty vector is undefined.
    Recording& rec() { return *system->recordings.back(); }
    const std::vector<RecordedText>& texts() { return rec().texts; }

    // The layout the help printout uses: 9-point body font at 600 dpi, 45 pixels a character,
    // line height (90 + 5) / 600 inch.
    void bodyLayout() {
        printer->SetMargins(0.75, 0.75, 0.25, 0.5);
        // The underlined title font comes first and is replaced at once, so the 9-point font is
        // the one in force afterwards.
        printer->SetFont("Courier New", 12, "u");
        printer->SetFont("Courier New", 9, "");
    }

    std::shared_ptr<RecordingPrinterSystem> system;
    ITPrint* printer = nullptr;
    std::vector<ReportedError> errors;
};

constexpr double kBodyLine = 95.0 / 600;

// The count runs 1 on creation, 2 and 3 after the two successful queries, and 4 after AddRef. The
// query for "IDispatch" fails and must not count.
TEST_F(PrinterTest, CreatedByClassNameWithOneReferenceAndFreedByTheLastRelease) {
    EXPECT_EQ(createObject("cTPrinter"), nullptr);
    EXPECT_EQ(createObject(""), nullptr);

    EXPECT_EQ(printer->DefaultPrinter(), "Recording Printer");
    ITPrint* same = printer->QueryInterface("cTPrint");
    EXPECT_EQ(same, printer);
    EXPECT_EQ(printer->QueryInterface("IUnknown"), printer);
    EXPECT_EQ(printer->QueryInterface("IDispatch"), nullptr);
    EXPECT_EQ(printer->AddRef(), 4u);
    EXPECT_EQ(printer->Release(), 3u);
    EXPECT_EQ(printer->Release(), 2u);
    EXPECT_EQ(printer->Release(), 1u);
    EXPECT_FALSE(rec().destroyed);
    EXPECT_EQ(printer->Release(), 0u);
    EXPECT_TRUE(rec().destroyed);  // the object and with it its device are gone
    // The object is gone, so TearDown must not touch it.
    printer = nullptr;
}

TEST_F(PrinterTest, OperationsThatNeedAPrinterTakeTheDefaultOnce) {
    EXPECT_FALSE(printer->CanDuplex());  // needs no printer, takes none
    EXPECT_EQ(system->defaultCalls, 0);
    // Measuring opens the default printer. No font has been set yet, so the width comes from the
    // device's font with 49 pixels a character: 147 / 600 = 0.245 inch.
    EXPECT_DOUBLE_EQ(printer->TextWidth("abc"), 3 * 49 / 600.0);  // the device's own 10-point font
    EXPECT_EQ(system->defaultCalls, 1);
    printer->SetFont("Arial", 9, "");
    printer->PrintText("x", 1, 1);
    EXPECT_EQ(system->defaultCalls, 1);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].font.face, "Arial");
}

TEST_F(PrinterTest, SetFontStyleLetters) {
    struct Case {
        const char* style;
        int weight;
        bool italic, underline;
    };
    // Only lower-case b, i and u count, in any order. Capitals and other characters are ignored,
    // and a repeated letter does not switch its style off again.
    const Case cases[] = {
        {"", 400, false, false},      {"u", 400, false, true},  {"bi", 700, true, false},
        {"ib", 700, true, false},     {"B", 400, false, false}, {"BIU", 400, false, false},
        {"x-b u!", 700, false, true}, {"biu", 700, true, true}, {"iii", 400, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        printer->SetFont("Courier New", 12, c.style);
        const std::size_t before = texts().size();
        printer->PrintText(std::string("style ") + c.style, 1, 1);
        ASSERT_EQ(texts().size(), before + 1);
        const FontRequest& used = texts().back().font;
        EXPECT_EQ(used.face, "Courier New");
        // 12 points at 600 dpi are 12 x 600 / 72 = 100 pixels. The minus sign asks for the height
        // of the characters without internal leading, as in a Windows LOGFONT.
        EXPECT_EQ(used.height, -100);
        EXPECT_EQ(used.weight, c.weight);
        EXPECT_EQ(used.italic, c.italic);
        EXPECT_EQ(used.underline, c.underline);
    }
    // Each font replaces the one before: only the latest is still alive.
    EXPECT_EQ(rec().fontsDeleted, static_cast<int>(std::size(cases)) - 1);
}

TEST_F(PrinterTest, CharacterHeightTruncatesTowardZero) {
    struct Case {
        int dpi, points, height;
    };
    // The height is -(points x dpi / 72) with the fraction dropped: 1 point at 600 dpi is 8.33 and
    // gives -8, and 9 points at 300 dpi are 37.5 and give -37. A negative size turns the sign
    // round, and 0 stays 0.
    const Case cases[] = {{600, 9, -75}, {600, 12, -100}, {600, 1, -8}, {300, 9, -37},
                          {72, 9, -9},   {600, -9, 75},   {600, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, " + std::to_string(c.points) + " pt");
        RecordingOptions options;
        options.dpiY = c.dpi;
        use(options);
        printer->SetFont("Courier New", c.points, "");
        ASSERT_FALSE(rec().fontsCreated.empty());
        EXPECT_EQ(rec().fontsCreated.back().height, c.height);
    }
}

TEST_F(PrinterTest, PageSizeAndTextMetrics) {
    double width = 0, height = 0;
    printer->PageSize(width, height);
    EXPECT_DOUBLE_EQ(width, 8.5);
    EXPECT_DOUBLE_EQ(height, 11.0);

    bodyLayout();
    double average = 0, line = 0;
    printer->TextMetrics(average, line);
    // The 9-point font is 75 pixels high and 45 wide, so nine characters take 405 / 600 = 0.675
    // inch.
    EXPECT_DOUBLE_EQ(average, 45 / 600.0);
    EXPECT_DOUBLE_EQ(line, kBodyLine);  // height plus external leading
    EXPECT_DOUBLE_EQ(printer->TextWidth("Household"), 9 * 45 / 600.0);
    EXPECT_DOUBLE_EQ(printer->TextWidth(""), 0);
}

TEST_F(PrinterTest, FitTextKeepsTheStartOrForNegativeWidthsTheEnd) {
    bodyLayout();
    struct Case {
        double width;
        const char* expected;
    };
    // The width is turned into pixels first: 0.3 inch is 180, exactly four characters of 45, while
    // 0.299 is 179.4, rounded to 179, and holds three. 0.074 inch becomes 44, one pixel short of a
    // single character.
    const Case cases[] = {
        {0.0, ""},
        {0.3, "Hous"},
        {0.299, "Hou"},
        {0.074, ""},
        {-0.3, "dget"},
        {-0.299, "get"},
        {100, "Household budget"},
        {-100, "Household budget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(printer->FitText("Household budget", c.width), c.expected);
    }
    EXPECT_EQ(printer->FitText("", 1.0), "");
    EXPECT_EQ(printer->FitText("", -1.0), "");
}

TEST_F(PrinterTest, PixelRoundingTakesHalvesToEven) {
    // 512 dpi so that the halves are exact; 12 points there is 85 pixels high, 51 a character.
    RecordingOptions options;
    // The page stays 8.5 x 11 inches with strips of 0.25 inch: 4352 / 512, 5632 / 512 and 128 /
    // 512. Powers of two keep the halves exact in binary, so the tests meet real ties.
    options.dpiX = options.dpiY = 512;
    options.physicalWidth = 4352;
    options.physicalHeight = 5632;
    options.offsetLeft = options.offsetTop = options.offsetRight = options.offsetBottom = 128;
    use(options);
    printer->SetFont("Courier New", 12, "");
    EXPECT_EQ(printer->FitText("abc", 50.5 / 512), "");   // 50.5 -> 50, short of one character
    EXPECT_EQ(printer->FitText("abc", 51.5 / 512), "a");  // 51.5 -> 52
    EXPECT_EQ(printer->FitText("abc", -50.5 / 512), "");
    EXPECT_EQ(printer->FitText("abc", -101.5 / 512), "bc");  // 101.5 -> 102
    EXPECT_EQ(printer->FitText("abc", 50.6 / 512), "a");     // nearest, not cut down
    EXPECT_EQ(printer->FitText("abc", -50.6 / 512), "c");

    // The right limit 4352 - 128 - margin x 512 is rounded too: a one-character text that ends exactly
    // at the limit is drawn, one pixel further it is cut to nothing.
    struct Limit {
        double marginPixels;
        int end;
        bool drawn;
    };
    // A margin of 0.5 pixel puts the limit at 4223.5, rounded to 4224. With 1.5 pixels it is
    // 4222.5, rounded to 4222. Rounding halves upwards would give 4223 in the second case and draw
    // the text that must be cut.
    const Limit limits[] = {{0.5, 4224, true}, {0.5, 4225, false}, {1.5, 4222, true}, {1.5, 4223, false}};
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.marginPixels);
        SCOPED_TRACE(l.end);
        printer->SetMargins(0, l.marginPixels / 512, 0, 0);
        const std::size_t before = texts().size();
        // Works back from the wanted right end to the left edge by taking off the 51 pixels of the
        // character. Adding the strip of 128 turns the device position into one on the page.
        printer->PrintText("a", (l.end - 51 + 128) / 512.0, 1);
        EXPECT_EQ(texts().size(), before + (l.drawn ? 1 : 0));
    }
    const std::size_t drawnBefore = texts().size();

    printer->PrintText("a", 1 + 0.5 / 512, 1);              // 384.5 -> 384
    printer->PrintText("b", 1 + 1.5 / 512, 1 + 2.5 / 512);  // 385.5 -> 386; 386.5 -> 386
    ASSERT_EQ(texts().size(), drawnBefore + 2);
    EXPECT_EQ(texts()[drawnBefore].x, 384);
    EXPECT_EQ(texts()[drawnBefore].y, 384);
    EXPECT_EQ(texts()[drawnBefore + 1].x, 386);
    EXPECT_EQ(texts()[drawnBefore + 1].y, 386);
}

TEST_F(PrinterTest, ZeroCoordinatesContinueBelowTheCurrentPosition) {
    bodyLayout();
    // Sets the place the next line is counted from: "first" is drawn one line lower, at device row
    // 600 + 95 - 150 = 545.
    printer->SetPosition(0.75, 1.0);
    printer->PrintText("first", 0, 0);
    printer->PrintText("second", 0, 0);
    printer->PrintText("moved", 2.0, 0);  // a new left edge, still the next line
    // Only y is given, so x stays at the 2.0 inches of the line before: 2.0 x 600 - 150 = 1050.
    printer->PrintText("same line", 0, 3.0);
    ASSERT_EQ(texts().size(), 4u);
    // Device position = inches x 600 - 150, rounded.
    EXPECT_EQ(texts()[0].x, 300);
    EXPECT_EQ(texts()[0].y, 600 + 95 - 150);
    EXPECT_EQ(texts()[1].x, 300);
    EXPECT_EQ(texts()[1].y, 600 + 2 * 95 - 150);
    EXPECT_EQ(texts()[2].x, 1050);
    EXPECT_EQ(texts()[2].y, 600 + 3 * 95 - 150);
    EXPECT_EQ(texts()[3].x, 1050);
    EXPECT_EQ(texts()[3].y, 1650);
}

TEST_F(PrinterTest, HorizontalCutsAtTheMargins) {
    bodyLayout();  // left edge at device 300, right limit at 5100 - 150 - 450 = 4500
    const std::string digits = "0123456789";
    std::string hundred;
    for (int i = 0; i < 10; ++i) hundred += digits;
    const std::string eighty = hundred.substr(0, 80);  // 3600 pixels

    struct Case {
        const char* what;
        std::string text;
        double x;
        bool drawn;
        std::string printed;
        int deviceX;
    };
    // Cut on the left, the text keeps its right end and begins at the margin. From 0.3 inch the
    // digits run from device 30 to 480, which leaves 180 pixels past 300, or four characters. From
    // 314 / 600 they end at 614, and 314 pixels hold six. On the right, 4500 - 300 = 4200 pixels
    // hold 93 of the hundred characters, and a start at 4500 leaves no room.
    const Case cases[] = {
        // Ends at 0.525 + 0.75 = 1.275 inch; the 7 characters that end there start at the margin.
        {"left of the left margin", digits, 0.525, true, "3456789", 300},
        {"from near the page edge", digits, 0.3, true, "6789", 300},
        {"a pixel short of one more character", digits, 314.0 / 600, true, "456789", 300},
        {"less than a character past the margin", digits, 0.01, false, "", 0},
        {"wholly left of the margin", "abc", 0.1, false, "", 0},
        {"past the right limit", hundred, 0.75, true, hundred.substr(0, 93), 300},
        {"ends exactly at the right limit", eighty, 1.75, true, eighty, 900},
        {"one character too many", eighty + "x", 1.75, true, eighty, 900},
        {"starts past the right limit", "tail", 8.0, false, "", 0},
        {"starts at the right limit", "tail", 7.75, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = texts().size();
        printer->PrintText(c.text, c.x, 2.0);
        if (!c.drawn) {
            EXPECT_EQ(texts().size(), before);
            continue;
        }
        ASSERT_EQ(texts().size(), before + 1);
        EXPECT_EQ(texts().back().text, c.printed);
        EXPECT_EQ(texts().back().x, c.deviceX);
        // Whatever was cut, 45 pixels for each printed character must not pass the right limit.
        EXPECT_LE(texts().back().x + 45 * static_cast<int>(c.printed.size()), 4500);
    }
}

TEST_F(PrinterTest, NothingAboveTheTopMarginOrBelowTheBottomLimit) {
    bodyLayout();  // bottom limit at 6600 - 150 - 300 = 6150; a line is 95 pixels
    struct Case {
        double y;
        bool drawn;
    };
    // At 10.34 inches the line ends at 6204 - 150 + 95 = 6149 and fits, while 10.345 ends at 6152.
    // 0.2499 inch falls on the same rounded device row as 0.25 but is refused, so the top margin
    // cannot be checked on the rounded pixel.
    const Case cases[] = {{0.2, false},         {0.2499, false}, {0.25, true},         {10.34, true},
                          {10.345, false},      {12.0, false},   {6205.0 / 600, true},  // ends exactly at the limit
                          {6206.0 / 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const std::size_t before = texts().size();
        printer->PrintText("line", 1.0, c.y);
        EXPECT_EQ(texts().size(), before + (c.drawn ? 1 : 0));
    }
    // A line that is not drawn still moves the position on.
    printer->PrintText("below", 1.0, 10.3);
    // "below" ends at 6125, inside the limit. The next line would end at 6220, so it must leave no
    // record between "below" and "back".
    printer->PrintText("lost", 0, 0);
    printer->PrintText("back", 1.0, 1.0);
    EXPECT_EQ(texts().back().text, "back");
    EXPECT_EQ(texts()[texts().size() - 2].text, "below");
}

TEST_F(PrinterTest, LinesPerPageCountsFromTheLowerOfMarginAndFirstLine) {
    struct Case {
        const char* what;
        int offsetTop;
        double top, bottom, firstLine;
        int lines;
    };
    // The page is counted from the lowest of the top margin, the first line and the whole inches
    // of the top strip, down to the higher of bottom margin and bottom strip. Part lines are
    // dropped. Margins that overlap, 11 - 6 - 6 = -1, give 0 and not a negative count.
    const Case cases[] = {
        {"top margin 0.25", 150, 0.25, 0.5, 0, 64},     // (11 - 0.5 - 0.25) / (95/600) = 64.7
        {"first line lower", 150, 0.25, 0.5, 1.5, 56},  // 9.0 / 0.1583 = 56.8
        {"no margins", 150, 0, 0, 0, 67},               // bottom strip 0.25 inch: 10.75 / 0.1583
        {"top strip 1.5 inch", 900, 0.25, 0.6, 0, 59},  // whole inches of the strip: 1; 9.4 / 0.1583
        {"margins fill the page", 150, 6, 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingOptions options;
        options.offsetTop = c.offsetTop;
        // A new device comes first, because the margins and the font set below belong to the
        // object created here.
        use(options);
        printer->SetMargins(0.75, 0.75, c.top, c.bottom);
        printer->SetFont("Courier New", 9, "");
        EXPECT_EQ(printer->LinesPerPage(c.firstLine), c.lines);
    }
}

TEST_F(PrinterTest, DuplexOnlyOnAPrinterThatCanDoIt) {
    // Takes the default printer, because neither CanDuplex nor a refused SetDuplex opens one and
    // rec() needs a recording.
    printer->DefaultPrinter();
    EXPECT_FALSE(printer->CanDuplex());
    printer->SetDuplex(2);
    EXPECT_TRUE(rec().events.empty());

    RecordingOptions options;
    options.duplex = true;
    use(options);
    printer->DefaultPrinter();
    EXPECT_TRUE(printer->CanDuplex());
    printer->SetFont("Courier New", 12, "u");
    printer->SetDuplex(0);
    printer->SetDuplex(4);  // not a duplex mode
    printer->SetDuplex(7);
    printer->SetDuplex(-1);
    EXPECT_TRUE(rec().events.empty());
    printer->SetDuplex(2);
    printer->SetDuplex(1);
    // Only 1 and 2 reached the device. The refused values 0, 4, 7 and -1 left no event.
    EXPECT_EQ(rec().events, (std::vector<std::string>{"reset 2", "reset 1"}));
    // The font is selected again after the reset.
    printer->PrintText("title", 1, 1);
    EXPECT_EQ(texts().back().font.height, -100);
    EXPECT_TRUE(texts().back().font.underline);
}

TEST_F(PrinterTest, ChoosePrinterAndCancel) {
    // A cancelled choice does not fall back to the default printer, and no device is opened.
    EXPECT_EQ(printer->ChoosePrinter(), "");  // cancelled on a new object
    EXPECT_EQ(system->defaultCalls, 0);
    EXPECT_TRUE(system->recordings.empty());

    // Queues a single answer. The second ChoosePrinter finds the queue empty, which counts as a
    // cancel.
    system->queueChoice("Office Laser");
    EXPECT_EQ(printer->ChoosePrinter(), "Office Laser");
    printer->PrintText("one", 1, 1);
    EXPECT_EQ(printer->ChoosePrinter(), "Office Laser");  // cancel keeps printer and name
    printer->PrintText("two", 1, 1);
    // One recording holding both texts shows that the cancel neither closed nor reopened the
    // device.
    ASSERT_EQ(system->recordings.size(), 1u);
    EXPECT_EQ(texts().size(), 2u);
    EXPECT_EQ(system->defaultCalls, 0);
}

TEST_F(PrinterTest, APrintJobRunsItsPagesAndGivesTheDeviceBack) {
    bodyLayout();
    // The name has 80 characters, and the events below show that the document starts with the
    // first 63.
    printer->StartPrintDocument(std::string(80, 'n'));
    printer->StartPrintPage();
    printer->PrintText("Page 1", 7, 0.25);
    printer->EndPrintPage();
    printer->StartPrintPage();
    printer->PrintText("Page 2", 7, 0.25);
    printer->EndPrintPage();
    // Taken while the job runs, to be read after EndPrintDocument has let the device go.
    Recording& job = rec();
    printer->EndPrintDocument();

    EXPECT_EQ(job.events, (std::vector<std::string>{"startDoc " + std::string(63, 'n'), "startPage", "endPage",
                                                    "startPage", "endPage", "endDoc"}));
    ASSERT_EQ(job.texts.size(), 2u);
    EXPECT_EQ(job.texts[0].page, 1);
    EXPECT_EQ(job.texts[1].page, 2);
    EXPECT_TRUE(job.destroyed);
    // Each font created has been deleted, including the one in force when the job ended.
    EXPECT_EQ(job.fontsDeleted, static_cast<int>(job.fontsCreated.size()));
    EXPECT_EQ(job.finalFont, RecordingDevice::stockFont(600));  // its own font is given back
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrinterTest, ErrorReportsGoThroughTheHook) {
    RecordingOptions options;
    options.failStartDoc = true;
    use(options);
    printer->StartPrintDocument("appHelp");
    printer->StartPrintPage();  // the failed document is reported once, not once per page
    printer->EndPrintPage();
    printer->EndPrintDocument();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Document printing error");
    EXPECT_EQ(errors[0].caption, "Printer Error");
    EXPECT_EQ(errors[0].style, 0x10u);  // MB_ICONERROR | MB_OK

    // Resets all options, so that starting the document works again and only the page fails.
    options = {};
    options.failStartPage = true;
    use(options);
    errors.clear();
    printer->StartPrintDocument("appHelp");
    printer->StartPrintPage();
    printer->PrintText("still printed", 1, 1);  // printing goes on after the message
    printer->EndPrintPage();
    // Each failed page start is reported, unlike the failed document above, so a second message is
    // expected.
    printer->StartPrintPage();
    printer->EndPrintDocument();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, "Page printing error");
    EXPECT_EQ(errors[1].text, "Page printing error");
    EXPECT_EQ(rec().texts.size(), 1u);

    errors.clear();
    // 0 and 3 name no particular error, so both get the general text under the same caption.
    reportPrinterError(0);
    reportPrinterError(3);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, "Unspecified printer error");
    EXPECT_EQ(errors[1].text, "Unspecified printer error");
    EXPECT_EQ(errors[1].caption, "Printer Error");

    setPrinterErrorReport({});
    reportPrinterError(1);  // the default shows nothing and does not fail
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(PrinterTest, WithoutAnyPrinterEverythingAnswersZeroAndTheJobReportsOnce) {
    // There is no default printer, and no choice is queued, so no call below can obtain a device.
    use(RecordingOptions{}, /*hasDefault=*/false);
    EXPECT_EQ(printer->DefaultPrinter(), "");
    EXPECT_EQ(printer->ChoosePrinter(), "");
    printer->SetFont("Courier New", 9, "b");
    printer->SetMargins(0.75, 0.75, 0.25, 0.5);
    EXPECT_EQ(printer->TextWidth("text"), 0);
    EXPECT_EQ(printer->FitText("text", 1.0), "");
    EXPECT_EQ(printer->FitText("text", -1.0), "");
    // The -1 values show that both calls write zeros and do not leave the variables untouched.
    double width = -1, height = -1, average = -1, line = -1;
    printer->PageSize(width, height);
    printer->TextMetrics(average, line);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(average, 0);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(printer->LinesPerPage(0), 0);
    EXPECT_FALSE(printer->CanDuplex());
    printer->SetDuplex(2);
    printer->StartPrintDocument("appHelp");
    printer->StartPrintPage();
    printer->SetPosition(0.75, 1.0);
    printer->PrintText("nowhere", 0, 0);
    printer->EndPrintPage();
    printer->EndPrintDocument();
    // Not even starting the job opened a device, so rec() must not be called in this test.
    EXPECT_TRUE(system->recordings.empty());
    ASSERT_EQ(errors.size(), 1u);  // a job that cannot print is not reported as printed
    EXPECT_EQ(errors[0].text, "Document printing error");
}

TEST_F(PrinterTest, TheBuiltInLayerKnowsNoPrinter) {
    // The object was created while the recording system was installed, yet it answers from the
    // built-in one. It looks up the system when a printer is needed, not when it is created.
    setPrinterSystem(nullptr);
    EXPECT_EQ(printer->DefaultPrinter(), "");
    EXPECT_EQ(printer->ChoosePrinter(), "");
    EXPECT_EQ(printer->LinesPerPage(0), 0);
}

}  // namespace
