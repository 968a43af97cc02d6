// Controls a window edits in place: UTF-16 list cells, column captions, combo boxes with an edit
// field, and the dialog's default command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace tk;
namespace tt = tk::testing;

constexpr int kList = 101;
constexpr int kCombo = 102;
constexpr int kButton = 103;
constexpr int kOther = 104;
const std::u16string kCheck = u"    \u2713    ";

class EditControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setDefaultFont("Arial", 10);
        w = createDialog(0, "Edit controls", 0, 0, 400, 300);
        addControl(w, Control::ComboBox, kCombo, "", 10, 10, 180, 150, WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN);
        addControl(w, Control::PushButton, kButton, "Add", 200, 10, 50, 25);
        addControl(w, Control::PushButton, kOther, "Chg", 260, 10, 50, 25);
        addControl(w, Control::ListView, kList, "", 10, 50, 380, 200, LVS_SINGLESEL, LVS_EX_GRIDLINES);
        listAddColumn(w, kList, "Name", 120, Align::Left);
        listAddColumn(w, kList, "Flag", 60, Align::Center);
        showModeless(w, [this](Window, const Message& m) {
            if (m.message == WM_COMMAND) commands.push_back(m.id);
            return 0;
        });
    }
    void TearDown() override { tt::destroyAllWindows(); }
    Window w = 0;
    std::vector<int> commands;
};

TEST_F(EditControlsTest, Utf16CellsReadBackAsSetAndFollowTheirRow) {
    for (const char* name : {"b", "a", "c"}) listInsertRow(w, kList, listRowCount(w, kList) + 1, {{name}, {""}});
    listSetCellUtf16(w, kList, 1, 2, kCheck);
    listSetCellUtf16(w, kList, 3, 2, u"\u00e9t\u00e9");  // Windows-1252 holds these
    EXPECT_EQ(listCellShownUtf16(w, kList, 1, 2), kCheck);
    // Byte reads get the nearest Windows-1252 text.
    EXPECT_EQ(listCellShown(w, kList, 1, 2), "    ?    ");
    EXPECT_EQ(listCellText(w, kList, 3, 2), "\xe9t\xe9");
    // A plain cell reads as UTF-16 too.
    EXPECT_EQ(listCellShownUtf16(w, kList, 2, 1), u"a");

    // Sorting and deleting move rows; the wide text goes with its row.
    listSortByText(w, kList, 1, false);  // a, b, c
    EXPECT_EQ(listCellShownUtf16(w, kList, 2, 2), kCheck);
    EXPECT_EQ(listCellShownUtf16(w, kList, 1, 2), u"");
    listDeleteRow(w, kList, 1);
    EXPECT_EQ(listCellShownUtf16(w, kList, 1, 2), kCheck);
    EXPECT_EQ(listCellShownUtf16(w, kList, 2, 2), u"\u00e9t\u00e9");

    // A plain text makes it a plain cell again.
    listSetCell(w, kList, 1, 2, "no");
    EXPECT_EQ(listCellShownUtf16(w, kList, 1, 2), u"no");
    EXPECT_EQ(listCellShown(w, kList, 1, 2), "no");
}

TEST_F(EditControlsTest, CheckMarkCellIsDrawnAsTheMarkNotItsByteRendition) {
    listInsertRow(w, kList, 1, {{"x"}, {""}});
    int lx = 0, ly = 0, lw = 0, lh = 0;
    controlRect(w, kList, lx, ly, lw, lh);
    // The flag column lies from 120 to 180 pixels of the list; the first row below the header.
    auto cellPixels = [&] {
        tt::pump();
        return tt::pixelBlock(w, lx + 125, ly + 20, 50, 40);
    };
    auto ink = [](const std::vector<std::uint32_t>& block) {
        int dark = 0;
        for (std::uint32_t rgb : block)
            if (((rgb >> 16) & 0xFF) < 128 && ((rgb >> 8) & 0xFF) < 128 && (rgb & 0xFF) < 128) ++dark;
        return dark;
    };
    listSetCellUtf16(w, kList, 1, 2, u"           ");
    const auto blank = cellPixels();
    listSetCell(w, kList, 1, 2, "    ?    ");
    const auto question = cellPixels();
    listSetCellUtf16(w, kList, 1, 2, kCheck);
    const auto check = cellPixels();
    EXPECT_GT(ink(check), ink(blank) + 5);
    EXPECT_NE(check, question);
}

TEST_F(EditControlsTest, ColumnCaptionsChangeAfterTheColumnsAreMade) {
    listSetColumnCaption(w, kList, 1, "Income");
    EXPECT_EQ(listColumnCaption(w, kList, 1), "Income");
    EXPECT_EQ(listColumnCaption(w, kList, 2), "Flag");
    EXPECT_EQ(listColumnCaption(w, kList, 3), "");
}

TEST_F(EditControlsTest, TypingIntoTheEditFieldDropsTheSelection) {
    comboAdd(w, kCombo, "Food");
    comboAdd(w, kCombo, "Rent");
    tt::chooseComboItem(w, kCombo, 2);
    EXPECT_EQ(comboSelected(w, kCombo), 2);
    EXPECT_EQ(comboEditText(w, kCombo), "Rent");
    tt::typeText(w, kCombo, "al");
    EXPECT_EQ(comboEditText(w, kCombo), "Rental");
    EXPECT_EQ(comboSelected(w, kCombo), 0);
    EXPECT_EQ(comboCount(w, kCombo), 2);  // nothing typed goes into the list
    // Set by the program, the field keeps the selection.
    tt::chooseComboItem(w, kCombo, 1);
    comboSetEditText(w, kCombo, "");
    EXPECT_EQ(comboSelected(w, kCombo), 1);
    EXPECT_EQ(comboEditText(w, kCombo), "");
}

TEST_F(EditControlsTest, EnterGivesTheDefaultCommandUntilItIsRestored) {
    EXPECT_EQ(defaultButton(w), IDOK);
    tt::pressKey(w, kList, VK_RETURN);
    setDefaultButton(w, kButton);
    EXPECT_EQ(defaultButton(w), kButton);
    tt::typeText(w, kCombo, "x");
    tt::pressKey(w, kCombo, VK_RETURN);
    setDefaultButton(w, IDOK);
    tt::pressKey(w, kList, VK_RETURN);
    EXPECT_EQ(commands, (std::vector<int>{IDOK, kButton, IDOK}));
    EXPECT_EQ(comboCount(w, kCombo), 0);
}

}  // namespace
