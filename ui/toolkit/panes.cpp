// Focus and context-menu reports, the set-cursor message, reading panes, tree looks and window placement.
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>

#include "ui/toolkit/messages.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/widgets.h"

namespace tk {

using namespace detail;

namespace {

// Turns Qt's focus, mouse and context-menu events into window messages, and sets up or queries
// panes, trees and window placement. Event filters attached to the widgets build a message and
// dispatch it to the window, then let Qt handle the event as usual. For the pointer, the window's
// handler answers during that dispatch by calling pointerForThisMove, and the filter reads the
// chosen name from a shared variable right after. The remaining functions look up the window or
// control and leave it alone when it is missing.
Message commandMessage(int id, int code) {
    Message m;
    m.message = WM_COMMAND;
    m.id = id;
    m.code = code;
    return m;
}

// A name not listed here gives the arrow.
QCursor pointerCursor(std::string_view name) {
    if (name == "SIZEWE") return QCursor(Qt::SizeHorCursor);
    if (name == "IBEAM") return QCursor(Qt::IBeamCursor);
    if (name == "HAND") return QCursor(Qt::PointingHandCursor);
    if (name == "WAIT") return QCursor(Qt::WaitCursor);
    return QCursor(Qt::ArrowCursor);
}

// Reports focus changes of one widget as EN_SETFOCUS and EN_KILLFOCUS commands.
class FocusReporter : public QObject {
  public:
    FocusReporter(QObject* parent, Window window, int id) : QObject(parent), window_(window), id_(id) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // setFocus has told of a focus the window system delivers only now (see kFocusToldEarly).
        const bool toldEarly = watched->property(kFocusToldEarly).toBool();
        // The mark holds for one focus event only, so it is read above before being cleared here.
        // It holds back EN_SETFOCUS alone; a loss of focus is still reported.
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) watched->setProperty(kFocusToldEarly, false);
        if (e->type() == QEvent::FocusIn && !toldEarly) dispatch(window_, commandMessage(id_, EN_SETFOCUS));
        if (e->type() == QEvent::FocusOut) dispatch(window_, commandMessage(id_, EN_KILLFOCUS));
        return false;
    }

  private:
    Window window_;
    int id_;
};

// Carries the pointer name from pointerForThisMove back to the filter that is dispatching, and is
// emptied before each dispatch so that an earlier choice cannot count again.
std::string chosenPointer;

// One per watched widget: the client area, a control, or a control's viewport.
class PointerReporter : public QObject {
  public:
    PointerReporter(QWidget* watched, Window window, int id)
        : QObject(watched), watched_(watched), window_(window), id_(id) {
        // Without tracking, Qt sends move events only while a button is held.
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            return false;
        // Only a mouse event may be read as one.
        auto* me = static_cast<QMouseEvent*>(e);
        unsigned mouse = 0;
        if (type == QEvent::MouseMove)
            mouse = WM_MOUSEMOVE;
        else if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton)
            mouse = WM_LBUTTONDOWN;
        else if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton)
            mouse = WM_LBUTTONUP;
        // Presses and releases of other buttons end here unreported.
        if (!mouse) return false;
        auto wd = findData(window_);
        if (!wd || !wd->client) return false;
        // The point is given relative to the window's client area, even when the mouse is over a
        // control.
        const QPoint client = wd->client->mapFromGlobal(me->globalPosition().toPoint());
        Message m;
        m.message = WM_SETCURSOR;
        m.id = id_;
        m.code = static_cast<int>(mouse);
        m.x = client.x();
        m.y = client.y();
        chosenPointer.clear();
        const int handled = dispatch(wd, m);
        if (!watched_) return false;
        // Both are needed: a handler that returns nonzero without naming a pointer does not change
        // the cursor to a new one.
        if (handled && !chosenPointer.empty()) {
            watched_->setCursor(pointerCursor(chosenPointer));
            overridden_ = true;
        } else if (overridden_) {
            // Undone only if this filter set the cursor before, so other cursors are left alone. A
            // control with its own cursor resource gets that one back; otherwise the widget falls
            // back to its parent's cursor.
            overridden_ = false;
            ControlData* c = id_ ? findControl(window_, id_) : nullptr;
            if (c && !c->cursorResource.empty() && watched_ == c->widget)
                setControlPointer(window_, id_, c->cursorResource);
            else
                watched_->unsetCursor();
        }
        return false;
    }

  private:
    QPointer<QWidget> watched_;
    Window window_;
    int id_;
    bool overridden_ = false;
};

}  // namespace

// The filter is a child of the widget it watches and is deleted with it.
void reportFocus(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    c->widget->installEventFilter(new FocusReporter(c->widget, window, id));
    c->widget->setProperty(kReportsFocus, true);
}

// The custom policy makes Qt emit a signal in place of its own menu. The message carries screen
// coordinates, which screenToClient can turn into local ones.
void takeOverContextMenu(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    QWidget* w = c->widget;
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the point in its viewport's coordinates.
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    QWidget* origin = area ? area->viewport() : w;
    QObject::connect(w, &QWidget::customContextMenuRequested, w, [window, id, origin](const QPoint& pos) {
        const QPoint g = origin->mapToGlobal(pos);
        Message m;
        m.message = WM_CONTEXTMENU;
        m.id = id;
        m.x = g.x();
        m.y = g.y();
        dispatch(window, m);
    });
}

// Only controls present at the time of the call are covered. A scroll area needs a second filter
// on its viewport, because that child widget receives the mouse events over the contents.
void reportPointer(Window window) {
    auto wd = findData(window);
    if (!wd || !wd->client) return;
    new PointerReporter(wd->client, window, 0);
    for (auto& [id, c] : wd->controls) {
        if (!c->widget) continue;
        new PointerReporter(c->widget, window, id);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(c->widget.data()))
            new PointerReporter(area->viewport(), window, id);
    }
}

// Has an effect only when called while the set-cursor message is being handled, since the name is
// cleared before each dispatch.
void pointerForThisMove(std::string_view name) {
    chosenPointer = std::string(name);
}

// Makes a plain text control a borderless reading pane: its text can be selected by mouse or
// keyboard but not edited, and it wraps at the pane's width, so no horizontal scroll bar is
// needed. The document margin goes to 0 so that it does not add to the side margins, where
// negative values count as 0.
void setTextPane(Window window, int id, int leftMargin, int rightMargin) {
    ControlData* c = findControl(window, id);
    auto* p = c ? qobject_cast<QPlainTextEdit*>(c->widget.data()) : nullptr;
    if (!p) return;
    p->setFrameShape(QFrame::NoFrame);
    p->document()->setDocumentMargin(0);
    if (auto* pane = dynamic_cast<PlainText*>(p))
        pane->setSideMargins(std::max(leftMargin, 0), std::max(rightMargin, 0));
    p->setAutoFillBackground(true);
    p->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    p->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    p->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    p->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void treeSetStyle(Window window, int id, unsigned style) {
    ControlData* c = findControl(window, id);
    if (!c || !c->tree) return;
    QTreeWidget* t = c->tree;
    // Top-level items show expand buttons only when both bits are set; either one alone gives
    // none.
    t->setRootIsDecorated((style & TVS_HASBUTTONS) && (style & TVS_LINESATROOT));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (style & TVS_SHOWSELALWAYS) {
        QPalette pal = t->palette();
        // Giving the inactive state the active highlight colours keeps the selection equally
        // visible when the tree loses focus.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        t->setPalette(pal);
    }
}

// An unknown item counts as collapsed.
bool treeIsExpanded(Window window, int id, TreeItem item) {
    ControlData* c = findControl(window, id);
    if (!c || !c->tree) return false;
    auto it = c->treeItems.find(item);
    return it != c->treeItems.end() && it->second->isExpanded();
}

// Gives the outer corner, title bar and border included, or 0, 0 when there is no dialog.
void windowPosition(Window window, int& x, int& y) {
    auto wd = findData(window);
    if (!wd || !wd->dialog) {
        x = y = 0;
        return;
    }
    const QPoint p = wd->dialog->frameGeometry().topLeft();
    x = p.x();
    y = p.y();
}

// Converts x and y in place, for the client area when id is 0 and otherwise for the control. A
// frame's border is subtracted: with a border of 2, a point 12 from the widget's left edge becomes
// 10. Without a widget both values stay as they were.
void screenToClient(Window window, int id, int& x, int& y) {
    QWidget* w = nullptr;
    QPoint inset;
    if (id == 0) {
        auto wd = findData(window);
        if (wd) w = wd->client;
    } else if (ControlData* c = findControl(window, id)) {
        w = c->widget;
        if (auto* f = qobject_cast<QFrame*>(w)) inset = f->contentsRect().topLeft();
    }
    if (!w) return;
    const QPoint p = w->mapFromGlobal(QPoint(x, y)) - inset;
    x = p.x();
    y = p.y();
}

void bringToFront(Window window) {
    auto wd = findData(window);
    if (!wd || !wd->dialog) return;
    // A minimized window has to be restored first, as raising it would not show it.
    if (wd->dialog->isMinimized()) wd->dialog->showNormal();
    if (QGuiApplication::platformName() != "offscreen") wd->dialog->raise();  // that platform has no stacking
    wd->dialog->activateWindow();
}

bool setWindowIcon(Window window, std::string_view resourceName) {
    auto wd = findData(window);
    if (!wd || !wd->dialog) return false;
    QIcon icon(":/" + QString::fromStdString(std::string(resourceName)));
    // An icon whose resource is missing offers no sizes, so the window keeps its present icon and
    // the caller gets false.
    if (icon.availableSizes().isEmpty()) return false;
    wd->dialog->setWindowIcon(icon);
    return true;
}

}  // namespace tk
