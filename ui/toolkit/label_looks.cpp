// Label looks the About window asks for: a text colour alone, a picture fitted into its control, and
// which pointer a point of a window shows (for tests).
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include "ui/toolkit/qt_text.h"
#include "ui/toolkit/registry.h"

namespace tk {

void setTextColor(Window window, int id, std::uint32_t textRgb) {
    detail::ControlData* c = detail::findControl(window, id);
    if (!c || !c->widget) return;
    QPalette pal = c->widget->palette();
    const QColor fg = QColor::fromRgb(textRgb & 0xFFFFFF);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, fg);
        pal.setColor(group, QPalette::Text, fg);
    }
    c->widget->setPalette(pal);
    c->widget->update();
}

bool setControlPicture(Window window, int id, std::string_view resourceName) {
    detail::ControlData* c = detail::findControl(window, id);
    if (!c || !c->widget) return false;
    auto* label = qobject_cast<QLabel*>(c->widget.data());
    const QPixmap picture(":/" + detail::toQt(resourceName));
    if (!label || picture.isNull()) return false;
    const QSize box = label->size();
    const QPixmap fitted = picture.width() <= box.width() && picture.height() <= box.height()
                               ? picture
                               : picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    label->setPixmap(fitted);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return true;
}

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
