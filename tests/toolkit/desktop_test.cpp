// Desktop opens through the seam, the busy pointer, and pictures fitted into their controls.
#include <gtest/gtest.h>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace tk;
namespace tt = tk::testing;

TEST(Desktop, OpensAreRecordedInScriptedModeWithThePointerOfTheMoment) {
    tt::reset();
    Window w = createDialog(0, "Desktop", 0, 0, 100, 60);
    showModeless(w, [](Window, const Message&) { return 0; });
    EXPECT_TRUE(openUrl("https://example.org/"));
    EXPECT_EQ(tt::cursorAt(w, 5, 5), "ARROW");
    showBusyCursor();
    EXPECT_EQ(tt::cursorAt(w, 5, 5), "WAIT");
    EXPECT_TRUE(openWithDesktop("mailto:a@b.example?", ShowMode::Maximized));
    const auto opens = tt::desktopOpens();
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].target, "https://example.org/");
    EXPECT_EQ(opens[0].mode, ShowMode::Normal);
    EXPECT_FALSE(opens[0].busyPointer);
    EXPECT_EQ(opens[1].target, "mailto:a@b.example?");
    EXPECT_EQ(opens[1].mode, ShowMode::Maximized);
    EXPECT_TRUE(opens[1].busyPointer);
    // A reset forgets the opens and takes the hourglass away.
    tt::reset();
    EXPECT_TRUE(tt::desktopOpens().empty());
    EXPECT_EQ(tt::cursorAt(w, 5, 5), "ARROW");
    endDialog(w);
}

TEST(Desktop, APictureLargerThanItsControlIsScaledIntoIt) {
    Window w = createDialog(0, "Picture", 0, 0, 100, 100);
    addControl(w, Control::StaticImage, 5, "", 10, 10, 32, 20);
    showModeless(w, [](Window, const Message&) { return 0; });
    EXPECT_FALSE(setControlImage(w, 5, "noSuchPicture"));
    ASSERT_TRUE(setControlImage(w, 5, "pursely"));
    // The 64 x 64 icon, kept square: 20 x 20 at the control's left, nothing right of it.
    auto green = [](std::uint32_t p) { return ((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) + 40; };
    EXPECT_TRUE(green(tt::pixelAt(w, 10 + 10, 10 + 10)));
    EXPECT_FALSE(green(tt::pixelAt(w, 10 + 26, 10 + 10)));
    endDialog(w);
}

}  // namespace
