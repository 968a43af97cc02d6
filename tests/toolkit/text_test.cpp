// Windows-1252 texts across the toolkit boundary.
#include <gtest/gtest.h>

#include <string>

#include "base/ansi.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

using namespace tk;
namespace tt = tk::testing;

// Sends Windows-1252 text through the toolkit's controls and checks that it comes back byte for
// byte. Two table tests pin the conversion itself, and the fixture's window then takes set, typed
// and pasted text. Its callback counts the change notices of box 10 alone, so a test can tell
// refused input from a silent edit.
TEST(Text, ConversionToUtf8FollowsTheCodePage) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    } cases[] = {
        {'A', "A"},         {0x80, "\u20AC"},   {0x8A, "\u0160"},   {0x92, "\u2019"},   {0x96, "\u2013"},
        {0x9F, "\u0178"},   {0xA0, "\u00A0"},   {0xE9, "\u00E9"},   {0xFF, "\u00FF"},   {0x81, "\xC2\x81"},
        {0x8D, "\xC2\x8D"}, {0x8F, "\xC2\x8F"}, {0x90, "\xC2\x90"}, {0x9D, "\xC2\x9D"},
    };
    // The bytes Windows-1252 leaves undefined become the control character of the same number:
    // 0x81 turns into U+0081, which is C2 81 in UTF-8.
    for (const Case& c : cases) {
        std::string in(1, static_cast<char>(c.byte));
        EXPECT_EQ(utf8FromAnsi(in), c.utf8) << "byte " << int(c.byte);
    }
}

TEST(Text, RepresentableCharacters) {
    struct Case {
        char32_t cp;
        bool ok;
    } cases[] = {{U'a', true},    {0x20AC, true},  {0x0178, true},  {0x00FF, true},   {0x0081, true},
                 {0x0100, false}, {0x0142, false}, {0x20AD, false}, {0x1F600, false}, {0x4E2D, false}};
    // Size does not decide: 0x20AC fits as byte 0x80, while the smaller 0x0100 does not fit.
    for (const Case& c : cases) EXPECT_EQ(isAnsiRepresentable(c.cp), c.ok) << std::hex << uint32_t(c.cp);
}

class TextBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = createDialog(0, "Texts", 0, 0, 300, 100);
        addControl(w, Control::TextBox, 10, "", 10, 10, 200, 22);
        addControl(w, Control::Label, 11, "", 10, 40, 200, 22);
        addControl(w, Control::TextBox, 12, "", 10, 70, 200, 60, ES_MULTILINE);
        showModeless(w, [this](Window, const Message& m) {
            if (m.message == WM_COMMAND && m.id == 10 && m.code == EN_CHANGE) ++changes;
            return 0;
        });
    }
    Window w = 0;
    int changes = 0;
};

TEST_F(TextBoxTest, EveryByteSurvivesARoundTripThroughAControl) {
    std::string all;
    // The counter is an int because an unsigned char could not pass 0xFF and the loop would never
    // end.
    for (int b = 0x20; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
    setText(w, 10, all);
    EXPECT_EQ(text(w, 10), all);
    setText(w, 11, all);
    EXPECT_EQ(text(w, 11), all);
    setTitle(w, all);
    EXPECT_EQ(title(w), all);
}

TEST_F(TextBoxTest, TypedCharactersTheCodePageCannotHoldAreRefused) {
    tt::typeUtf8(w, 10, "Caf\u00E9 \u20AC5");
    // The literal is split because a hex escape swallows the hex digits after it: \x805 would be
    // one escape.
    EXPECT_EQ(text(w, 10),
              "Caf\xE9 \x80"
              "5");
    int before = changes;
    tt::typeUtf8(w, 10, "\u0142\u4E2D\U0001F600");
    EXPECT_EQ(text(w, 10),
              "Caf\xE9 \x80"
              "5");  // nothing was silently changed or added
    EXPECT_EQ(changes, before);
    tt::typeText(w, 10, "!");
    EXPECT_EQ(text(w, 10),
              "Caf\xE9 \x80"
              "5!");
    tt::typeUtf8(w, 12, "\u00FCber \u0142\u00F3d\u017A");  // a multi-line box refuses the same way
    EXPECT_EQ(text(w, 12),
              "\xFC"
              "ber \xF3"
              "d");  // l with stroke and z with acute are not in the code page
}

TEST_F(TextBoxTest, APasteTheCodePageCannotHoldIsRefusedWhole) {
    for (int id : {10, 12}) {
        SCOPED_TRACE(id);
        tt::pasteUtf8(w, id, "Caf\u00E9");
        EXPECT_EQ(text(w, id), "Caf\xE9");
        // Typing drops just the characters that do not fit; here one of them is enough to refuse
        // the letters that would.
        tt::pasteUtf8(w, id, " \u00FCber \u0142\u00F3d\u017A");  // l with stroke: not in the code page
        EXPECT_EQ(text(w, id), "Caf\xE9");
    }
}

TEST_F(TextBoxTest, SetTextAndTypingBothReportChanges) {
    setText(w, 10, "abc");
    EXPECT_EQ(changes, 1);
    setText(w, 10, "abc");  // every set reports, even of the same text
    EXPECT_EQ(changes, 2);
    tt::typeText(w, 10, "de");
    // Typing reports once per character, so "de" takes the count from 2 to 4.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(text(w, 10), "abcde");
}

TEST_F(TextBoxTest, AMultiLineBoxCountsEachCrLfAsTwoCharacters) {
    setText(w, 12, "ab\r\ncd\r\n\r\ne");
    struct Case {
        int start, end, readStart, readEnd;
    } cases[] = {{4, 6, 4, 6}, {10, 11, 10, 11}, {0, 11, 0, 11}, {3, 3, 2, 2}, {2, 4, 2, 4}, {9, 40, 8, 11}};
    // The text has 11 positions, with CR at 2 and LF at 3. Position 3 would split that pair, so it
    // reads back as 2; 9..40 likewise starts at 8 and is cut to the end, 11.
    for (const Case& c : cases) {
        setTextSelection(w, 12, c.start, c.end);
        int start = -1, end = -1;
        textSelection(w, 12, start, end);
        EXPECT_EQ(start, c.readStart) << c.start << ".." << c.end;
        EXPECT_EQ(end, c.readEnd) << c.start << ".." << c.end;
    }
}

}  // namespace
