// The shared rules: the code page, lower case, blanks, powers of ten and rounding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ansi.h"
#include "base/faces.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/stable_order.h"

namespace {

TEST(CodePage, EveryByteMapsToACodePointAndBack) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(ansiOfUnicode(unicodeOfAnsi(static_cast<unsigned char>(b))), b) << b;
    struct Case {
        unsigned char byte;
        char16_t cp;
    } cases[] = {{'A', u'A'},    {0x80, 0x20AC}, {0x8A, 0x0160}, {0x92, 0x2019},
                 {0x9F, 0x0178}, {0x81, 0x0081}, {0xA0, 0x00A0}, {0xFF, 0x00FF}};
    // 0x80 to 0x9F is where Windows-1252 leaves Latin-1, as with 0x80 for the euro sign; 0x81 has
    // no character there and keeps its own number.
    for (const Case& c : cases) EXPECT_EQ(unicodeOfAnsi(c.byte), c.cp) << int(c.byte);
    // Code points outside the page must give -1 and not be cut to a byte: 0x0142 cut that way
    // would come out as 0x42, the letter B.
    for (char32_t cp : {char32_t(0x0100), char32_t(0x0142), char32_t(0x20AD), char32_t(0x1F600)})
        EXPECT_EQ(ansiOfUnicode(cp), -1) << std::hex << std::uint32_t(cp);
}

TEST(CodePage, Utf8FromAnsi) {
    EXPECT_EQ(utf8FromAnsi("abc"), "abc");
    // Code points from 0x80 to 0x7FF take two bytes: 0xE9 splits into 0xC0 + 3 and 0x80 + 0x29, so
    // C3 A9. The euro sign, 0x20AC, needs three.
    EXPECT_EQ(utf8FromAnsi("\xE9\xFF\xA0"), "\xC3\xA9\xC3\xBF\xC2\xA0");
    EXPECT_EQ(utf8FromAnsi("\x80\x8A\x9F\x81"), "\xE2\x82\xAC\xC5\xA0\xC5\xB8\xC2\x81");
}

TEST(LowerAnsi, Windows1252Capitals) {
    // The signs at the end are the direct neighbours of A to Z and a to z in ASCII, so a range one
    // too wide shows up here.
    EXPECT_EQ(lowerAnsi("ABC xyz 09 @[`{"), "abc xyz 09 @[`{");
    for (int c = 0xC0; c <= 0xDE; ++c) {
        // Capitals lie 32 below their small letters, but 0xD7 in their midst is the multiplication
        // sign and stays.
        const char expected = c == 0xD7 ? static_cast<char>(c) : static_cast<char>(c + 32);
        EXPECT_EQ(lowerAnsi(static_cast<char>(c)), expected) << c;
    }
    // From here the distance is no longer 32: 0x8A moves by 16 and 0x9F goes to 0xFF.
    EXPECT_EQ(lowerAnsi('\x8A'), '\x9A');
    EXPECT_EQ(lowerAnsi('\x8C'), '\x9C');
    EXPECT_EQ(lowerAnsi('\x8E'), '\x9E');
    EXPECT_EQ(lowerAnsi('\x9F'), '\xFF');
    EXPECT_EQ(lowerAnsi('\xDF'), '\xDF');
    EXPECT_EQ(lowerAnsi('\xFF'), '\xFF');
    EXPECT_EQ(lowerAnsi('\x80'), '\x80');
}

TEST(TrimBlanks, OnlyBlanksAtBothEnds) {
    EXPECT_EQ(trimBlanks("  Rent  "), "Rent");
    EXPECT_EQ(trimBlanks("Gas and oil"), "Gas and oil");
    EXPECT_EQ(trimBlanks("    "), "");
    EXPECT_EQ(trimBlanks(""), "");
    EXPECT_EQ(trimBlanks("\tTab\t "), "\tTab\t");  // only ' ' is a blank
    EXPECT_EQ(trimBlanksView(" a b ").size(), 3u);
    EXPECT_EQ(trimTrailingBlanks("  Rent  "), "  Rent");
    EXPECT_EQ(trimTrailingBlanks("   "), "");
}

TEST(Numbers, PowersOfTenAndHalvesToEven) {
    EXPECT_EQ(kPowersOfTen[0], 1.0);
    EXPECT_EQ(kPowersOfTen[7], 10000000.0);
    EXPECT_EQ(kPowersOfTen[22], 1e22);
    EXPECT_EQ(kPowersOfTen[39], 1e39);
    // Compared only as far as kExactPowersOfTen, since a double can't hold large powers such as
    // 1e39 exactly and a product may round differently from the literal.
    for (int i = 1; i <= kExactPowersOfTen; ++i) EXPECT_EQ(kPowersOfTen[i], kPowersOfTen[i - 1] * 10) << i;
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(-3.5), -4);
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(2.4999), 2);
    EXPECT_EQ(roundHalfEven(2.5001), 3);
    // Where the fast form ends: odd whole numbers past 2^51 stay, and the sign of a zero is kept.
    const double edges[] = {2251799813685247.5,
                            2251799813685249.0,
                            3019842493645651.0,
                            -3019842493645651.0,
                            4503599627370497.0,
                            1e300,
                            -0.4,
                            -0.0,
                            0.0,
                            1234567.5,
                            -2147483648.5};
    for (double v : edges) {
        // nearbyint follows the rounding mode in force, by default half to even. The signs are
        // compared as well because -0.0 == 0.0 is true, and -0.4 has to give -0.0.
        const double a = roundHalfEven(v), b = std::nearbyint(v);
        EXPECT_TRUE(a == b && std::signbit(a) == std::signbit(b)) << v;
    }
}

TEST(Faces, EachAskedFaceHasOneStandIn) {
    EXPECT_EQ(kFaceSubstitutes.size(), 4u);
    // Each pair is compared once, and the std::string makes it a comparison of characters, not of
    // pointers.
    for (std::size_t i = 0; i < kFaceSubstitutes.size(); ++i)
        for (std::size_t j = i + 1; j < kFaceSubstitutes.size(); ++j)
            EXPECT_NE(std::string(kFaceSubstitutes[i].face), kFaceSubstitutes[j].face);
}

}  // namespace

TEST(StableOrder, SmallestFirstAndEqualKeysKeepTheirOrder) {
    // Keys that differ only in the high 14 bits, only in the low ones, and repeat.
    const std::vector<std::uint32_t> keys = {20240315, 5, 20240315, 16384, 0, 5, 99'999'999, 16383};
    // The answer holds 0-based positions: key 0 is at 4, the two 5s at 1 and 5, then 16383 at 7
    // and 16384 at 3. These last two lie on either side of the 14-bit border.
    EXPECT_EQ(stableOrderByKey(keys), (std::vector<std::int32_t>{4, 1, 5, 7, 3, 0, 2, 6}));
    EXPECT_TRUE(stableOrderByKey({}).empty());
}

TEST(Paths, RelativePathsAreTakenFromTheCurrentFolderAsTheyAre) {
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir("/tmp"), 0);
    EXPECT_EQ(absolutePath("a.bgt"), "/tmp/a.bgt");
    EXPECT_EQ(absolutePath("link/../a.bgt"), "/tmp/link/../a.bgt");  // not normalised
    EXPECT_EQ(absolutePath("/home/a.bgt"), "/home/a.bgt");
    EXPECT_EQ(absolutePath(""), "");
    ASSERT_EQ(::chdir("/"), 0);
    // The root already ends in a slash, and no second one may be added.
    EXPECT_EQ(absolutePath("a.bgt"), "/a.bgt");
    ASSERT_EQ(::chdir(before.c_str()), 0);
}
