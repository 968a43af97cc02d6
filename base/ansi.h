// The program's text is Windows-1252 bytes. Only 0x80..0x9F differ from Latin-1; the five bytes the
// code page leaves undefined map to the C1 control characters of the same value, so every byte survives
// a round trip through Unicode.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// The code point of a byte.
inline constexpr char16_t unicodeOfAnsi(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kAnsiHigh[byte - 0x80] : char16_t(byte);
}
// The byte of a code point, or -1 when the code page has none.
int ansiOfUnicode(char32_t codePoint);

// Windows-1252 bytes as UTF-8.
std::string utf8FromAnsi(std::string_view text);
// The Windows-1252 byte of a code point; false when the code page has none (the C1 controls included).
bool ansiFromCodePoint(char32_t codePoint, char& byte);

namespace ansi_detail {
constexpr std::array<unsigned char, 256> makeLowerTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) t[c] = static_cast<unsigned char>(c + 32);  // 0xD7 is the multiplication sign
    t[0x8A] = 0x9A;
    t[0x8C] = 0x9C;
    t[0x8E] = 0x9E;
    t[0x9F] = 0xFF;
    return t;
}
inline constexpr std::array<unsigned char, 256> kLower = makeLowerTable();
}  // namespace ansi_detail

// Lower case in the code page: ASCII letters as usual, plus the accented capitals and the four odd ones
// (S, OE, Z and Y with their marks). A table lookup, inline: a search or Find passes every byte of the
// ledger or the help file.
inline char lowerAnsi(char c) {
    return static_cast<char>(ansi_detail::kLower[static_cast<unsigned char>(c)]);
}
std::string lowerAnsi(std::string_view text);
// lowerAnsi(text) added to the end of out.
void appendLowerAnsi(std::string& out, std::string_view text);

// The text without its leading and trailing blanks (only ' ' counts). Inline: the writer trims every name.
inline std::string_view trimBlanksView(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return text.substr(b, e - b);
}
std::string trimBlanks(std::string_view text);
// Only the trailing blanks dropped.
std::string trimTrailingBlanks(std::string_view text);
