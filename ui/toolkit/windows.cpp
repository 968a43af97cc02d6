// Windows and their loops: making a window, showing it modal or modeless, ending it, its size, place and
// title, and posting and sending messages to it.
#include "ui/toolkit/windows.h"

#include <QPointer>
#include <QApplication>
#include <QMenu>
#include <QCursor>
#include <QEventLoop>
#include <QFrame>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "ui/toolkit/fonts.h"
#include "ui/toolkit/input_blocking.h"
#include "ui/toolkit/messages.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/scripting.h"
#include "ui/toolkit/widgets.h"

namespace tk {

using namespace detail;

// Dialog units: the classic rule over the dialog font's average character width and height.
static void baseUnits(const QFont& font, int& bx, int& by) {
    baseUnitsOf(font, bx, by);
}
// The product is formed in double, so a large value cannot overflow int before the division, and
// lround takes halves away from zero: 50 units at a base width of 7 give 50 * 7 / 4 = 87.5, so 88
// pixels. The divisor must not be zero.
int detail::mulDiv(int v, int num, int den) {
    return static_cast<int>(std::lround(static_cast<double>(v) * num / den));
}

// Builds the record and its widgets hidden; showModal or showModeless shows them later. Without a
// QApplication no widget can exist, so the answer is 0.
Window createDialog(Window owner, std::string_view title, int x, int y, int width, int height, unsigned style,
                    unsigned exStyle, Units units) {
    if (!qApp) return 0;
    auto wd = std::make_shared<WindowData>();
    Window h = newWindowHandle();
    wd->handle = h;
    // An owner that is not registered is stored as 0, so the record names only an owner that
    // existed when the window was made.
    wd->owner = findData(owner) ? owner : 0;
    wd->title = std::string(title);
    if (style == 0) style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    wd->style = style;
    wd->exStyle = exStyle;
    wd->font = defaultDialogFont();
    // The default position is a marker, not a coordinate, so it must pass through unscaled: the
    // centring flags further down compare x and y with it again.
    if (units == Units::DialogUnits) {
        int bx, by;
        baseUnits(wd->font, bx, by);
        if (x != kDefaultPosition) x = mulDiv(x, bx, 4);
        if (y != kDefaultPosition) y = mulDiv(y, by, 8);
        width = mulDiv(width, bx, 4);
        height = mulDiv(height, by, 8);
        wd->dialogUnits = true;
        wd->baseX = bx;
        wd->baseY = by;
    }
    wd->clientWidth = std::max(width, 0);
    wd->clientHeight = std::max(height, 0);
    QWidget* parent = nullptr;
    if (auto o = findData(owner)) parent = o->dialog;
    auto* d = new Dialog(parent, h);
    wd->dialog = d;
    d->setFont(wd->font);
    d->setWindowTitle(toQt(title));
    d->setSizeGripEnabled(false);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // WS_CAPTION consists of two bits, so both are tested; one alone is just a border style. A
    // window without WS_POPUP gets a title bar even when the caption bits are missing.
    bool caption = (style & WS_CAPTION) == WS_CAPTION || !(style & WS_POPUP);
    if (caption) {
        flags |= Qt::WindowTitleHint;
        if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if ((style & WS_MAXIMIZEBOX) && (style & WS_THICKFRAME)) flags |= Qt::WindowMaximizeButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    d->setWindowFlags(flags);
    auto* client = new ClientArea(d, h);
    wd->client = client;
    client->setGeometry(0, 0, wd->clientWidth, wd->clientHeight);
    // The border is added around the client: a 200 by 100 client with DS_MODALFRAME gets a border
    // of 3, a dialog of 206 by 106 and its client at 3, 3.
    if (!caption) {
        // The frame of a popup without caption lies around the client area, so the client keeps its size:
        // a raised dialog frame with DS_MODALFRAME, a thin line otherwise.
        wd->border = (style & DS_MODALFRAME) ? 3 : 1;
        auto* frame = new QFrame(d);
        frame->setFrameStyle((style & DS_MODALFRAME) ? (QFrame::Panel | QFrame::Raised)
                                                     : (QFrame::Box | QFrame::Plain));
        frame->setLineWidth(wd->border == 3 ? 2 : 1);
        frame->setGeometry(0, 0, wd->clientWidth + 2 * wd->border, wd->clientHeight + 2 * wd->border);
        // The frame spans the whole dialog, so it lets the mouse through and lies below its
        // siblings, leaving the client area visible and clickable.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->lower();
        wd->frame = frame;
        client->move(wd->border, wd->border);
    }
    const int b2 = 2 * wd->border;
    // A resizable window needs its minimum lowered to 1 by 1 so the user can shrink it freely; the
    // others are pinned to one size.
    if (style & WS_THICKFRAME) {
        d->resize(wd->clientWidth + b2, wd->clientHeight + b2);
        d->setMinimumSize(1, 1);
    } else {
        d->setFixedSize(wd->clientWidth + b2, wd->clientHeight + b2);
    }
    // Each axis is centred on its own, so a caller may fix one coordinate and leave the other to
    // the work area.
    wd->centreX = x == kDefaultPosition;
    wd->centreY = y == kDefaultPosition;
    d->move(wd->centreX ? 0 : x, wd->centreY ? 0 : y);
    centreInWorkArea(*wd);
    registerWindow(wd);
    // Installed after registration because handleResize looks the window up by its handle.
    wd->resizeFilter = new ResizeWatcher(d, h);
    return h;
}

static QRect availableArea() {
    QScreen* s = QGuiApplication::primaryScreen();
    // With no screen the area is empty at 0, 0, and the lower bounds in centreInWorkArea then put
    // the window at 0, 0.
    return s ? s->availableGeometry() : QRect();
}

void detail::centreInWorkArea(WindowData& wd) {
    if (!wd.dialog || (!wd.centreX && !wd.centreY)) return;
    const QRect avail = availableArea();
    // The frame a window manager adds is known only once shown; before that the window is its size.
    const QRect outer = wd.dialog->frameGeometry();
    const int w = std::max(outer.width(), wd.dialog->width()), h = std::max(outer.height(), wd.dialog->height());
    int x = wd.dialog->x(), y = wd.dialog->y();
    // A 400 pixel window in a 1920 pixel area starting at 0 lands at (1920 - 400) / 2 = 760. The
    // outer max keeps the left edge, and below it the top edge, inside the area when the window is
    // larger than it.
    if (wd.centreX) x = std::max(avail.x() + (avail.width() - w) / 2, avail.x());
    if (wd.centreY) y = std::max(avail.y() + (avail.height() - h) / 2, avail.y());
    wd.dialog->move(x, y);
}

static void placeStatusBars(WindowData& wd) {
    for (auto& [id, c] : wd.controls) {
        if (c->kind != Control::StatusBar || !c->widget) continue;
        int hgt = c->widget->height();
        c->widget->setGeometry(0, wd.clientHeight - hgt, wd.clientWidth, hgt);
    }
}

// Derives the client size back from the dialog: 406 by 330 with a border of 3 and a 24 pixel menu
// bar leaves 406 - 6 = 400 by 330 - 24 - 6 = 300.
void detail::handleResize(Window window) {
    auto wd = findData(window);
    if (!wd || !wd->dialog) return;
    int menuH = wd->menuBar ? wd->menuBar->height() : 0;
    int b = wd->border;
    int w = wd->dialog->width() - 2 * b, h = wd->dialog->height() - menuH - 2 * b;
    // A resize event that leaves the client size as recorded, such as one for the size the window
    // was made with, must not reach the callback as a change.
    if (w == wd->clientWidth && h == wd->clientHeight) return;
    wd->clientWidth = std::max(w, 0);
    wd->clientHeight = std::max(h, 0);
    wd->client->setGeometry(b, b + menuH, wd->clientWidth, wd->clientHeight);
    if (wd->frame) wd->frame->setGeometry(0, 0, wd->dialog->width(), wd->dialog->height());
    placeStatusBars(*wd);
    // Sent last, so the callback finds the client, frame and status bars already in their new
    // places. Before prepareShow stores a callback there is nobody to tell.
    if (wd->callback) {
        dispatch(wd, sized(w, wd->clientHeight));
    }
}

static void raiseWindow(QWidget* w) {
    if (QGuiApplication::platformName() != "offscreen") w->raise();
}

static void queueOpenHooks(Window h) {
    // Behind whatever the window posted itself while it was set up.
    QTimer::singleShot(0, qApp, [h] { windowShown(h); });
}

// Runs the callback's setup while the window is still hidden. The callback may end the window in
// either message, and false then tells the caller not to show it; the shared pointer keeps the
// record readable after endDialog has unregistered it.
static bool prepareShow(const std::shared_ptr<WindowData>& wd, Callback callback) {
    wd->callback = std::move(callback);
    dispatch(wd, plainMessage(WM_INITDIALOG));
    if (wd->ended) return false;
    dispatch(wd, sized(wd->clientWidth, wd->clientHeight));
    return !wd->ended;
}

int showModal(Window dialog, Callback callback) {
    auto wd = findData(dialog);
    if (!wd) return 0;
    int result = 0;
    // endDialog writes the answer through this pointer into the local variable, so the pointer is
    // valid only while this call is on the stack; endDialog clears it after use.
    wd->resultOut = &result;
    wd->modal = true;
    if (!prepareShow(wd, std::move(callback))) return result;
    // The control that opened the window gets the keyboard back when it closes.
    QPointer<QWidget> opener = QApplication::focusWidget();
    // Chosen from the menu bar: the keyboard goes back to where it was before the menu.
    if (qobject_cast<QMenuBar*>(opener.data()) || qobject_cast<QMenu*>(opener.data()))
        if (auto owner = dataOfWidget(opener->window() == opener ? opener->parentWidget() : opener.data()))
            opener = owner->focusBeforeMenu;
    // Paired with leaveModal after the loop. endDialog calls leaveModal too, so for an ended
    // window it runs twice.
    enterModal(dialog);
    wd->dialog->show();
    raiseWindow(wd->dialog);
    wd->dialog->activateWindow();
    wd->shown = true;
    queueOpenHooks(dialog);
    QEventLoop loop;
    const QPointer<QDialog> shownDialog = wd->dialog;  // an owner deleted meanwhile may take it along
    wd->loop = &loop;
    wd->loopRunning = true;
    // Showing and activating can run handlers that end the window. A quit sent before exec is
    // lost, so entering the loop then would wait for an end that has already happened.
    if (!wd->ended) loop.exec(QEventLoop::DialogExec);
    wd->loop = nullptr;
    wd->loopRunning = false;
    leaveModal(dialog);
    // The opener may have been deleted, hidden or disabled while the loop ran; focus returns only
    // to a control that can still take it.
    if (opener && opener->isVisible() && opener->isEnabled() && !opener->window()->isHidden()) {
        opener->window()->activateWindow();
        opener->setFocus(Qt::OtherFocusReason);
    }
    // Ended while its loop ran: deleted only now that nothing of it is on the stack (a key of one of
    // its controls may have opened the loop that ended it).
    if (wd->ended && shownDialog) shownDialog->deleteLater();
    return result;
}

// Returns as soon as the window is shown. No result pointer or loop is set, so the result given to
// endDialog goes nowhere and endDialog itself deletes the dialog.
void showModeless(Window dialog, Callback callback) {
    auto wd = findData(dialog);
    if (!wd) return;
    if (!prepareShow(wd, std::move(callback))) return;
    wd->dialog->show();
    raiseWindow(wd->dialog);
    wd->shown = true;
    queueOpenHooks(dialog);
}

// Ends a window once, in a fixed order: owned windows, WM_DESTROY, the result, unregistering, then
// the loop and the widget.
void endDialog(Window dialog, int result) {
    auto wd = findData(dialog);
    if (!wd || wd->ended) return;
    // Set before any message goes out, so a callback that calls endDialog again from WM_DESTROY
    // returns at the check above instead of recursing.
    wd->ended = true;
    // Owned windows go first: none outlives its owner.
    std::vector<Window> owned;
    // Handles are gathered first because ending an owned window unregisters it, which would change
    // the collection during the walk.
    for (auto& other : allWindows())
        if (other->owner == dialog && other->handle != dialog) owned.push_back(other->handle);
    for (Window o : owned) endDialog(o, 0);
    // Sent while the window is still registered, so the callback can still use its handle, for
    // instance to read the title.
    dispatch(wd, plainMessage(WM_DESTROY));
    if (wd->resultOut) *wd->resultOut = result;
    wd->resultOut = nullptr;
    forgetCachedControl();
    unregisterWindow(*wd);
    leaveModal(dialog);
    if (wd->loop) wd->loop->quit();
    if (wd->dialog) {
        QWidget* ownerWidget = wd->dialog->parentWidget();
        // Hidden at once, but deletion is deferred: while a modal loop runs, showModal does it
        // after the loop has returned.
        wd->dialog->hide();
        // Keep the owner's windows (it owns this one) from being deleted with it.
        if (!wd->loopRunning) wd->dialog->deleteLater();
        if (ownerWidget) ownerWidget->activateWindow();
    }
}

void pumpStep() {
    if (!qApp) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool isWindow(Window window) {
    return findData(window) != nullptr;
}

// Queued on the application object, so this returns before the callback runs. Only the handle is
// captured, not the record, so a waiting message does not keep an ended window's data alive.
void postMessage(Window window, unsigned message, long long param) {
    if (!qApp) return;
    QMetaObject::invokeMethod(
        qApp, [window, message, param] { dispatch(window, posted(message, param)); }, Qt::QueuedConnection);
}

void postCommand(Window window, int id, int code) {
    if (!qApp) return;
    QMetaObject::invokeMethod(
        qApp, [window, id, code] { dispatch(window, command(id, code)); }, Qt::QueuedConnection);
}

// Unlike postCommand, this dispatches before returning and hands back the answer.
int sendCommand(Window window, int id, int code) {
    return dispatch(window, command(id, code));
}

void requestClose(Window window) {
    auto wd = findData(window);
    if (!wd || wd->ended) return;
    // A nonzero answer means the callback dealt with the close, and the window stays. If the
    // callback ended the window itself and answered 0, the second endDialog finds nothing to do.
    if (dispatch(wd, sysCommand(SC_CLOSE)) == 0) endDialog(window, 0);
}

void setTitle(Window window, std::string_view title) {
    auto wd = findData(window);
    if (!wd) return;
    wd->title = std::string(title);
    wd->dialog->setWindowTitle(toQt(title));
}

std::string title(Window window) {
    auto wd = findData(window);
    return wd ? wd->title : std::string();
}

void showWindow(Window window, bool visible) {
    auto wd = findData(window);
    if (!wd) return;
    wd->dialog->setVisible(visible);
}

bool isWindowVisible(Window window) {
    auto wd = findData(window);
    return wd && wd->dialog && wd->dialog->isVisible();
}

void moveWindow(Window window, int x, int y) {
    auto wd = findData(window);
    if (wd) wd->dialog->move(x, y);
}

void clientSize(Window window, int& width, int& height) {
    auto wd = findData(window);
    width = wd ? wd->clientWidth : 0;
    height = wd ? wd->clientHeight : 0;
}

void outerSize(Window window, int& width, int& height) {
    auto wd = findData(window);
    if (!wd) {
        width = height = 0;
        return;
    }
    // Includes the window manager's frame once the window is shown; before that it equals the
    // dialog's own size.
    QRect f = wd->dialog->frameGeometry();
    width = f.width();
    height = f.height();
}

void setBackground(Window window, std::uint32_t rgb) {
    auto wd = findData(window);
    if (!wd) return;
    // Only the low 24 bits count: 0xFF204060 is stored as 0x204060. The client fills itself from
    // its palette's Window colour, so changing that is enough to recolour it.
    wd->background = rgb & 0xFFFFFF;
    QPalette pal = wd->client->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(rgb & 0xFFFFFF));
    wd->client->setPalette(pal);
    wd->client->update();
}

void beginWindowDrag(Window window) {
    auto wd = findData(window);
    if (!wd) return;
    // The native window handle is null until Qt has created the window, hence the test before
    // asking for a system move.
    QWindow* handle = wd->dialog->windowHandle();
    if (handle && handle->startSystemMove()) return;
    // Without a window manager to do it, follow the pointer ourselves until the button is released.
    QPoint g = QCursor::pos();
    wd->dragging = true;
    wd->dragX = g.x();
    wd->dragY = g.y();
}

void invalidate(Window window) {
    auto wd = findData(window);
    // Schedules a repaint instead of painting now, so several calls in a row can merge into one
    // paint.
    if (wd) wd->client->update();
}

}  // namespace tk
