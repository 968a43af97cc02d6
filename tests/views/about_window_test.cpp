// The About window: its size from dialog units, its labels, the two links and the pointer over them.
#include <cmath>
#include <cstring>

#include "tests/support/layout_check.h"
#include "tests/views/views_test_support.h"
#include "views/about_window.h"

using namespace viewtest;

namespace {

class AboutWindowTest : public ViewTest {
  protected:
    // Gives the About command and hands the window that opens to act. The outer EXPECT_TRUE
    // matters: if no window opened, the checks inside act would not run, and without it the test
    // would pass having checked nothing.
    void inAbout(const std::function<void(tk::Window)>& act) {
        EXPECT_TRUE(inWindow(
            kAboutTitle, [] { give(kCmdAbout); }, act));
    }
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};
Rect rectOf(tk::Window w, int id) {
    Rect r;
    tk::controlRect(w, id, r.x, r.y, r.width, r.height);
    return r;
}

// The dialog manager's base units, worked out here from the letters' own widths in the dialog font.
void expectedBaseUnits(tk::Window w, int& baseX, int& baseY) {
    // Adds up the widths of the 52 letters one at a time, then takes their average rounded to the
    // nearest pixel: extent / 26 is twice the average, and adding 1 before halving rounds it. With
    // an extent of 338 that is 13, and (13 + 1) / 2 gives 7 for an average of 6.5.
    tk::FontSpec font;
    font.face = "Arial";
    font.points = 10;
    int extent = 0;
    for (char c = 'A'; c <= 'Z'; ++c) extent += tk::textWidth(font, std::string(1, c));
    for (char c = 'a'; c <= 'z'; ++c) extent += tk::textWidth(font, std::string(1, c));
    baseX = (extent / 26 + 1) / 2;
    baseY = tk::lineHeight(w, 0);
}

// Counts exact matches only, so the blended pixels at a letter's smoothed edge are left out.
// Callers therefore ask for a small minimum, not for a share of the label's area.
int countPixels(tk::Window w, const Rect& r, std::uint32_t rgb) {
    int n = 0;
    for (std::uint32_t p : tk::testing::pixelBlock(w, r.x, r.y, r.width, r.height)) n += p == rgb;
    return n;
}

}  // namespace

TEST_F(AboutWindowTest, SizesComeFromDialogUnitsOfTheDialogFont) {
    // Set before the window opens, so that the letters measured by expectedBaseUnits and the units
    // the window is laid out with belong to the same font.
    tk::setDefaultFont("Arial", 10);
    inAbout([](tk::Window w) {
        int bx, by;
        expectedBaseUnits(w, bx, by);
        int kx, ky;
        tk::dialogBaseUnits(kx, ky);
        EXPECT_EQ(kx, bx);
        EXPECT_EQ(ky, by);
        EXPECT_GE(bx, 6);  // a real average width, not a fallback
        int cw, ch;
        tk::clientSize(w, cw, ch);
        // Adding half the divisor rounds to the nearest pixel instead of down. With bx = 7, a
        // width of 50 units is (350 + 2) / 4 = 88 for an exact 87.5; with by = 15, a height of 10
        // units is (150 + 4) / 8 = 19 for 18.75.
        EXPECT_EQ(cw, (220 * bx + 2) / 4);
        EXPECT_EQ(ch, (160 * by + 4) / 8);
        // Rounded here as the dialog manager rounds, not by the toolkit's own conversion.
        const auto ux = [bx](int units) { return (units * bx + 2) / 4; };
        const auto uy = [by](int units) { return (units * by + 4) / 8; };
        layoutcheck::expectPlaced(w, {{kAboutMailLink, nullptr, ux(60), uy(80), ux(140), uy(12)},
                                      {kAboutName, nullptr, ux(50), uy(10), ux(80), uy(20)}});
    });
}

TEST_F(AboutWindowTest, LabelsStandAtTheirDialogUnitsInTheirFonts) {
    inAbout([](tk::Window w) {
        int bx, by;
        // The toolkit's own base units will do here, as the test above compares them with units
        // worked out from the letters.
        tk::dialogBaseUnits(bx, by);
        layoutcheck::expectPlaced(w, layoutcheck::inPixels({{kAboutName, nullptr, 50, 10, 80, 20},
                                                            {kAboutPlatform, nullptr, 120, 13, 70, 10},
                                                            {kAboutVersion, nullptr, 50, 36, 160, 36},
                                                            {kAboutMailLink, nullptr, 60, 80, 140, 12},
                                                            {kAboutWebLink, nullptr, 60, 95, 140, 12},
                                                            {kAboutPicture, nullptr, 10, 10, 30, 30}},
                                                           bx, by));
        // Centred in the work area.
        int ax, ay, aw, ah, ox, oy, fw, fh, cw, ch;
        tk::workArea(ax, ay, aw, ah);
        tk::clientOrigin(w, ox, oy);
        tk::frameExtents(w, fw, fh);
        tk::clientSize(w, cw, ch);
        // The corner measured is that of the client area, while centring may count the frame as
        // well. The tolerances absorb that difference and a pixel of rounding: a frame 8 pixels
        // wide allows 5 pixels sideways.
        EXPECT_NEAR(ox, ax + (aw - cw) / 2, fw / 2 + 1);
        EXPECT_NEAR(oy, ay + (ah - ch) / 2, fh + 1);

        // Only what differs between the labels is in the table; the face and the weight are the
        // same for the five and are checked in the loop.
        struct Look {
            int id, points;
            bool italic, underline;
        };
        const Look looks[] = {{kAboutName, 14, false, false},
                              {kAboutPlatform, 10, true, false},
                              {kAboutVersion, 10, false, false},
                              {kAboutMailLink, 10, false, true},
                              {kAboutWebLink, 10, false, true}};
        for (const Look& l : looks) {
            SCOPED_TRACE(l.id);
            const tk::FontSpec f = tk::controlFont(w, l.id);
            EXPECT_EQ(f.face, "MS Sans Serif");
            // A point is 1/72 inch, so 14 points at 96 dots per inch are 18.67 pixels, rounded to
            // 19. Dividing by 72.0 keeps the fraction that lround needs.
            EXPECT_EQ(f.pixelHeight, static_cast<int>(std::lround(l.points * tk::screenDpiY() / 72.0)));
            EXPECT_EQ(f.weight, 400);
            EXPECT_EQ(f.italic, l.italic);
            EXPECT_EQ(f.underline, l.underline);
        }
    });
}

TEST_F(AboutWindowTest, ShowsNameVersionAndLinksInTheirColours) {
    inAbout([](tk::Window w) {
        EXPECT_EQ(tk::title(w), "About Pursely");
        EXPECT_EQ(tk::text(w, kAboutName), "Pursely");
        EXPECT_EQ(tk::text(w, kAboutPlatform), " for Linux");
        EXPECT_THAT(tk::text(w, kAboutVersion), ::testing::StartsWith("Version 1.11\r\n"));
        EXPECT_EQ(tk::text(w, kAboutMailLink), aboutContactAddress());
        EXPECT_EQ(tk::text(w, kAboutWebLink), aboutWebAddress());
        // Red name, blue links; the version text is neither.
        EXPECT_GT(countPixels(w, rectOf(w, kAboutName), 0xFF0000), 10);
        EXPECT_GT(countPixels(w, rectOf(w, kAboutMailLink), 0x0000FF), 10);
        EXPECT_GT(countPixels(w, rectOf(w, kAboutWebLink), 0x0000FF), 10);
        EXPECT_EQ(countPixels(w, rectOf(w, kAboutVersion), 0x0000FF), 0);
        EXPECT_EQ(countPixels(w, rectOf(w, kAboutVersion), 0xFF0000), 0);
        // The picture: the program's icon, fitted into the 30 x 30 unit box.
        const Rect picture = rectOf(w, kAboutPicture);
        // A pixel counts when its green byte exceeds its red byte by more than 40. White and grey
        // have equal bytes and add nothing, so the count separates the icon from a plain
        // background; more than a quarter of the box must be green.
        int coloured = 0;
        for (std::uint32_t p : tk::testing::pixelBlock(w, picture.x, picture.y, picture.width, picture.height))
            coloured += ((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) + 40;  // the icon's green
        EXPECT_GT(coloured, picture.width * picture.height / 4);
    });
}

TEST_F(AboutWindowTest, TheHandShowsOverTheTwoLinksOnly) {
    inAbout([](tk::Window w) {
        // Takes a point 5 pixels in from the left edge, at half height, so the probe lands near
        // the start of a label's text even when the label is much wider than its words.
        auto centre = [w](int id) {
            const Rect r = rectOf(w, id);
            return tk::testing::cursorAt(w, r.x + 5, r.y + r.height / 2);
        };
        EXPECT_EQ(centre(kAboutMailLink), "HAND");
        EXPECT_EQ(centre(kAboutWebLink), "HAND");
        EXPECT_EQ(centre(kAboutVersion), "ARROW");
        EXPECT_EQ(centre(kAboutName), "ARROW");
        EXPECT_EQ(centre(kAboutPicture), "ARROW");
        EXPECT_EQ(tk::testing::cursorAt(w, 2, 2), "ARROW");
    });
}

TEST_F(AboutWindowTest, TheLinksHandTheirAddressesToTheDesktopUnderTheBusyPointer) {
    ASSERT_LE(std::strlen(aboutContactAddress()), 63u);
    ASSERT_LE(std::strlen(aboutWebAddress()), 63u);
    inAbout([](tk::Window w) {
        tk::testing::click(w, kAboutMailLink);
        // Read in the margin, where the pointer is otherwise the arrow, to show that the busy
        // pointer covers the window and not just the link clicked.
        EXPECT_EQ(tk::testing::cursorAt(w, 2, 2), "WAIT");
        tk::testing::click(w, kAboutWebLink);
        // The window stays open after a link.
        EXPECT_TRUE(tk::isWindow(w));
        const auto& opens = tk::testing::desktopOpens();
        // Stops here unless both clicks were recorded, as the lines below index the two entries.
        // They stand in the order of the clicks: mail first, then web.
        ASSERT_EQ(opens.size(), 2u);
        EXPECT_EQ(opens[0].target, std::string("mailto:") + aboutContactAddress() + "?");
        EXPECT_EQ(opens[0].mode, tk::ShowMode::Normal);
        EXPECT_TRUE(opens[0].busyPointer);
        EXPECT_EQ(opens[1].target, aboutWebAddress());
        EXPECT_EQ(opens[1].mode, tk::ShowMode::Maximized);
        EXPECT_TRUE(opens[1].busyPointer);
    });
}

TEST_F(AboutWindowTest, EnterAndEscapeCloseIt) {
    for (int key : {tk::VK_RETURN, tk::VK_ESCAPE}) {
        SCOPED_TRACE(key);
        inAbout([key](tk::Window w) {
            // The keyboard is not moved first, so each key has to work from wherever it stands
            // when the window opens. Each key gets a window of its own, since the first one closes
            // it.
            tk::testing::pressKey(w, 0, key);
            EXPECT_FALSE(tk::isWindow(w));
        });
    }
}
