// Help printing through the recording printer (600 dpi, US Letter, a quarter inch unprintable on each
// side): the body font is 9 points, 45 pixels a character and 95 a line, so 93 characters fit the
// printable width of 7 inches and the first body line of a page is drawn at 5 x 95 - 150 = 325.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "help/help_print.h"
#include "print/printer.h"
#include "print/recording_device.h"
#include "tests/help/help_test_support.h"

namespace {

constexpr int kBodyX = 300, kFirstBodyY = 325, kLine = 95, kHeaderY = 0;
constexpr int kLabelX = 4230;  // (8.5 - 0.75 - 6 x 0.075) inches, less the unprintable strip

class HelpPrintTest : public HelpFixture {
  protected:
    void TearDown() override {
        setPrinterSystem(nullptr);
        HelpFixture::TearDown();
    }

    // Prints through a recording printer chosen in the print dialog; its recording.
    std::shared_ptr<Recording> print(std::string_view title, std::string_view body, RecordingOptions options = {}) {
        printers = std::make_shared<RecordingPrinterSystem>(options);
        printers->queueChoice("Recording Printer");
        setPrinterSystem(printers);
        printHelpTopic(title, body);
        EXPECT_EQ(printers->recordings.size(), 1u);
        return printers->recordings.empty() ? std::make_shared<Recording>() : printers->recordings.back();
    }

    static std::vector<std::string> bodyOf(const Recording& r, int page = 0) {
        std::vector<std::string> out;
        for (const RecordedText& t : r.texts)
            if (t.y > kHeaderY && (page == 0 || t.page == page)) out.push_back(t.text);
        return out;
    }

    std::shared_ptr<RecordingPrinterSystem> printers;
};

std::string lines(int count) {
    std::string body;
    for (int i = 1; i <= count; ++i) body += "line " + std::to_string(i) + "\r\n";
    return body;
}

TEST_F(HelpPrintTest, AShortTopicPrintsOnePageWithItsHeader) {
    const auto r = print("Getting started", "First line\r\nSecond");
    EXPECT_THAT(r->events, ::testing::ElementsAre("startDoc appHelp", "startPage", "endPage", "endDoc"));
    ASSERT_EQ(r->texts.size(), 4u);
    const FontRequest title{"Courier New", -100, 400, false, true};
    const FontRequest body{"Courier New", -75, 400, false, false};
    EXPECT_EQ(r->texts[0].text, "Getting started");
    EXPECT_EQ(r->texts[0].x, kBodyX);
    EXPECT_EQ(r->texts[0].y, kHeaderY);
    EXPECT_EQ(r->texts[0].font, title);
    EXPECT_EQ(r->texts[1].text, "Page 1");
    EXPECT_EQ(r->texts[1].x, kLabelX);
    EXPECT_EQ(r->texts[1].y, kHeaderY);
    EXPECT_EQ(r->texts[1].font, body);
    EXPECT_EQ(r->texts[2].text, "First line");
    EXPECT_EQ(r->texts[2].y, kFirstBodyY);
    EXPECT_EQ(r->texts[3].text, "Second");
    EXPECT_EQ(r->texts[3].y, kFirstBodyY + kLine);
    for (const RecordedText& t : r->texts) EXPECT_EQ(t.page, 1);
    EXPECT_TRUE(r->destroyed);  // the printer object was released
}

TEST_F(HelpPrintTest, ATwoSidedPrinterPrintsAShortTopicOneSidedAndALongOneOnTheLongEdge) {
    RecordingOptions duplex;
    duplex.duplex = true;
    EXPECT_THAT(print("T", "short", duplex)->events,
                ::testing::ElementsAre("reset 1", "startDoc appHelp", "startPage", "endPage", "endDoc"));
    const auto longOne = print("T", lines(100), duplex);
    ASSERT_FALSE(longOne->events.empty());
    EXPECT_EQ(longOne->events.front(), "reset 2");
    EXPECT_EQ(longOne->pages, 2);
    // A one-sided printer is left alone.
    for (const std::string& e : print("T", lines(100))->events)
        EXPECT_THAT(e, ::testing::Not(::testing::StartsWith("reset")));
}

TEST_F(HelpPrintTest, TabsReachTheNextMultipleOfEightColumns) {
    const struct {
        std::string line, printed;
    } cases[] = {
        {"abc\tX", "abc     X"},
        {"\t\tX", std::string(16, ' ') + "X"},
        {"a\tbb\tc", "a       bb      c"},
        {"12345678\tX", "12345678        X"},
    };
    for (const auto& c : cases) EXPECT_THAT(bodyOf(*print("T", c.line)), ::testing::ElementsAre(c.printed)) << c.line;
}

TEST_F(HelpPrintTest, LongLinesBreakAfterBreakCharactersAndBeforeOpeningBrackets) {
    const std::string a90(90, 'a'), a89(89, 'a');
    const struct {
        std::string name, line;
        std::vector<std::string> printed;
    } cases[] = {
        {"after a blank", a90 + " bbbbbbbbbb", {a90, "bbbbbbbbbb"}},
        {"after a hyphen", a89 + "-ccccccccc", {a89 + "-", "ccccccccc"}},
        {"before a round bracket", a89 + "(dddddddd)", {a89, "(dddddddd)"}},
        {"before an angle bracket", a89 + "<eeeeeeeee", {a89, "<eeeeeeeee"}},
        {"pieces without their blanks",
         std::string(50, 'a') + "   " + std::string(50, 'b'),
         {std::string(50, 'a'), std::string(50, 'b')}},
        {"after a comma, the rest without its blank",
         std::string(92, 'a') + ", bbbbbbbbbb",
         {std::string(92, 'a') + ",", "bbbbbbbbbb"}},
        {"the last piece without a break is printed, cut at the margin",
         a90 + " " + std::string(100, 'b'),
         {a90, std::string(93, 'b')}},
        {"a bracket that starts the line goes with the first piece",
         "(" + std::string(100, 'x'),
         {"(", std::string(93, 'x')}},
        {"no break character at all: cut at the margin", std::string(100, 'z'), {std::string(93, 'z')}},
        {"a line that fits keeps its blanks", "  " + std::string(91, 'f'), {"  " + std::string(91, 'f')}},
    };
    for (const auto& c : cases) EXPECT_EQ(bodyOf(*print("T", c.line)), c.printed) << c.name;
    // Each break character: the line breaks after it, or before it when it opens a bracket.
    for (char b : std::string_view(" -,;:.()[]{}<>~/|\\=")) {
        const std::vector<std::string> printed = bodyOf(*print("T", a89 + b + std::string(9, 'x')));
        const bool opening = std::string_view("([{<").find(b) != std::string_view::npos;
        const std::string first = b == ' ' || opening ? a89 : a89 + b;
        EXPECT_EQ(printed, (std::vector<std::string>{first, (opening ? std::string(1, b) : "") + std::string(9, 'x')}))
            << "'" << b << "'";
    }
}

TEST_F(HelpPrintTest, LineBreaksAreKept) {
    const struct {
        std::string body;
        std::vector<int> ys;  // where the printed lines are drawn
    } cases[] = {
        {"a\r\nb\r\n", {kFirstBodyY, kFirstBodyY + kLine}},      // no extra line after the last CR LF
        {"a\r\n\r\nb", {kFirstBodyY, kFirstBodyY + 2 * kLine}},  // an empty line counts
        {"first\r\nx", {kFirstBodyY, kFirstBodyY + kLine}},      // a one-character last line
        {"\r\n\r\n\r\nend", {kFirstBodyY + 3 * kLine}},
    };
    for (const auto& c : cases) {
        std::vector<int> ys;
        for (const RecordedText& t : print("T", c.body)->texts)
            if (t.y > kHeaderY) ys.push_back(t.y);
        EXPECT_EQ(ys, c.ys) << c.body;
    }
}

TEST_F(HelpPrintTest, EveryPageRepeatsTheHeaderAndAFullPageKeepsItsLastLine) {
    const auto r = print("Keys", lines(100));
    ASSERT_EQ(r->pages, 2);
    std::vector<std::string> all = bodyOf(*r);
    std::vector<std::string> expected;
    for (int i = 1; i <= 100; ++i) expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(all, expected);
    // 64 lines a page counted from the top margin, 4 of them the header's: 61 body lines end at 10.45
    // inches, above the bottom limit of 10.5.
    const std::vector<std::string> first = bodyOf(*r, 1);
    ASSERT_EQ(first.size(), 61u);
    EXPECT_EQ(first.back(), "line 61");
    std::vector<const RecordedText*> header;
    for (const RecordedText& t : r->texts)
        if (t.page == 2 && t.y == kHeaderY) header.push_back(&t);
    ASSERT_EQ(header.size(), 2u);
    EXPECT_EQ(header[0]->text, "Keys");
    EXPECT_EQ(header[0]->x, kBodyX);
    EXPECT_TRUE(header[0]->font.underline);
    EXPECT_EQ(header[1]->text, "Page 2");
    EXPECT_EQ(header[1]->x, kLabelX);
    EXPECT_EQ(header[1]->font, (FontRequest{"Courier New", -75, 400, false, false}));
    EXPECT_THAT(r->events,
                ::testing::ElementsAre("startDoc appHelp", "startPage", "endPage", "startPage", "endPage", "endDoc"));
}

// Whatever the page height, every line counted on a page is drawn above its bottom limit, and no page
// is left without a body line.
TEST_F(HelpPrintTest, NoLineIsLostBelowTheBottomOfAnyPage) {
    const std::string body = lines(150);
    for (int height = 3000; height <= 6600; height += 7) {
        RecordingOptions options;
        options.physicalHeight = height;
        const auto r = print("T", body, options);
        const int bottomLimit = height - 150 - 300;  // half an inch bottom margin, less the top strip
        std::vector<std::string> printed;
        std::vector<int> perPage(static_cast<std::size_t>(r->pages + 1));
        for (const RecordedText& t : r->texts) {
            if (t.y == kHeaderY) continue;
            printed.push_back(t.text);
            ++perPage[static_cast<std::size_t>(t.page)];
            EXPECT_LE(t.y + kLine, bottomLimit) << "height " << height;
        }
        ASSERT_EQ(printed.size(), 150u) << "height " << height;
        EXPECT_EQ(printed.back(), "line 150");
        for (int p = 1; p <= r->pages; ++p) EXPECT_GT(perPage[static_cast<std::size_t>(p)], 0) << "height " << height;
    }
}

// A page's last line ends at least 0.005 inch above the bottom limit: one that would end on the limit, or
// closer to it, starts the next page, however the page height divided by the line height rounds.
TEST_F(HelpPrintTest, ALineEndingOnOrJustAboveTheBottomLimitStartsTheNextPage) {
    const struct {
        int dpi, height;
        std::size_t firstPage;  // body lines on page 1
        const char* what;
    } cases[] = {
        {96, 1056, 66, "US Letter at 96 dpi: a 67th line of 14 pixels would end on the limit"},
        {600, 6570, 60, "a 61st line would end on the limit"},
        {600, 6572, 60, "a 61st line would end 2 pixels above it"},
        {600, 6574, 61, "4 pixels above it: the 61st line fits"},
    };
    for (const auto& c : cases) {
        RecordingOptions options;
        options.dpiX = options.dpiY = c.dpi;
        options.physicalWidth = 17 * c.dpi / 2;
        options.physicalHeight = c.height;
        options.offsetLeft = options.offsetTop = options.offsetRight = options.offsetBottom = c.dpi / 4;
        const auto r = print("T", lines(150), options);
        EXPECT_EQ(bodyOf(*r).size(), 150u) << c.what;
        EXPECT_EQ(bodyOf(*r, 1).size(), c.firstPage) << c.what;
    }
}

TEST_F(HelpPrintTest, ACancelledPrintDialogPrintsNothing) {
    printers = std::make_shared<RecordingPrinterSystem>();
    setPrinterSystem(printers);
    printHelpTopic("T", "text");
    EXPECT_EQ(printers->chooseCalls, 1);
    EXPECT_TRUE(printers->recordings.empty());
    EXPECT_EQ(printers->defaultCalls, 0);
}

TEST_F(HelpPrintTest, CtrlPPrintsTheShownTopicUnlessItsTextIsEmpty) {
    writeHelp({{"Chapter", "", 0}, {"Sub-topic", "Its text\r\nand more", 1}});
    printers = std::make_shared<RecordingPrinterSystem>();
    setPrinterSystem(printers);
    openHelp([&](tk::Window w) {
        tk::testing::pressKey(w, kHelpTree, 'P', tk::FCONTROL);
        EXPECT_EQ(printers->chooseCalls, 0);  // the first chapter has no text
        tk::treeSelect(w, kHelpTree, helpState.topicItems(2));
        printers->queueChoice("Recording Printer");
        tk::testing::pressKey(w, kHelpTree, 'P', tk::FCONTROL);
    });
    ASSERT_EQ(printers->recordings.size(), 1u);
    const Recording& r = *printers->recordings.back();
    ASSERT_GE(r.texts.size(), 2u);
    EXPECT_EQ(r.texts[0].text, "Sub-topic");
    EXPECT_THAT(bodyOf(r), ::testing::ElementsAre("Its text", "and more"));
}

}  // namespace
