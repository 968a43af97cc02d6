// Test seam: the pointer moved, pressed and released over a window, right clicks, and fonts as used.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include "ui/toolkit/messages.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/testing.h"

namespace tk::testing {

using namespace detail;

namespace {

// Turns client coordinates of a window into Qt mouse and context menu events, so tests can drive
// the real widgets. The calls find the widget under the point, map the point into it, send the
// event at once and then call pump(). A press keeps its widget here, and later moves and releases
// go to that widget until a release clears it, much like Qt's own mouse grab. QPointer turns null
// if the widget is deleted in between.
QPointer<QWidget> pressedWidget;  // takes the pointer while the button is held

QWidget* widgetAt(Window window, int x, int y, QPoint& local) {
    auto wd = findData(window);
    if (!wd || !wd->client) return nullptr;
    // Gives null over the bare client area, where the client itself then takes the event.
    QWidget* w = wd->client->childAt(x, y);
    if (!w) w = wd->client;
    local = w->mapFrom(wd->client, QPoint(x, y));
    return w;
}

void send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(w->mapToGlobal(local)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

void pointerPress(Window window, int x, int y) {
    QPoint local;
    QWidget* w = widgetAt(window, x, y, local);
    if (!w) return;
    pressedWidget = w;
    send(w, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
    pump();
}

void pointerMove(Window window, int x, int y) {
    auto wd = findData(window);
    if (!wd) return;
    QPoint local;
    QWidget* w = pressedWidget ? pressedWidget.data() : widgetAt(window, x, y, local);
    if (!w) return;
    // Mapped again for the widget that holds the pointer: the point may lie outside it, giving
    // negative or too large coordinates as in a real drag.
    local = w->mapFrom(wd->client, QPoint(x, y));
    send(w, QEvent::MouseMove, local, Qt::NoButton, pressedWidget ? Qt::LeftButton : Qt::NoButton);
    pump();
}

void pointerRelease(Window window, int x, int y) {
    auto wd = findData(window);
    if (!wd) return;
    QPoint local;
    QWidget* w = pressedWidget ? pressedWidget.data() : widgetAt(window, x, y, local);
    // Cleared before the event goes out, as its handler may make further pointer calls; w still
    // holds the target.
    pressedWidget = nullptr;
    if (!w) return;
    local = w->mapFrom(wd->client, QPoint(x, y));
    send(w, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
    pump();
}

void pointerReleaseOver(Window window, int x, int y) {
    pressedWidget = nullptr;
    QPoint local;
    QWidget* w = widgetAt(window, x, y, local);
    if (!w) return;
    send(w, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
    pump();
}

void rightClick(Window window, int x, int y) {
    QPoint local;
    QWidget* w = widgetAt(window, x, y, local);
    if (!w) return;
    const QPoint global = w->mapToGlobal(local);
    send(w, QEvent::MouseButtonPress, local, Qt::RightButton, Qt::RightButton);
    send(w, QEvent::MouseButtonRelease, local, Qt::RightButton, Qt::NoButton);
    // Qt makes this event from window system input, not from a sent mouse event, so it is sent by
    // hand.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, local, global);
    QCoreApplication::sendEvent(w, &menu);
    pump();
}

void treeItemPoint(Window window, int id, TreeItem item, int& x, int& y) {
    x = y = -1;
    auto wd = findData(window);
    ControlData* c = findControl(window, id);
    if (!wd || !c || !c->tree) return;
    auto it = c->treeItems.find(item);
    if (it == c->treeItems.end()) return;
    const QRect r = c->tree->visualItemRect(it->second);
    if (r.isEmpty()) return;
    const QPoint p = c->tree->viewport()->mapTo(wd->client, QPoint(r.left() + 10, r.center().y()));
    x = p.x();
    y = p.y();
}

std::string fontFamilyOf(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return {};
    // QFontInfo gives the family really matched, after substitution; QFont::family() gives the one
    // asked for.
    return QFontInfo(c->widget->font()).family().toStdString();
}

}  // namespace tk::testing
