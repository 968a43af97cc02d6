/*
 * Converts between Windows-1252 bytes and Unicode, and lowers and trims such text. Bytes index the
 * table for 0x80..0x9F directly, while code points are searched for in it.
 */
#include "base/ansi.h"

#include <cstdint>

int ansiOfUnicode(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    // The undefined bytes are found here too: U+0081 gives 0x81, but U+0085 is not in the table
    // and gives -1.
    for (int i = 0; i < 32; ++i)
        if (kAnsiHigh[i] == codePoint) return 0x80 + i;
    return -1;
}

// byte is written only on success.
bool ansiFromCodePoint(char32_t cp, char& byte) {
    const int b = ansiOfUnicode(cp);
    // The unassigned bytes map to their own C1 code points, which no text should carry.
    if (b < 0 || unicodeOfAnsi(static_cast<unsigned char>(b)) != cp || (b >= 0x80 && b < 0xA0 && cp < 0x100))
        return false;
    byte = static_cast<char>(b);
    return true;
}

std::string utf8FromAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const std::uint32_t cp = unicodeOfAnsi(static_cast<unsigned char>(ch));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three bytes are enough, as every table value fits in 16 bits: 0x80 is U+20AC and
            // becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string lowerAnsi(std::string_view text) {
    std::string out;
    appendLowerAnsi(out, text);
    return out;
}

void appendLowerAnsi(std::string& out, std::string_view text) {
    const std::size_t at = out.size();
    // text must not view out itself, since the resize may move the buffer; the pointer is taken
    // after it for the same reason.
    out.resize(at + text.size());
    char* to = out.data() + at;
    for (std::size_t i = 0; i < text.size(); ++i) to[i] = lowerAnsi(text[i]);
}

std::string trimBlanks(std::string_view text) {
    return std::string(trimBlanksView(text));
}

std::string trimTrailingBlanks(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0 && text[e - 1] == ' ') --e;
    return std::string(text.substr(0, e));
}
