// Painting a window's background inside WM_PAINT: texts, filled rectangles and bitmaps, each recorded for
// the test seam.
#include <QImage>
#include <QPainter>

#include <unordered_map>

#include "ui/toolkit/fonts.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/scripting.h"

namespace tk {

using namespace detail;

// Draws texts, rectangles and resource bitmaps with the painter a window holds, and does nothing
// when it has none. After drawing, each function adds an entry with its arguments to the window's
// paint record, if there is one. Bitmaps come from a cache shared by all windows.
void paintText(Window window, int x, int y, std::string_view text, const FontSpec& font, std::uint32_t textRgb,
               long long backgroundRgb) {
    auto wd = findData(window);
    if (!wd || !wd->painter) return;
    QPainter& p = *wd->painter;
    QFont f = makeFont(font);
    QFontMetrics fm(f);
    QString t = toQt(text);
    // A negative background means none is filled, so what lies beneath shows between the letters.
    if (backgroundRgb >= 0)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()),
                   QColor::fromRgb(static_cast<QRgb>(backgroundRgb & 0xFFFFFF)));
    p.setFont(f);
    p.setPen(QColor::fromRgb(textRgb & 0xFFFFFF));
    // Qt places text by its baseline, while y is the top of the line. With y 20 and an ascent of
    // 12 the baseline is at 32.
    p.drawText(x, y + fm.ascent(), t);
    PaintRecord* record = paintRecord(window);
    if (!record) return;
    PaintedText rec;
    rec.x = x;
    rec.y = y;
    rec.text = std::string(text);
    rec.font = font;
    rec.textRgb = textRgb;
    rec.backgroundRgb = backgroundRgb;
    record->texts.push_back(std::move(rec));
}

void paintFillRect(Window window, int x, int y, int width, int height, std::uint32_t rgb) {
    auto wd = findData(window);
    if (!wd || !wd->painter) return;
    wd->painter->fillRect(QRect(x, y, width, height), QColor::fromRgb(rgb & 0xFFFFFF));
    if (PaintRecord* record = paintRecord(window)) record->fills.push_back(PaintedRect{x, y, width, height, rgb});
}

// Loads each image once and keeps it for the life of the program. The returned reference stays
// valid as the map grows, because an unordered_map does not move its elements. A name that cannot
// be loaded is cached too, as a null image.
static const QImage& resourceImage(std::string_view name) {
    static std::unordered_map<std::string, QImage> images;
    auto it = images.find(std::string(name));
    if (it == images.end())
        it = images.emplace(std::string(name), QImage(":/" + toQt(name)).convertToFormat(QImage::Format_RGB32)).first;
    return it->second;
}

void paintBitmapAnd(Window window, std::string_view resourceName, int sourceX, int sourceY, int width, int height,
                    int x, int y) {
    auto wd = findData(window);
    if (!wd || !wd->painter) return;
    QPainter& p = *wd->painter;
    const QImage& img = resourceImage(resourceName);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);  // pixel by pixel at any device pixel ratio
    // Combines the bits of source and destination: white source pixels leave the background as it
    // is, black ones turn it black. The surrounding save and restore keep this mode from reaching
    // later drawing.
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(QPoint(x, y), img, QRect(sourceX, sourceY, width, height));
    p.restore();
    if (PaintRecord* record = paintRecord(window))
        record->bitmaps.push_back(
            PaintedBitmap{std::string(resourceName), sourceX, sourceY, width, height, x, y, true});
}

void paintBitmap(Window window, std::string_view resourceName, int x, int y) {
    auto wd = findData(window);
    if (!wd || !wd->painter) return;
    const QImage& img = resourceImage(resourceName);
    wd->painter->save();
    wd->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    wd->painter->drawImage(QPoint(x, y), img);
    wd->painter->restore();
    if (PaintRecord* record = paintRecord(window))
        record->bitmaps.push_back(
            PaintedBitmap{std::string(resourceName), 0, 0, img.width(), img.height(), x, y, false});
}

}  // namespace tk
