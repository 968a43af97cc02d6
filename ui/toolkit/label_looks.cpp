// Which pointer a point of a window shows (for tests).
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include "ui/toolkit/qt_text.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/testing.h"

namespace tk {

namespace testing {

namespace {

std::string pointerName(const QCursor& cursor) {
    switch (cursor.shape()) {
    case Qt::ArrowCursor: return "ARROW";
    case Qt::WaitCursor: return "WAIT";
    case Qt::IBeamCursor: return "IBEAM";
    case Qt::SizeHorCursor: return "SIZEWE";
    case Qt::PointingHandCursor: return "HAND";
    default: return "OTHER";
    }
}

}  // namespace

std::string cursorAt(Window window, int x, int y) {
    auto wd = detail::findData(window);
    if (!wd || !wd->client) return {};
    if (const QCursor* over = QApplication::overrideCursor()) return pointerName(*over);
    QWidget* w = wd->client->childAt(x, y);
    if (!w) w = wd->client;
    // The pointer a widget shows is its own, or else the nearest parent's that has one.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (detail::ControlData* c = detail::controlOfWidget(p); c && !c->cursorResource.empty())
            return c->cursorResource;
        if (p->testAttribute(Qt::WA_SetCursor)) return pointerName(p->cursor());
        if (p == wd->client) break;
    }
    return "ARROW";
}

}  // namespace testing

}  // namespace tk
