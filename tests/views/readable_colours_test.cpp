// Fixed colours stay readable whatever the palette, and pixel images stay sharp on dense screens.
#include <cmath>
#include <set>

#include "entry/entry_dialog.h"
#include "views/about_window.h"

#include "views_test_support.h"

using namespace viewtest;

namespace {

// Measures text against its background by relative luminance, the weighted sum of linearised red,
// green and blue, and compares the picture of one button at two pixel densities. Both tests open
// real windows by command and act inside them. The palette is a toolkit-wide switch, so the
// fixture puts the light one back after each test.
double luminance(std::uint32_t rgb) {
    auto channel = [](std::uint32_t v) {
        const double c = v / 255.0;
        // Undoes the sRGB gamma; near black the curve is a straight line.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger value first makes the argument order irrelevant; the result runs from 1 to
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Fixed {
    int id;
    long long text;  // the colour it must keep exactly; -1: only its hue (a grey stays grey)
};

class ReadableTest : public ViewTest {
  protected:
    void TearDown() override {
        tk::testing::useDarkPalette(false);
        ViewTest::TearDown();
    }
};

TEST_F(ReadableTest, FixedColoursReadAtLeastFourAndAHalfToOneOnLightAndDarkPalettes) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark palette" : "light palette");
        // Set before the window opens, so it is built under this palette.
        tk::testing::useDarkPalette(dark);
        auto check = [](tk::Window w, const std::vector<Fixed>& table) {
            for (const Fixed& f : table) {
                const tk::testing::ControlColours c = tk::testing::controlColours(w, f.id);
                EXPECT_GE(contrast(c.text, c.background), 4.5)
                    << "control " << f.id << std::hex << " text " << c.text << " on " << c.background;
                if (f.text >= 0) {
                    EXPECT_EQ(c.text, static_cast<std::uint32_t>(f.text)) << "control " << f.id;
                } else {
                    EXPECT_TRUE((c.text >> 16 & 0xFF) == (c.text & 0xFF) && (c.text >> 8 & 0xFF) == (c.text & 0xFF))
                        << "control " << f.id << " stays grey";
                }
            }
        };
        EXPECT_TRUE(inWindow(
            kAboutTitle, [] { give(kCmdAbout); },
            [&](tk::Window w) {
                // Red has luminance 0.2126, so white behind it gives only 1.05 / 0.2626 = 4.0 and
                // fails; blue, at 0.0722, gives 8.6 on white.
                check(w, {{kAboutName, 0xFF0000}, {kAboutMailLink, 0x0000FF}, {kAboutWebLink, 0x0000FF}});
            }));
        EXPECT_TRUE(inWindow(
            kEntryTitle, [] { give(kAddButton); },
            [&](tk::Window w) {
                check(w, {{kSuggestionBox, -1}});
            }));
    }
}

TEST_F(ReadableTest, TheCalendarButtonsPictureIsDrawnPixelByPixelAtTwiceTheDensity) {
    EXPECT_TRUE(inWindow(
        kEntryTitle, [] { give(kAddButton); },
        [](tk::Window w) {
            const std::vector<std::uint32_t> one = tk::testing::buttonImagePixels(w, kCalendarButton, 1);
            const std::vector<std::uint32_t> two = tk::testing::buttonImagePixels(w, kCalendarButton, 2);
            // The sizes are settled before the loops index. For example x 5, y 3 compares two[101]
            // with one[18].
            ASSERT_EQ(one.size(), 16u * 16u);
            ASSERT_EQ(two.size(), 32u * 32u);
            // Each pixel becomes a block of four of its own colour: no blended edges.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    ASSERT_EQ(two[static_cast<std::size_t>(y * 32 + x)],
                              one[static_cast<std::size_t>(y / 2 * 16 + x / 2)])
                        << x << "," << y;
        }));
}

}  // namespace
