// Text measuring: widths cached per font and text, and padding with blanks to a width in pixels.
#include "ui/toolkit/text_width.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "base/numbers.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/qt_text.h"

namespace tk::detail {

namespace {

struct FontCache {
    QFont font;
    QFontMetrics metrics;
    QFontMetricsF metricsF;
    std::unordered_map<std::string, int> widths;
    std::unordered_map<std::string, double> widthsF;
    std::string key;  // reused, so a lookup does not allocate
    explicit FontCache(const QFont& f) : font(f), metrics(f), metricsF(f) {}
};

std::unordered_map<QString, std::unique_ptr<FontCache>>& fontCaches() {
    static std::unordered_map<QString, std::unique_ptr<FontCache>> caches;
    return caches;
}

FontCache& cacheFor(const QFont& font) {
    // The key names face, size, weight and style; one cache per distinct font.
    static const QFont* lastFont = nullptr;
    static QFont lastCopy;
    static FontCache* last = nullptr;
    if (last && lastFont == &font && lastCopy == font) return *last;
    QString key = font.key();
    auto& caches = fontCaches();
    auto it = caches.find(key);
    if (it == caches.end()) it = caches.emplace(key, std::make_unique<FontCache>(font)).first;
    lastFont = &font;
    lastCopy = font;
    last = it->second.get();
    return *last;
}

}  // namespace

// Few distinct texts in practice (names, amounts); a runaway cache is simply dropped.
template <class Widths, class Metrics>
auto cachedWidth(std::string& key, Widths& widths, const Metrics& metrics, std::string_view text) {
    if (widths.size() > 2'000'000) widths.clear();
    key.assign(text);
    auto it = widths.find(key);
    if (it != widths.end()) return it->second;
    const auto w = metrics.horizontalAdvance(toQt(text));
    widths.emplace(key, w);
    return w;
}

int cachedTextWidth(const QFont& font, std::string_view text) {
    FontCache& cache = cacheFor(font);
    return cachedWidth(cache.key, cache.widths, cache.metrics, text);
}

// The width as drawn: glyph advances here are fractional, so a blank of 3.7 pixels must not count as 4.
static double cachedTextWidthF(const QFont& font, std::string_view text) {
    FontCache& cache = cacheFor(font);
    return cachedWidth(cache.key, cache.widthsF, cache.metricsF, text);
}

std::string padWithFont(const QFont& font, std::string_view text, int width) {
    if (width == 0) return std::string();
    std::string_view measured = text.substr(0, std::min<std::size_t>(text.size(), 1024));
    double blank = cachedTextWidthF(font, " ");
    double t = cachedTextWidthF(font, measured);
    long n = 0;
    if (blank > 0) {
        double q = roundHalfEven((std::abs(width) - t) / blank);
        n = q > 0 ? static_cast<long>(q) : 0;
    }
    std::string out;
    out.reserve(text.size() + static_cast<std::size_t>(n));
    if (width > 0) {
        out.append(text);
        out.append(static_cast<std::size_t>(n), ' ');
    } else {
        out.append(static_cast<std::size_t>(n), ' ');
        out.append(text);
    }
    return out;
}

QFont negativePadFont() {
    FontSpec spec;
    spec.face = defaultDialogFont().family().toStdString();
    spec.points = 9;
    return makeFont(spec);
}

}  // namespace tk::detail
