// Where windows and controls are: the work area, frame extents, client sizes and scrolling panes.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "ui/toolkit/registry.h"
#include "ui/toolkit/windows.h"

namespace tk {

using namespace detail;

void workArea(int& x, int& y, int& width, int& height) {
    QRect r(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen()) r = s->availableGeometry();
    x = r.x();
    y = r.y();
    width = r.width();
    height = r.height();
}

void frameExtents(Window window, int& width, int& height) {
    width = height = 0;
    auto wd = findData(window);
    if (!wd || !wd->dialog) return;
    // The native window, so that a platform that knows its frame before showing can tell it.
    if (!wd->shown) wd->dialog->winId();
    const QRect outer = wd->dialog->frameGeometry(), inner = wd->dialog->geometry();
    const int menuH = wd->menuBar ? wd->menuBar->height() : 0;
    width = outer.width() - inner.width() + 2 * wd->border;
    height = outer.height() - inner.height() + menuH + 2 * wd->border;
    const bool caption = (wd->style & WS_CAPTION) == WS_CAPTION || !(wd->style & WS_POPUP);
    if (outer != inner || !caption || wd->shown || QGuiApplication::platformName() == "offscreen") return;
    // Not shown yet: the window manager has not told us its frame; a caption and thin borders.
    const int border = 4;
    width += 2 * border;
    height += QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border;
}

void setClientSize(Window window, int width, int height) {
    auto wd = findData(window);
    if (!wd || !wd->dialog) return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int menuH = wd->menuBar ? wd->menuBar->height() : 0;
    const int b2 = 2 * wd->border;
    if (wd->style & WS_THICKFRAME)
        wd->dialog->resize(width + b2, height + menuH + b2);
    else
        wd->dialog->setFixedSize(width + b2, height + menuH + b2);
    // A hidden window gets its resize event only when shown; its controls need the size now.
    handleResize(window);
}

namespace {

QScrollArea* paneOf(QWidget* w, QWidget* client) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && p != client; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) return area;
    return nullptr;
}

}  // namespace

void addScrollPane(Window window, int x, int y, int width, int height, const std::vector<int>& controls) {
    auto wd = findData(window);
    if (!wd || !wd->client) return;
    auto* area = new QScrollArea(wd->client);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFont(wd->font);
    auto* content = new QWidget;
    content->setFont(wd->font);
    int right = 0, bottom = 0;
    for (int id : controls) {
        ControlData* c = findControl(window, id);
        if (!c || !c->widget) continue;
        QWidget* w = c->widget;
        const QRect r = w->geometry().translated(-x, -y);
        w->setParent(content);
        w->setGeometry(r);
        w->show();
        if (c->kind == Control::GroupFrame) w->lower();
        right = std::max(right, r.right() + 1);
        bottom = std::max(bottom, r.bottom() + 1);
    }
    content->resize(std::max(right, width - scrollBarWidth()), bottom + 5);
    area->setWidget(content);
    area->setGeometry(x, y, width, height);
    area->show();
    // Moving widgets to a new parent puts them last in the focus chain; Tab keeps the creation order.
    QWidget* previous = nullptr;
    for (int id : wd->order) {
        ControlData* c = findControl(window, id);
        if (!c || !c->widget || c->widget->focusPolicy() == Qt::NoFocus) continue;
        if (previous) QWidget::setTabOrder(previous, c->widget);
        previous = c->widget;
    }
}

void scrollIntoView(Window window, int id) {
    auto wd = findData(window);
    ControlData* c = findControl(window, id);
    if (!wd || !c || !c->widget) return;
    if (QScrollArea* area = paneOf(c->widget, wd->client)) area->ensureWidgetVisible(c->widget, 0, 5);
}

void controlRectInClient(Window window, int id, int& x, int& y, int& width, int& height) {
    x = y = width = height = 0;
    auto wd = findData(window);
    ControlData* c = findControl(window, id);
    if (!wd || !c || !c->widget) return;
    const QPoint p = c->widget->mapTo(wd->client, QPoint(0, 0));
    x = p.x();
    y = p.y();
    width = c->widget->width();
    height = c->widget->height();
}

int scrollBarWidth() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

}  // namespace tk
