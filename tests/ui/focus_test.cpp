// Where the keyboard is, as a user sees it: the first Down in a list, the focus back on the opener after
// a window closes, and the marks of a focused list and a focused button.
#include "tests/ui/ui_test_support.h"

#include "entry/entry_dialog.h"

namespace {

const std::vector<Tx> kFour = {
    {20240101, "Rent", 900, ::Expense},
    {20240105, "Food", 40, ::Expense},
    {20240110, "Pay", 2000, ::Income},
    {20240115, "Fuel", 50, ::Expense},
};

// How many pixels of a client rectangle differ between two drawings.
int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

class FocusTest : public UiTest {};

TEST_F(FocusTest, TheFirstDownInAListWithoutSelectionSelectsRowOne) {
    run(writeBudget("four.bgt", kFour), [&](tk::Window w) {
        ASSERT_EQ(tk::listSelectedRow(w, kMainList), 0);    // as the program starts
        tk::testing::pressKey(w, kExitButton, tk::VK_TAB);  // Tab goes round to the list
        ASSERT_EQ(tk::focusedControl(w), kMainList);
        tk::testing::pressKey(w, 0, tk::VK_DOWN);
        EXPECT_EQ(tk::listSelectedRow(w, kMainList), 1);
        tk::testing::pressKey(w, 0, tk::VK_DOWN);
        EXPECT_EQ(tk::listSelectedRow(w, kMainList), 2);
    });
}

TEST_F(FocusTest, TheKeyboardGoesBackToTheListAndItsRowWhenADialogCloses) {
    run(writeBudget("four.bgt", kFour), [&](tk::Window w) {
        tk::setFocus(w, kMainList);
        tk::testing::pressKey(w, kMainList, tk::VK_DOWN);
        tk::testing::pressKey(w, kMainList, tk::VK_DOWN);
        tk::testing::pressKey(w, kMainList, tk::VK_DOWN);
        ASSERT_EQ(tk::listSelectedRow(w, kMainList), 3);
        bool opened = false;
        tk::testing::onWindowOpen(kEntryTitle, [&](tk::Window d) {
            opened = true;
            EXPECT_EQ(tk::focusedControl(d), kNameBox);
            tk::testing::pressKey(d, 0, tk::VK_ESCAPE);
        });
        tk::testing::menuCommand(w, kCmdEditTransaction);
        ASSERT_TRUE(opened);
        EXPECT_EQ(tk::focusedControl(w), kMainList);
        EXPECT_EQ(tk::listSelectedRow(w, kMainList), 3);
        tk::testing::pressKey(w, kMainList, tk::VK_DOWN);  // the keys go on from that row
        EXPECT_EQ(tk::listSelectedRow(w, kMainList), 4);
        // Chosen with the keys from the menu bar (F10, TransX, Add TransX): back to the list, not the bar.
        opened = false;
        tk::testing::onWindowOpen(kEntryTitle, [&](tk::Window d) {
            opened = true;
            tk::testing::pressKey(d, 0, tk::VK_ESCAPE);
        });
        tk::testing::pressKey(w, kMainList, tk::VK_F10);
        tk::testing::pressKey(w, 0, tk::VK_RIGHT);
        tk::testing::pressKey(w, 0, tk::VK_RETURN);
        ASSERT_TRUE(opened);
        EXPECT_EQ(tk::focusedControl(w), kMainList);
        EXPECT_EQ(tk::listSelectedRow(w, kMainList), 4);
    });
}

TEST_F(FocusTest, AFocusedListAndAFocusedButtonAreMarked) {
    run(writeBudget("four.bgt", kFour), [&](tk::Window w) {
        tk::listSelectRow(w, kMainList, 0);
        // Shift alone, as a user's key would, puts the keyboard on the control in an active window.
        tk::testing::pressKey(w, kAddButton, tk::VK_SHIFT);
        const auto listUnfocused = tk::testing::pixelBlock(w, 20, 20, 640, 503);
        const auto buttonFocused = tk::testing::pixelBlock(w, 695, 30, 90, 40);
        tk::testing::pressKey(w, kMainList, tk::VK_SHIFT);
        const auto listFocused = tk::testing::pixelBlock(w, 20, 20, 640, 503);
        const auto buttonUnfocused = tk::testing::pixelBlock(w, 695, 30, 90, 40);
        // A frame all round the list's rows: at least its four sides, two pixels wide.
        EXPECT_GT(differing(listUnfocused, listFocused), 2 * 2 * (600 + 450));
        // And a ring round the button, not a tint of a few pixels.
        EXPECT_GT(differing(buttonUnfocused, buttonFocused), 2 * (80 + 30));
    });
}

}  // namespace
