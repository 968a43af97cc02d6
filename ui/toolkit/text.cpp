// Windows-1252 <-> UTF-16. Only 0x80..0x9F differ from Latin-1; the five bytes the code page leaves
// undefined map to the C1 control characters of the same value, so every byte survives a round trip.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/qt_text.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// The byte for a code point, or -1 when the code page has none.
int byteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

}  // namespace

namespace tk {

bool isAnsiRepresentable(char32_t codePoint) {
    return byteOf(codePoint) >= 0;
}

std::string pathText(std::string_view path) {
    return detail::fromQt(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
}

std::string joinCommandLine(const std::vector<std::string>& arguments) {
    std::string out;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) out.push_back(' ');
        const std::string& a = arguments[i];
        if (a.find_first_of(" \t\"") == std::string::npos) {
            out += a;
            continue;
        }
        out.push_back('"');
        for (char c : a) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out;
}

std::string ansiToUtf8(std::string_view ansi) {
    return detail::toQt(ansi).toStdString();
}

namespace detail {

QString toQt(std::string_view ansi) {
    QString out(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
    QChar* p = out.data();
    for (unsigned char b : ansi) {
        *p++ = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

std::string fromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    while (p < end) {
        char32_t cp = p->unicode();
        if (p->isHighSurrogate() && p + 1 < end && (p + 1)->isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(*p, *(p + 1));
            ++p;
        }
        ++p;
        int b = byteOf(cp);
        out.push_back(static_cast<char>(b >= 0 ? b : '?'));
    }
    return out;
}

}  // namespace detail
}  // namespace tk
