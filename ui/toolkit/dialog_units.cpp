// Dialog units and where a window's client area lies on the desktop.
#include <QFontMetrics>
#include <QWidget>

#include "ui/toolkit/fonts.h"
#include "ui/toolkit/registry.h"

namespace tk {

namespace detail {

// The dialog manager's rule: the average width is taken from the extent of the 52 letters in whole-pixel
// advances, (extent / 26 + 1) / 2, and the height is the font's full character height.
void baseUnitsOf(const QFont& font, int& baseX, int& baseY) {
    const QFontMetrics fm(font);
    int extent = 0;
    for (char c = 'A'; c <= 'Z'; ++c) extent += fm.horizontalAdvance(QChar(c));
    for (char c = 'a'; c <= 'z'; ++c) extent += fm.horizontalAdvance(QChar(c));
    baseX = (extent / 26 + 1) / 2;
    baseY = fm.ascent() + fm.descent();
}

}  // namespace detail

void dialogBaseUnits(int& baseX, int& baseY) {
    detail::baseUnitsOf(detail::defaultDialogFont(), baseX, baseY);
}

int dialogUnitsToPixelsX(int units, int baseX) {
    return static_cast<int>((static_cast<long long>(units) * baseX + (units >= 0 ? 2 : -2)) / 4);
}

int dialogUnitsToPixelsY(int units, int baseY) {
    return static_cast<int>((static_cast<long long>(units) * baseY + (units >= 0 ? 4 : -4)) / 8);
}

void clientOrigin(Window window, int& x, int& y) {
    x = y = 0;
    auto wd = detail::findData(window);
    if (!wd || !wd->client) return;
    const QPoint p = wd->client->mapToGlobal(QPoint(0, 0));
    x = p.x();
    y = p.y();
}

}  // namespace tk
