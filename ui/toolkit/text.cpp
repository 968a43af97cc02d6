// Windows-1252 <-> UTF-16, by the code page table of base/.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/ansi.h"
#include "ui/toolkit/qt_text.h"
#include "ui/toolkit/toolkit.h"

namespace tk {

// Converts between single-byte ANSI text and QString with the lookups of base/ansi.h. toQt maps
// each byte to one UTF-16 unit; fromQt maps code points back and writes '?' where the code page
// has none. pathText first decodes a file name from the system's encoding.
bool isAnsiRepresentable(char32_t codePoint) {
    return ansiOfUnicode(codePoint) >= 0;
}

std::string pathText(std::string_view path) {
    return detail::fromQt(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
}

namespace detail {

QString toQt(std::string_view ansi) {
    QString out(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
    QChar* p = out.data();
    for (unsigned char b : ansi) {
        *p++ = QChar(unicodeOfAnsi(b));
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
        // A surrogate pair counts as one code point, so it gives one '?' and not two.
        if (p->isHighSurrogate() && p + 1 < end && (p + 1)->isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(*p, *(p + 1));
            ++p;
        }
        ++p;
        int b = ansiOfUnicode(cp);
        out.push_back(static_cast<char>(b >= 0 ? b : '?'));
    }
    return out;
}

}  // namespace detail
}  // namespace tk
