// Windows, controls, messages and the message loop over Qt Widgets.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QValidator>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "base/faces.h"
#include "ui/toolkit/internal.h"
#include "ui/toolkit/list_model.h"

// Provides dialogs in the manner of Win32 on top of Qt Widgets: windows and controls are addressed
// by number, and events reach a window's callback as messages such as WM_COMMAND. After
// initialize, createDialog registers a window, addControl fills it, and showModal or showModeless
// stores the callback, sends WM_INITDIALOG and WM_SIZE and shows it. Widget signals, event filters
// and key routing end in dispatch, where a handle no longer registered is ignored. endDialog
// unregisters the window and quits its loop. Registry and modal stack are globals without locks,
// so calls belong on the GUI thread.
static void initToolkitResources() {
    Q_INIT_RESOURCE(pursely_resources);
}

namespace tk::detail {

// ---- Registry ------------------------------------------------------------------------------------------

namespace {

// The registry's shared_ptr keeps a window's data alive. endDialog erases the entry, and code
// still working on the window holds a copy of the pointer until it is done.
std::map<Window, std::shared_ptr<WindowData>>& registry() {
    static std::map<Window, std::shared_ptr<WindowData>> windows;
    return windows;
}
// Leads from a dialog widget back to its handle, for events that arrive with only a QWidget.
// createDialog adds the entry and endDialog removes it together with the one in the registry.
std::unordered_map<const QWidget*, Window>& byDialog() {
    static std::unordered_map<const QWidget*, Window> map;
    return map;
}
// Handles count up from 1 and are not given out again, so 0 can stand for no window and an old
// handle finds nothing instead of a newer window.
Window nextWindow = 1;
std::vector<Window> modalStack;  // windows whose loops run, innermost last

std::string defaultFace = "MS Sans Serif";
int defaultPoints = 8;
std::vector<std::string> savedArgs;

}  // namespace

// Hands out a counted reference, so the data outlives an endDialog that runs while the caller
// still holds it. Null for an unknown or ended window.
std::shared_ptr<WindowData> findData(Window window) {
    auto& reg = registry();
    auto it = reg.find(window);
    return it == reg.end() ? nullptr : it->second;
}

// The last control looked up: lists are addressed a million times in a row by the same window and id.
namespace {
Window cachedWindow = 0;
int cachedId = 0;
// Points into a window's controls map without owning anything, so it must be forgotten when a
// control is added or replaced and when a window ends; addControl and endDialog see to that.
ControlData* cachedControl = nullptr;
void forgetCachedControl() {
    cachedWindow = 0;
    cachedControl = nullptr;
}
}  // namespace

ControlData* findControl(Window window, int id) {
    // Only hits are remembered. A failed lookup leaves the cache as it was, so a control added
    // later under that id is found.
    if (cachedControl && cachedWindow == window && cachedId == id) return cachedControl;
    auto& reg = registry();
    auto it = reg.find(window);
    if (it == reg.end()) return nullptr;
    auto c = it->second->controls.find(id);
    if (c == it->second->controls.end()) return nullptr;
    cachedWindow = window;
    cachedId = id;
    cachedControl = c->second.get();
    return cachedControl;
}

// A snapshot in handle order that keeps the windows alive, so a caller can go through it while
// windows are being ended.
std::vector<std::shared_ptr<WindowData>> allWindows() {
    std::vector<std::shared_ptr<WindowData>> out;
    for (auto& [h, wd] : registry()) out.push_back(wd);
    return out;
}

// Goes by the top-level widget. The drop-down of a combo box is a window of its own and not in the
// map, so widgets inside it give null.
static std::shared_ptr<WindowData> dataOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    const QWidget* top = widget->window();
    auto it = byDialog().find(top);
    if (it == byDialog().end()) return nullptr;
    return findData(it->second);
}

// Climbs through the parents until one of them is a control's widget, because events often arrive
// at an inner part: a click in a list comes to its viewport, whose parent is the table. It stops
// at the dialog, so the client area itself gives null.
ControlData* controlOfWidget(const QWidget* widget, WindowData** windowOut) {
    auto wd = dataOfWidget(widget);
    if (!wd) return nullptr;
    for (const QWidget* w = widget; w && w != wd->dialog; w = w->parentWidget()) {
        for (auto& [id, c] : wd->controls) {
            if (c->widget == w) {
                if (windowOut) *windowOut = wd.get();
                return c.get();
            }
        }
    }
    return nullptr;
}

// Runs the callback and hands back its answer. A missing window or callback gives 0 as well, so to
// callers 0 means not handled.
int dispatch(const std::shared_ptr<WindowData>& wd, const Message& message) {
    if (!wd || !wd->callback) return 0;
    std::shared_ptr<WindowData> keep = wd;  // survives an endDialog inside the callback
    // Copied, so the function object stays whole while it runs, even if the callback leads to a
    // new one being stored in the window.
    Callback cb = keep->callback;
    return cb(keep->handle, message);
}

// Looks the window up at the moment of delivery. Timers and queued calls use this form, so a
// message for a window that has ended meanwhile is dropped.
int dispatch(Window window, const Message& message) {
    return dispatch(findData(window), message);
}

static Message command(int id, int code) {
    Message m;
    m.message = WM_COMMAND;
    m.id = id;
    m.code = code;
    return m;
}
static Message notify(int id, int code, long long param = 0) {
    Message m;
    m.message = WM_NOTIFY;
    m.id = id;
    m.code = code;
    m.param = param;
    return m;
}

// ---- Fonts ---------------------------------------------------------------------------------------------

int pointsToPixels(int points) {
    // At 96 dpi, 8 points give 8 * 96 / 72 = 10.67 and so 11 pixels.
    int dpi = screenDpiY();
    // The rounding of MulDiv(points, dpi, 72).
    return static_cast<int>(std::lround(static_cast<double>(points) * dpi / 72.0));
}

QFont makeFont(const FontSpec& spec) {
    QFont f(toQt(spec.face.empty() ? defaultFace : spec.face));
    // Points win over pixelHeight, and the sign of either is dropped. If the size comes out as 0,
    // the next line falls back to the default points.
    int px = spec.points != 0 ? pointsToPixels(std::abs(spec.points)) : std::abs(spec.pixelHeight);
    if (px <= 0) px = pointsToPixels(defaultPoints);
    f.setPixelSize(px);
    // A weight of 0 or less means normal, 400; others are held between 100 and 900.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(spec.weight <= 0 ? 400 : spec.weight, 100, 900)));
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    if (spec.fixedPitch) {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
    }
    return f;
}

QFont defaultDialogFont() {
    FontSpec spec;
    spec.face = defaultFace;
    spec.points = defaultPoints;
    return makeFont(spec);
}

// ---- Keys ----------------------------------------------------------------------------------------------

int virtualKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    // Qt gives keypad keys the same codes as those of the main block and marks them with a
    // modifier, while Windows has codes of their own for them: a keypad 5 becomes VK_NUMPAD0 + 5,
    // a plain 5 stays '5'.
    bool keypad = modifiers & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
    // Qt's codes for letters are those of the ASCII capitals, and so are the virtual keys, hence
    // no conversion; the same holds for the plain digits above.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    // On the keypad, point and comma both become the decimal key, since it depends on the keyboard
    // layout which of them the key types.
    case Qt::Key_Comma: return keypad ? VK_DECIMAL : 0xBC;
    case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;
    case Qt::Key_Plus: return keypad ? 0x6B : 0xBB;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
    case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    // 0 stands for a key without a virtual code; routeKey then does not look through the
    // accelerators.
    default: return 0;
    }
}

// The way back from virtualKeyOf, for building key events. It does not keep the keypad apart:
// VK_NUMPAD0 + 5 and '5' both give Qt::Key_5. Unknown codes give 0.
int qtKeyOf(int vk) {
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_DECIMAL:
    case VK_OEM_PERIOD: return Qt::Key_Period;
    case 0xBC: return Qt::Key_Comma;
    case 0xBD:
    case 0x6D: return Qt::Key_Minus;
    case 0xBB:
    case 0x6B: return Qt::Key_Plus;
    case 0x6A: return Qt::Key_Asterisk;
    case 0xBF:
    case 0x6F: return Qt::Key_Slash;
    case 0xBA: return Qt::Key_Semicolon;
    default: return 0;
    }
}

// ---- Widgets -------------------------------------------------------------------------------------------

static QPoint listClientOrigin(QTableView* table) {
    // A list's client area holds its header; the rows start below it.
    return table->viewport()->mapTo(table, QPoint(0, 0)) - table->contentsRect().topLeft();
}

// The top-level widget of a window. Qt's own ways of closing a dialog are switched off here, so
// that the close box ends in requestClose and the callback has its say.
class Dialog : public QDialog {
  public:
    Dialog(QWidget* parent, Window handle) : QDialog(parent), handle_(handle) {}

  protected:
    void closeEvent(QCloseEvent* e) override {
        // Refused in any case; if the window may go, endDialog hides and deletes the widget later.
        e->ignore();
        // The close box does not pass through the input check in Application::notify, so a window
        // blocked by a modal one has to be tested here.
        if (!isEnabled() || inputBlocked(handle_)) return;
        // Deferred: the close box must not end the window from inside the window system's handler.
        Window h = handle_;
        // The lambda keeps the handle and not this, as the dialog may be gone when the timer
        // fires; requestClose then finds no window and returns.
        QTimer::singleShot(0, qApp, [h] { requestClose(h); });
    }
    void reject() override {}  // Escape never closes by itself; the key becomes IDCANCEL.
    // Accepted and dropped, so QDialog's own handling of Enter and Escape does not run and the key
    // does not travel further up. routeKey has already had its turn.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }

  private:
    Window handle_;
};

// Holds the controls of a window, lets the callback paint on WM_PAINT and turns mouse events on
// the bare area into messages with client coordinates.
class ClientArea : public QWidget {
  public:
    ClientArea(QWidget* parent, Window handle) : QWidget(parent), handle_(handle) {
        // Without tracking, Qt would send moves only while a button is down, and WM_MOUSEMOVE
        // would be missing for a pointer that merely passes over.
        setMouseTracking(true);
        setAutoFillBackground(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        auto wd = findData(handle_);
        if (!wd) return;
        QPainter p(this);
        if (wd->background >= 0) p.fillRect(rect(), QColor::fromRgb(static_cast<QRgb>(wd->background)));
        // The record starts afresh with each paint, so it lists what the last WM_PAINT drew and
        // does not pile up.
        wd->lastPaint = testing::PaintRecord{};
        // The paint functions draw only while this pointer is set, because a painter on a widget
        // is usable only within its paint event.
        wd->painter = &p;
        Message m;
        m.message = WM_PAINT;
        dispatch(wd, m);
        // Looked up again, since the callback may have ended the window. If it is still there, the
        // pointer has to go before the local painter does.
        if (auto again = findData(handle_)) again->painter = nullptr;
    }
    void mouse(QMouseEvent* e, unsigned message) {
        auto wd = findData(handle_);
        if (!wd) return;
        Message m;
        m.message = message;
        m.x = static_cast<int>(e->position().x());
        m.y = static_cast<int>(e->position().y());
        dispatch(wd, m);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            mouse(e, WM_LBUTTONDOWN);
        else if (e->button() == Qt::RightButton)
            mouse(e, WM_RBUTTONDOWN);
    }
    // On a double click Qt sends press, release, double click, release, so the second press
    // arrives as WM_LBUTTONDBLCLK and not as another WM_LBUTTONDOWN.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) mouse(e, WM_LBUTTONDBLCLK);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        auto wd = findData(handle_);
        // The release of whichever button ends a drag started by beginWindowDrag, before the
        // callback hears of the release.
        if (wd) wd->dragging = false;
        if (e->button() == Qt::LeftButton)
            mouse(e, WM_LBUTTONUP);
        else if (e->button() == Qt::RightButton)
            mouse(e, WM_RBUTTONUP);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        auto wd = findData(handle_);
        if (!wd) return;
        if (wd->dragging && (e->buttons() & Qt::LeftButton)) {
            // Measured in global coordinates, because the client area moves along with the window.
            // With dragX at 100 and the pointer now at 107, the window moves 7 pixels to the
            // right, and 107 becomes the new starting point.
            QPoint g = e->globalPosition().toPoint();
            wd->dialog->move(wd->dialog->pos() + QPoint(g.x() - wd->dragX, g.y() - wd->dragY));
            wd->dragX = g.x();
            wd->dragY = g.y();
        }
        mouse(e, WM_MOUSEMOVE);
    }

  private:
    Window handle_;
};

// A label that reports clicks when it was created with SS_NOTIFY: a click is a left press followed
// by a left release, both received by the label. In the other cases the events take QLabel's usual
// way.
class NotifyLabel : public QLabel {
  public:
    NotifyLabel(QWidget* parent, Window handle, int id, bool notify)
        : QLabel(parent), handle_(handle), id_(id), notify_(notify) {}

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (notify_ && e->button() == Qt::LeftButton)
            pressed_ = true;
        else
            QLabel::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (notify_ && pressed_ && e->button() == Qt::LeftButton) {
            // Cleared before the dispatch, because the callback may end the window; nothing of
            // this widget is used after it.
            pressed_ = false;
            dispatch(handle_, command(id_, STN_CLICKED));
        } else {
            QLabel::mouseReleaseEvent(e);
        }
    }

  private:
    Window handle_;
    int id_;
    bool notify_;
    bool pressed_ = false;
};

// An etched line: a shadow line and, below or right of it when there is room, a light one; visible on
// any background.
class EtchedLine : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The longer side decides the direction; a square counts as horizontal.
        bool vertical = height() > width();
        QColor shadow(0xA0, 0xA0, 0xA0), light(0xFF, 0xFF, 0xFF);
        if (vertical) {
            p.fillRect(0, 0, 1, height(), shadow);
            if (width() >= 2) p.fillRect(1, 0, 1, height(), light);
        } else {
            p.fillRect(0, 0, width(), 1, shadow);
            if (height() >= 2) p.fillRect(0, 1, width(), 1, light);
        }
    }
};

// A group box as the original draws one: an etched frame whose top line runs through the middle of the
// caption, the caption on that line near the left end.
class GroupFrame : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics fm(font());
        // Half the height of a text line: with a font 16 pixels high, the top line of the frame
        // lies at y = 8.
        const int top = fm.height() / 2;
        const int w = width(), h = height();
        QColor shadow(0xA0, 0xA0, 0xA0), light(0xFF, 0xFF, 0xFF);
        p.setPen(light);
        // The light frame lies one pixel right of and below the dark one, which is drawn over it,
        // and together they look engraved. A one-pixel pen makes drawRect cover one pixel more
        // than the width and height given, so from x = 1 with w - 2 the frame ends exactly in the
        // last column, w - 1.
        p.drawRect(1, top + 1, w - 2, h - top - 2);
        p.setPen(shadow);
        p.drawRect(0, top, w - 2, h - top - 2);
        if (title().isEmpty()) return;
        const int textX = 8;
        const int textW = fm.horizontalAdvance(title());
        // Wipes the three rows around the frame line behind the caption, with two pixels to spare
        // on either side, so the line does not run through the text.
        p.fillRect(textX - 2, top - 1, textW + 4, 3, palette().color(backgroundRole()));
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(QRect(textX, 0, std::max(0, w - textX - 2), fm.height()), Qt::AlignLeft | Qt::AlignTop, title());
    }
};

// The indicator and gap of option buttons and check boxes as on the original platform (13 px and 4 px),
// and their captions drawn up to the control's right edge, so that captions fit the widths the windows
// give them.
class CompactStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_IndicatorWidth:
        case PM_IndicatorHeight: return 13;
        case PM_RadioButtonLabelSpacing:
        case PM_CheckBoxLabelSpacing: return 4;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
    // Message box buttons carry only their captions.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if ((element == CE_RadioButtonLabel || element == CE_CheckBoxLabel) && widget) {
            if (auto* b = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                // The option is const, so a copy is changed. Only its right edge moves, out to the
                // edge of the widget.
                QStyleOptionButton wide = *b;
                wide.rect.setRight(widget->rect().right());
                QProxyStyle::drawControl(element, &wide, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Draws the parts straight from the ControlData, so a change of texts or edges needs no more than
// an update(). The data is borrowed, not owned.
class StatusBarWidget : public QWidget {
  public:
    StatusBarWidget(QWidget* parent, ControlData* control) : QWidget(parent), control_(control) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        int left = 0;
        auto& parts = control_->parts;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // A negative edge means up to the end of the bar; other edges are cut off at its
            // width.
            int right = parts[i].rightEdge < 0 ? width() : std::min(parts[i].rightEdge, width());
            if (i + 1 == parts.size() && parts[i].rightEdge < 0) right = width();
            // Leaves two pixels between the parts. With edges 100 and -1 in a bar 300 wide, the
            // first part starts at 0 and is 98 wide, the second starts at 100 and is 198 wide.
            QRect r(left, 2, std::max(0, right - left - 2), height() - 3);
            // Dark lines at the top and left and light ones at the bottom and right make the part
            // look sunken.
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       toQt(parts[i].text));
            left = right;
        }
    }

  private:
    ControlData* control_;
};

// Text boxes take only what the code page can hold.
class AnsiValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Invalid, unlike Intermediate, makes QLineEdit refuse the change. An empty text passes, so a
    // box can be cleared.
    State validate(QString& input, int&) const override {
        for (QChar c : input)
            if (!isAnsiRepresentable(c.unicode()) || c.isSurrogate()) return Invalid;
        return Acceptable;
    }
};

// QPlainTextEdit takes no validator, so typed keys and pasted texts are checked here instead. Text
// set by the program comes from toQt and needs no check.
class PlainText : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Characters that do not print are let through, so Enter and Backspace keep working.
        for (QChar c : e->text())
            if (c.isPrint() && !isAnsiRepresentable(c.unicode())) return;
        QPlainTextEdit::keyPressEvent(e);
    }
    void insertFromMimeData(const QMimeData* source) override {
        // A pasted text that the code page cannot hold is refused whole, as a typed character would be.
        if (source && source->hasText())
            for (QChar c : source->text())
                if (c.isSurrogate() || !isAnsiRepresentable(c.unicode())) return;
        QPlainTextEdit::insertFromMimeData(source);
    }
};

// Cells of a list: a padded text wider than its column loses padding blanks, never its own characters
// (the padding only places the text inside a centred column). Rows show selected as whole rows.
class CellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text as drawn: padding dropped to fit, and an ellipsis only when the text itself does not fit.
    QString shownText(QTableView* view, const QModelIndex& index) const {
        // Builds the option a paint would start from and runs it through the same initStyleOption,
        // so the caller gets the text that is really drawn, with its padding already cut.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.widget = view;
        option.rect = view->visualRect(index);
        option.font = view->font();
        option.fontMetrics = QFontMetrics(view->font());
        initStyleOption(&option, index);
        int room = textRoom(option);
        if (option.fontMetrics.horizontalAdvance(option.text) <= room) return option.text;
        return option.fontMetrics.elidedText(option.text, Qt::ElideRight, room);
    }

  protected:
    static int textRoom(const QStyleOptionViewItem& option) {
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        // The margin Qt's item drawing leaves on either side of a text. In a cell 100 pixels wide
        // with a focus margin of 2, margin is 3 and the room is 100 - 6 - 1 = 93.
        int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        // The whole cell (the lists show no check boxes or icons); one pixel spare, as the style lays the
        // text out with fractional advances.
        return option.rect.width() - 2 * margin - 1;
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Drops the focus frame around the single current cell, since rows are shown selected as a
        // whole.
        option->state &= ~QStyle::State_HasFocus;
        QString& t = option->text;
        // Only texts with a blank at one end are handled here. The others are left as they are and
        // get their ellipsis when drawn.
        if (t.isEmpty() || (t.front() != ' ' && t.back() != ' ')) return;
        int room = textRoom(*option);
        const QFontMetrics& fm = option->fontMetrics;
        if (fm.horizontalAdvance(t) <= room) return;
        qsizetype first = 0, last = t.size();
        while (first < last && t[first] == ' ') ++first;
        while (last > first && t[last - 1] == ' ') --last;
        // At least 1, because it is used as a divisor below.
        int blank = std::max(fm.horizontalAdvance(' '), 1);
        int textW = fm.horizontalAdvance(t.mid(first, last - first));
        // The number of blanks that fit beside the text: with 93 pixels of room, a text of 80 and
        // blanks of 4, (93 - 80) / 4 gives 3. A text wider than the room keeps none.
        qsizetype keep = std::max<qsizetype>(0, (room - textW) / blank);
        // Blanks on both sides are dropped altogether when the cell is too narrow. For a text of
        // nothing but blanks, first and last both stand at its end, so it counts as having leading
        // blanks only.
        qsizetype lead = first, trail = t.size() - last;
        // Keep the blanks on the side that carries them, as many as fit.
        if (trail > 0 && lead == 0)
            t = t.mid(0, last) + QString(std::min(trail, keep), ' ');
        else if (lead > 0 && trail == 0)
            t = QString(std::min(lead, keep), ' ') + t.mid(first);
        else
            t = t.mid(first, last - first);
        // Widths of pieces do not quite add up; drop blanks until the whole really fits.
        while (fm.horizontalAdvance(t) > room && t.size() > 1 && (t.front() == ' ' || t.back() == ' ')) {
            // Blanks at the end go first, then those at the front. The loop stops at the last
            // character and at the first one that is not a blank, so the text itself is not
            // shortened.
            if (t.back() == ' ')
                t.chop(1);
            else
                t.remove(0, 1);
        }
    }
};

// A removed selected row takes its selection with it; Qt would pass it on to a neighbour, where the next
// Delete or Edit would act on a row the user never chose.
class ListTable : public QTableView {
  public:
    using QTableView::QTableView;

  protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override {
        bool selectedGoes = false;
        // Asked before the base class runs, as that moves the current row and the selection away
        // from the rows about to go.
        for (const QModelIndex& i : selectionModel()->selectedRows())
            if (i.row() >= start && i.row() <= end) selectedGoes = true;
        QTableView::rowsAboutToBeRemoved(parent, start, end);
        if (selectedGoes) selectionModel()->clearSelection();
    }
};

// Rows and columns count from 1 here and from 0 in the model. A cell outside the model, or a
// control that is no list, gives an empty text.
std::string drawnCellText(ControlData* c, int row, int column) {
    if (!c || !c->table || !c->model) return {};
    auto* d = dynamic_cast<CellDelegate*>(c->table->itemDelegate());
    QModelIndex index = c->model->index(row - 1, column - 1);
    if (!d || !index.isValid()) return {};
    return fromQt(d->shownText(c->table, index));
}

// Mouse (and, for lists, notifications) of one control.
class ControlFilter : public QObject {
  public:
    // A filter plays one of two parts. With takeover it offers raw mouse messages to the callback,
    // which may keep them; without, it only reports NM_ notifications. A list or tree that was
    // taken over has both, and what the takeover filter keeps does not get to the other one.
    ControlFilter(QObject* parent, Window handle, int id, bool takeover)
        : QObject(parent), handle_(handle), id_(id), takeover_(takeover) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        auto t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease)
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        // Looked up by id at each event instead of being stored, because the control data can be
        // gone while the filter, a child of the widget, still exists.
        ControlData* c = findControl(handle_, id_);
        if (!c || !c->widget) return false;
        QPoint pos = me->position().toPoint();
        // Positions in a list count from the top of its header, not of its rows: a click 5 pixels
        // down in the rows under a header of 24 gives y = 29.
        if (c->table && watched == c->table->viewport()) pos += listClientOrigin(c->table);
        if (takeover_) {
            if (!c->takenOver) return false;
            unsigned msg = 0;
            if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton)
                msg = WM_LBUTTONDOWN;
            else if (t == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton)
                msg = WM_LBUTTONDBLCLK;
            else if (t == QEvent::MouseButtonPress && me->button() == Qt::RightButton)
                msg = WM_RBUTTONDOWN;
            if (!msg) return false;
            Message m;
            m.message = msg;
            m.id = id_;
            m.x = pos.x();
            m.y = pos.y();
            // A nonzero answer uses the event up, so the widget itself does not react to the
            // click.
            return dispatch(handle_, m) != 0;
        }
        // Notifications of lists and trees, sent only for clicks the control itself saw.
        if (t == QEvent::MouseButtonPress) {
            // Kept so that a release counts as a click only after a press of the left button. A
            // double click does not set it, so the release that follows one sends no second
            // NM_CLICK.
            pressed_ = me->button();
            if (me->button() == Qt::RightButton) {
                if (c->tree) {
                    QTreeWidgetItem* item = c->tree->itemAt(me->position().toPoint());
                    // The filter runs before the tree handles the press, so the item is made
                    // current first and the callback finds the right one selected.
                    if (item) c->tree->setCurrentItem(item);
                }
                Message m = notify(id_, NM_RCLICK);
                QPoint g = me->globalPosition().toPoint();
                // Screen coordinates, unlike those of NM_CLICK and NM_DBLCLK, which count from the
                // control.
                m.x = g.x();
                m.y = g.y();
                dispatch(handle_, m);
            }
        } else if (t == QEvent::MouseButtonRelease) {
            if (pressed_ == Qt::LeftButton && me->button() == Qt::LeftButton) {
                Message m = notify(id_, NM_CLICK);
                m.x = pos.x();
                m.y = pos.y();
                // Sent from the event loop, after the widget has dealt with the release, so the
                // callback finds the new selection and can end the window without pulling the
                // widget away from under its own handler.
                QTimer::singleShot(0, qApp, [h = handle_, m] { dispatch(h, m); });
            }
            pressed_ = Qt::NoButton;
        } else if (t == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
            Message m = notify(id_, NM_DBLCLK);
            m.x = pos.x();
            m.y = pos.y();
            QTimer::singleShot(0, qApp, [h = handle_, m] { dispatch(h, m); });
        }
        return false;
    }

  private:
    Window handle_;
    int id_;
    bool takeover_;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

// ---- Keyboard routing ----------------------------------------------------------------------------------

static bool modifiersMatch(int wanted, Qt::KeyboardModifiers m) {
    bool shift = m & Qt::ShiftModifier, ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
    // All three must agree, the missing ones too: an accelerator for Ctrl+S does not answer to
    // Ctrl+Shift+S.
    return shift == bool(wanted & FSHIFT) && ctrl == bool(wanted & FCONTROL) && alt == bool(wanted & FALT);
}

// Decides about a key press before a widget sees it. The order is Alt+F4, accelerators, Tab, Enter
// and Escape, and last the control that was taken over. True means the key is used up; false lets
// Qt deliver it as usual.
static bool routeKey(QWidget* receiver, QKeyEvent* ke) {
    auto wd = dataOfWidget(receiver);
    if (!wd || wd->ended) return false;
    int vk = virtualKeyOf(ke->key(), ke->modifiers());
    Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;

    if (vk == VK_F1 + 3 && (mods & Qt::AltModifier)) {  // Alt+F4
        requestClose(wd->handle);
        return true;
    }
    // The accelerators of the window whose loop runs come first, whichever window has the key.
    std::shared_ptr<WindowData> holder = modalStack.empty() ? wd : findData(modalStack.back());
    if (modalStack.empty()) {
        // No loop of ours runs (a test pumping by hand): the window's own table, else its owner's, as the
        // owner's loop would apply it.
        for (int depth = 0; holder && holder->accelerators.empty() && holder->owner && depth < 32; ++depth)
            holder = findData(holder->owner);
    }
    // The command goes to the holder, which need not be the window with the focus. Keys without a
    // virtual code are left out, or they would match a table entry whose key is 0.
    if (holder && vk != 0) {
        for (const Accelerator& a : holder->accelerators) {
            if (a.key == vk && modifiersMatch(a.modifiers, mods)) {
                dispatch(holder, command(a.command, BN_CLICKED));
                return true;
            }
        }
    }
    // Dialog navigation.
    if (vk == VK_TAB) return false;  // Qt moves the focus
    // Enter becomes a command wherever the focus is, even in a text box of several lines: normally
    // IDOK, but the id of the push button if one of this window has the focus.
    if (vk == VK_RETURN) {
        int id = IDOK;
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
            WindowData* owner = nullptr;
            ControlData* c = controlOfWidget(button, &owner);
            // The kind is tested as well because check boxes and option buttons with BS_PUSHLIKE
            // are QPushButtons too; on those, Enter still means IDOK.
            if (c && owner == wd.get() && c->kind == Control::PushButton) id = c->id;
        }
        dispatch(wd, command(id, BN_CLICKED));
        return true;
    }
    if (vk == VK_ESCAPE) {
        dispatch(wd, command(IDCANCEL, BN_CLICKED));
        return true;
    }
    // A taken-over control sees its keys before it handles them.
    WindowData* owner = nullptr;
    ControlData* c = controlOfWidget(receiver, &owner);
    if (c && c->takenOver) {
        // Copied out first, as the callback may end the window and c would go with it. From here
        // on the control is reached only by handle and id.
        int id = c->id;
        Window h = wd->handle;
        Message down;
        down.message = WM_KEYDOWN;
        down.id = id;
        down.key = vk;
        int r1 = dispatch(wd, down);
        int r2 = 0;
        QString text = ke->text();
        // Delete is excluded because Qt can give it a text of its own, while Windows sends no
        // WM_CHAR for it.
        bool hasChar = text.size() == 1 && isAnsiRepresentable(text[0].unicode()) && vk != VK_DELETE;
        if (hasChar) {
            Message ch;
            ch.message = WM_CHAR;
            ch.id = id;
            // The cast keeps characters above 127 from turning negative: 0xE9 has to arrive as
            // 233.
            ch.key = static_cast<unsigned char>(fromQt(text)[0]);
            // Sent by handle, since the WM_KEYDOWN before it may have ended the window; in that
            // case nothing is delivered.
            r2 = dispatch(h, ch);
        }
        if (r1 && hasChar && !r2) {
            // The key was taken but its character was not: the character still reaches the box.
            if (ControlData* again = findControl(h, id))
                if (auto* edit = qobject_cast<QLineEdit*>(again->widget.data())) edit->insert(text);
        }
        // One nonzero answer out of the two is enough to keep the key from the widget.
        return r1 || r2;
    }
    return false;
}

static bool isInputEvent(QEvent::Type t);

// Gets events before their receivers do, which lets it drop the input of blocked windows and give
// key presses to routeKey first. Widgets of windows not in the registry, such as popups, are
// treated as usual.
class Application : public QApplication {
  public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* e) override {
        if (receiver->isWidgetType() && isInputEvent(e->type())) {
            auto wd = dataOfWidget(static_cast<QWidget*>(receiver));
            // Returning here skips QApplication::notify, so the event reaches neither the widget
            // nor its parents.
            if (wd && wd->inputBlocked) return true;
        }
        if (e->type() == QEvent::KeyPress && receiver->isWidgetType()) {
            if (routeKey(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(e))) return true;
        }
        return QApplication::notify(receiver, e);
    }
};

// ---- Enabling ------------------------------------------------------------------------------------------

// A modal loop disables its owner only; the owner's other windows stay usable, as on the original platform.
// The owner's input is refused rather than its widgets disabled: that is what the original does (nothing
// turns grey), and re-enabling a window with a big list would repaint and re-lay it out for nothing.
static void refreshEnabled() {
    // Worked out afresh from the whole stack instead of being switched on and off, so an owner
    // stays blocked as long as one of its modal windows runs. A window without an owner adds 0,
    // which is no valid handle and blocks nothing.
    std::vector<Window> disabled;
    for (Window w : modalStack)
        if (auto wd = findData(w)) disabled.push_back(wd->owner);
    for (auto& [h, wd] : registry())
        wd->inputBlocked = std::find(disabled.begin(), disabled.end(), h) != disabled.end();
}

bool inputBlocked(Window window) {
    auto wd = findData(window);
    return wd && wd->inputBlocked;
}

// What is not listed still reaches a blocked window, such as paints and mouse moves, so it goes on
// drawing itself.
static bool isInputEvent(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress: return true;
    default: return false;
    }
}

}  // namespace tk::detail

// ---- Public interface ----------------------------------------------------------------------------------

namespace tk {

using namespace detail;

void initialize(int& argc, char** argv) {
    // A second call changes nothing, and an application that already exists is kept.
    if (qApp) return;
    savedArgs.clear();
    // Saved before the application is made, as QApplication takes the options it knows out of
    // argv.
    for (int i = 0; i < argc; ++i) savedArgs.emplace_back(argv[i] ? argv[i] : "");
    // Qt goes on referring to argc and argv, so both have to stay valid for as long as the
    // application lives.
    new Application(argc, argv);
    // Otherwise the closing of one dialog could make Qt quit before the program opens the next
    // one.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new CompactStyle);
    // Resources linked in from a static library have to be registered by hand. The macro for this
    // cannot be used inside a namespace, so the function stands outside, at the top.
    initToolkitResources();
    // Metric-compatible faces for the names the windows ask for.
    for (const FaceSubstitute& f : kFaceSubstitutes) QFont::insertSubstitution(f.face, f.substitute);
    QApplication::setWindowIcon(QIcon(":/pursely"));
}

// Counts for windows created and fonts made from now on; windows that exist keep the font they
// have.
void setDefaultFont(std::string_view face, int points) {
    defaultFace = std::string(face);
    defaultPoints = points;
}

std::string programPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // Where the link cannot be read, the first argument has to do, or an empty text before
    // initialize.
    if (n <= 0) return savedArgs.empty() ? std::string() : savedArgs[0];
    // readlink puts no zero byte at the end, so the length it returns is needed.
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string commandLineTail() {
    std::string out;
    // Starts at 1 to leave the program's name out. Arguments with a blank or tab are put in
    // quotes, so that the two arguments x and y z give x "y z".
    for (std::size_t i = 1; i < savedArgs.size(); ++i) {
        if (i > 1) out.push_back(' ');
        const std::string& a = savedArgs[i];
        if (a.find(' ') != std::string::npos || a.find('\t') != std::string::npos)
            out += '"' + a + '"';
        else
            out += a;
    }
    return out;
}

bool openUrl(std::string_view url) {
    return QDesktopServices::openUrl(QUrl(toQt(url)));
}

int screenDpiY() {
    QScreen* s = QGuiApplication::primaryScreen();
    // 96 dpi is the usual density on Windows; it stands in when there is no screen or the screen
    // reports nothing usable.
    if (!s) return 96;
    int dpi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
    return dpi > 0 ? dpi : 96;
}

// Dialog units: the classic rule over the dialog font's average character width and height.
static void baseUnits(const QFont& font, int& bx, int& by) {
    QFontMetrics fm(font);
    int w = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of the 52 letters, rounded: w / 26 is twice the average, and adding 1
    // before halving rounds it. With w = 340, 340 / 26 gives 13 and (13 + 1) / 2 gives 7.
    bx = (w / 26 + 1) / 2;
    by = fm.height();
}
static int mulDiv(int v, int num, int den) {
    // The product is formed as a double, so it cannot overflow an int, and the result is rounded:
    // 50 units with a base of 7 give 50 * 7 / 4 = 87.5 and so 88.
    return static_cast<int>(std::lround(static_cast<double>(v) * num / den));
}

Window createDialog(Window owner, std::string_view title, int x, int y, int width, int height, unsigned style,
                    unsigned exStyle, Units units) {
    // The window is built hidden and has no callback yet, so one of the show functions must
    // follow. Without an application no widget can exist, and the result is 0.
    if (!qApp) return 0;
    auto wd = std::make_shared<WindowData>();
    Window h = nextWindow++;
    wd->handle = h;
    // An owner that is not registered, or has ended, counts as none.
    wd->owner = findData(owner) ? owner : 0;
    wd->title = std::string(title);
    if (style == 0) style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    wd->style = style;
    wd->exStyle = exStyle;
    wd->font = defaultDialogFont();
    if (units == Units::DialogUnits) {
        int bx, by;
        baseUnits(wd->font, bx, by);
        // kDefaultPosition is a marker that asks for centring and not a coordinate, so it must not
        // be scaled.
        if (x != kDefaultPosition) x = mulDiv(x, bx, 4);
        if (y != kDefaultPosition) y = mulDiv(y, by, 8);
        width = mulDiv(width, bx, 4);
        height = mulDiv(height, by, 8);
        // Kept for addControl, which scales the controls by the same base even if the window's
        // font is changed in between.
        wd->dialogUnits = true;
        wd->baseX = bx;
        wd->baseY = by;
    }
    // The size given is that of the client area; the border and the window manager's frame come on
    // top of it.
    wd->clientWidth = std::max(width, 0);
    wd->clientHeight = std::max(height, 0);
    QWidget* parent = nullptr;
    // As a child of its owner the dialog stays in front of it, but Qt would also delete it along
    // with the owner.
    if (auto o = findData(owner)) parent = o->dialog;
    auto* d = new Dialog(parent, h);
    wd->dialog = d;
    d->setFont(wd->font);
    d->setWindowTitle(toQt(title));
    d->setSizeGripEnabled(false);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // WS_CAPTION consists of two bits, so both have to be set. A window without WS_POPUP gets a
    // caption in any case.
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
    if (!caption) {
        // The frame of a popup without caption lies around the client area, as on the original platform:
        // a raised dialog frame with DS_MODALFRAME, a thin line otherwise.
        wd->border = (style & DS_MODALFRAME) ? 3 : 1;
        auto* frame = new QFrame(d);
        frame->setFrameStyle((style & DS_MODALFRAME) ? (QFrame::Panel | QFrame::Raised)
                                                     : (QFrame::Box | QFrame::Plain));
        frame->setLineWidth(wd->border == 3 ? 2 : 1);
        frame->setGeometry(0, 0, wd->clientWidth + 2 * wd->border, wd->clientHeight + 2 * wd->border);
        // The frame covers the whole dialog, so it lets the mouse through; lower() then puts it
        // behind the client area.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->lower();
        wd->frame = frame;
        client->move(wd->border, wd->border);
    }
    // The border counts on both sides: a client area 200 wide with a border of 3 needs a dialog of
    // 206.
    const int b2 = 2 * wd->border;
    if (style & WS_THICKFRAME) {
        d->resize(wd->clientWidth + b2, wd->clientHeight + b2);
        d->setMinimumSize(1, 1);
    } else {
        d->setFixedSize(wd->clientWidth + b2, wd->clientHeight + b2);
    }
    QRect avail;
    if (QScreen* s = QGuiApplication::primaryScreen()) avail = s->availableGeometry();
    // Centred within the usable part of the primary screen: with 1920 pixels from 0 and a client
    // area of 400, x is (1920 - 400) / 2 = 760.
    int px = x == kDefaultPosition ? avail.x() + (avail.width() - wd->clientWidth) / 2 : x;
    int py = y == kDefaultPosition ? avail.y() + (avail.height() - wd->clientHeight) / 2 : y;
    wd->centred = x == kDefaultPosition || y == kDefaultPosition;
    // Keeps the title from starting left of or above the usable area; the right and bottom edges
    // are not limited.
    d->move(std::max(px, avail.x()), std::max(py, avail.y()));
    registry()[h] = wd;
    byDialog()[d] = h;
    wd->resizeFilter = new ResizeWatcher(d, h);
    return h;
}

// Status bars keep their height and are stretched along the bottom edge of the client area.
static void placeStatusBars(WindowData& wd) {
    for (auto& [id, c] : wd.controls) {
        if (c->kind != Control::StatusBar || !c->widget) continue;
        int hgt = c->widget->height();
        c->widget->setGeometry(0, wd.clientHeight - hgt, wd.clientWidth, hgt);
    }
}

}  // namespace tk

void tk::detail::handleResize(Window window) {
    auto wd = findData(window);
    if (!wd || !wd->dialog) return;
    // The menu bar takes its height from the dialog, so the client area starts below it and gets
    // that much less.
    int menuH = wd->menuBar ? wd->menuBar->height() : 0;
    int b = wd->border;
    int w = wd->dialog->width() - 2 * b, h = wd->dialog->height() - menuH - 2 * b;
    // No WM_SIZE if the client area stays as it was, which also ends the matter when the callback
    // sets the same size again.
    if (w == wd->clientWidth && h == wd->clientHeight) return;
    wd->clientWidth = std::max(w, 0);
    wd->clientHeight = std::max(h, 0);
    wd->client->setGeometry(b, b + menuH, wd->clientWidth, wd->clientHeight);
    if (wd->frame) wd->frame->setGeometry(0, 0, wd->dialog->width(), wd->dialog->height());
    placeStatusBars(*wd);
    if (wd->callback) {
        Message m;
        m.message = WM_SIZE;
        m.x = w;
        m.y = wd->clientHeight;
        dispatch(wd, m);
    }
}

namespace tk {

static Qt::Alignment labelAlign(unsigned style) {
    Qt::Alignment a = Qt::AlignTop;
    if (style & SS_CENTER)
        a |= Qt::AlignHCenter;
    else if (style & SS_RIGHT)
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    return a;
}

// The prefix makes Qt search the resources built into the program. An unknown name gives a null
// pixmap.
static QPixmap resourcePixmap(std::string_view name) {
    QPixmap p(":/" + toQt(name));
    return p;
}

// Reports changes of the text as EN_CHANGE. While the program sets a text itself, the control is
// marked quiet and nothing is sent from here; setText then sends the one message on its own.
static void wireText(Window h, int id, QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(e, &QLineEdit::textChanged, e, [h, id] {
            ControlData* c = findControl(h, id);
            if (c && !c->quiet) dispatch(h, command(id, EN_CHANGE));
        });
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QObject::connect(p, &QPlainTextEdit::textChanged, p, [h, id] {
            ControlData* c = findControl(h, id);
            if (c && !c->quiet) dispatch(h, command(id, EN_CHANGE));
        });
    }
}

void addControl(Window dialog, Control kind, int id, std::string_view caption, int x, int y, int width, int height,
                unsigned style, unsigned exStyle) {
    // For an unknown window nothing happens. Otherwise the widget for the kind is made, its
    // signals are connected to dispatch, and the control is filed under its id at the end.
    auto wd = findData(dialog);
    if (!wd) return;
    if (wd->dialogUnits) {
        x = mulDiv(x, wd->baseX, 4);
        y = mulDiv(y, wd->baseY, 8);
        width = mulDiv(width, wd->baseX, 4);
        height = mulDiv(height, wd->baseY, 8);
    }
    auto c = std::make_unique<ControlData>();
    c->id = id;
    c->kind = kind;
    c->style = style;
    c->exStyle = exStyle;
    c->caption = std::string(caption);
    // A control with WS_GROUP starts a group that lasts until the next such control. Each control
    // notes the id that began its group, and setChecked uses it to find the option buttons that
    // exclude each other.
    if (style & WS_GROUP) wd->lastGroupStart = id;
    c->group = wd->lastGroupStart;
    QWidget* parent = wd->client;
    QString text = toQt(caption);
    // The lambdas below keep h and id and not c, since a pointer could outlive the control while a
    // lookup simply finds nothing.
    Window h = dialog;
    QWidget* w = nullptr;
    switch (kind) {
    case Control::PushButton:
    case Control::ImageButton: {
        auto* b = new QPushButton(text, parent);
        // Qt's default button is switched off, because routeKey decides what Enter presses.
        b->setAutoDefault(false);
        b->setDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [h, id] { dispatch(h, command(id, BN_CLICKED)); });
        // The caption of an image button names its resource. If there is no such picture, it stays
        // on the button as text.
        if (kind == Control::ImageButton && !caption.empty()) {
            QPixmap pm = resourcePixmap(caption);
            if (!pm.isNull()) {
                b->setText(QString());
                b->setIcon(QIcon(pm));
                b->setIconSize(pm.size());
            }
        }
        w = b;
        break;
    }
    case Control::CheckBox:
    case Control::OptionButton: {
        QAbstractButton* b;
        if (style & BS_PUSHLIKE) {
            auto* pb = new QPushButton(text, parent);
            pb->setCheckable(true);
            pb->setAutoDefault(false);
            b = pb;
        } else if (kind == Control::CheckBox) {
            b = new QCheckBox(text, parent);
        } else {
            b = new QRadioButton(text, parent);
        }
        // Qt would make all option buttons of one parent exclude each other, and here that parent
        // is the whole client area. setChecked does it by group instead.
        b->setAutoExclusive(false);
        bool option = kind == Control::OptionButton;
        QObject::connect(b, &QAbstractButton::clicked, b, [h, id, option] {
            // Without Qt's exclusivity, a click on a chosen option button would switch it off.
            // Setting it again before the dispatch keeps it chosen and clears the rest of its
            // group.
            if (option) setChecked(h, id, true);
            dispatch(h, command(id, BN_CLICKED));
        });
        w = b;
        break;
    }
    case Control::GroupFrame: {
        auto* g = new GroupFrame(text, parent);
        // A frame is laid around other controls, so clicks within it have to go to what lies
        // beneath.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = g;
        break;
    }
    case Control::Label: {
        auto* l = new NotifyLabel(parent, h, id, style & SS_NOTIFY);
        l->setText(text);
        // Keeps a text that looks like HTML from being shown as formatted.
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(labelAlign(style));
        // Wrapped only when the label is tall enough for a second line; a text a little too wide for
        // one line is better cut at the end than broken into a line nobody sees.
        l->setWordWrap(height >= 2 * QFontMetrics(wd->font).height());
        if (exStyle & WS_EX_CLIENTEDGE) l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        w = l;
        break;
    }
    case Control::EtchedLine: {
        w = new EtchedLine(parent);
        break;
    }
    case Control::StaticImage: {
        auto* l = new QLabel(parent);
        QPixmap pm = caption.empty() ? QPixmap() : resourcePixmap(caption);
        if (!pm.isNull()) l->setPixmap(pm);
        w = l;
        break;
    }
    case Control::TextBox: {
        if (style & ES_MULTILINE) {
            auto* p = new PlainText(parent);
            p->setPlainText(text);
            // Tab goes on to the next control, as in the rest of the dialog, and types no tab
            // character.
            p->setTabChangesFocus(true);
            p->setReadOnly(style & ES_READONLY);
            w = p;
        } else {
            auto* e = new QLineEdit(text, parent);
            e->setValidator(new AnsiValidator(e));
            e->setReadOnly(style & ES_READONLY);
            if (style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
            if (style & ES_RIGHT) e->setAlignment(Qt::AlignRight);
            w = e;
        }
        // Connected after the first text is in, so creating a text box sends no EN_CHANGE.
        wireText(h, id, w);
        break;
    }
    case Control::ListView: {
        auto* t = new ListTable(parent);
        auto* model = new ListModel(t, t);
        t->setModel(model);
        t->setItemDelegate(new CellDelegate(t));
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Tab leaves the list instead of stepping from cell to cell.
        t->setTabKeyNavigation(false);
        t->setWordWrap(false);
        t->setCornerButtonEnabled(false);
        t->verticalHeader()->hide();
        t->setShowGrid(exStyle & LVS_EX_GRIDLINES);
        t->horizontalHeader()->setStretchLastSection(false);
        t->horizontalHeader()->setHighlightSections(false);
        t->horizontalHeader()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        t->setFocusPolicy(Qt::StrongFocus);
        // The selection stays visible while the list has no focus.
        QPalette pal = t->palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        t->setPalette(pal);
        c->table = t;
        c->model = model;
        QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, t, [h, id] {
            ControlData* cc = findControl(h, id);
            if (!cc || cc->quiet) return;
            dispatch(h, notify(id, LVN_ITEMCHANGED, listSelectedRow(h, id)));
        });
        // Qt counts the sections from 0, the message carries the column counted from 1.
        QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t,
                         [h, id](int section) { dispatch(h, notify(id, LVN_COLUMNCLICK, section + 1)); });
        // Installed on the viewport, because that is where Qt delivers the mouse events of an item
        // view.
        t->viewport()->installEventFilter(new ControlFilter(t, h, id, false));
        w = t;
        break;
    }
    case Control::TreeView: {
        auto* t = new QTreeWidget(parent);
        t->setHeaderHidden(true);
        t->setColumnCount(1);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        c->tree = t;
        QObject::connect(t, &QTreeWidget::currentItemChanged, t, [h, id] {
            ControlData* cc = findControl(h, id);
            if (!cc || cc->quiet) return;
            dispatch(h, notify(id, TVN_SELCHANGED, treeSelected(h, id)));
        });
        t->viewport()->installEventFilter(new ControlFilter(t, h, id, false));
        w = t;
        break;
    }
    case Control::StatusBar: {
        // The pointer stays good when c is moved into the controls map below, as only the owner
        // changes and not the object.
        auto* s = new StatusBarWidget(parent, c.get());
        // Starts with one part, so part 1 can be given a text before statusSetParts is called.
        c->parts.push_back(StatusPart{});
        w = s;
        // A status bar ignores the position and size it was given: it lies along the bottom of the
        // client area and is at least 20 pixels high.
        int hgt = std::max(QFontMetrics(wd->font).height() + 6, 20);
        x = 0;
        width = wd->clientWidth;
        height = hgt;
        y = wd->clientHeight - hgt;
        break;
    }
    case Control::ComboBox: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(false);
        // A list popup below the box, as tall as the height given, instead of one laid over it with
        // every item.
        cb->setStyleSheet("QComboBox { combobox-popup: 0; }");
        // Qt sends this only when the user picks an item, even the one already chosen. Selecting
        // by program sends neither message.
        QObject::connect(cb, &QComboBox::activated, cb, [h, id] {
            dispatch(h, command(id, CBN_SELENDOK));
            dispatch(h, command(id, CBN_SELCHANGE));
        });
        int itemH = QFontMetrics(wd->font).height() + 2;
        int closedH = std::max(cb->sizeHint().height(), QFontMetrics(wd->font).height() + 8);
        // The height given includes the open list: what the closed box leaves over decides how
        // many items show. With 120 given, a closed box of 24 and items of 18, (120 - 24) / 18
        // gives 5.
        cb->setMaxVisibleItems(std::max(1, (height - closedH) / std::max(itemH, 1)));
        height = closedH;
        w = cb;
        break;
    }
    }
    if (!w) return;
    w->setFont(wd->font);
    w->setGeometry(x, y, width, height);
    // Goes behind the controls already there, so a frame added late does not cover them.
    if (kind == Control::GroupFrame) w->lower();
    w->show();
    c->widget = w;
    // If the id exists already, the next line destroys the old control, and a remembered pointer
    // to it would dangle.
    forgetCachedControl();
    wd->controls[id] = std::move(c);
    wd->order.push_back(id);
}

static void raiseWindow(QWidget* w) {
    if (QGuiApplication::platformName() != "offscreen") w->raise();
}

static void queueOpenHooks(Window h) {
    // Behind whatever the window posted itself while it was set up.
    QTimer::singleShot(0, qApp, [h] { windowShown(h); });
}

// Stores the callback and sends WM_INITDIALOG, then WM_SIZE, while the window is still hidden, so
// it appears already filled. False means the callback has ended the window, which must not be
// shown after that.
static bool prepareShow(const std::shared_ptr<WindowData>& wd, Callback callback) {
    wd->callback = std::move(callback);
    Message init;
    init.message = WM_INITDIALOG;
    dispatch(wd, init);
    if (wd->ended) return false;
    Message size;
    size.message = WM_SIZE;
    size.x = wd->clientWidth;
    size.y = wd->clientHeight;
    dispatch(wd, size);
    return !wd->ended;
}

int showModal(Window dialog, Callback callback) {
    // Runs a loop of its own until endDialog quits it, and returns the result given there; an
    // unknown window gives 0 at once.
    auto wd = findData(dialog);
    if (!wd) return 0;
    int result = 0;
    // endDialog writes its result through this pointer, even if it is called during WM_INITDIALOG,
    // before a loop exists.
    wd->resultOut = &result;
    wd->modal = true;
    if (!prepareShow(wd, std::move(callback))) return result;
    // Put on the stack before the window shows, so the owner takes no more input from the start
    // and accelerators are looked up in this window.
    modalStack.push_back(dialog);
    refreshEnabled();
    wd->dialog->show();
    raiseWindow(wd->dialog);
    wd->dialog->activateWindow();
    wd->shown = true;
    queueOpenHooks(dialog);
    QEventLoop loop;
    wd->loop = &loop;
    wd->loopRunning = true;
    // The window may have ended while it was being shown. A quit() before exec() has no effect, so
    // the loop would then run on with nothing left to end it.
    if (!wd->ended) loop.exec(QEventLoop::DialogExec);
    wd->loop = nullptr;
    wd->loopRunning = false;
    // endDialog has normally taken the window off already; this covers a loop left in another way,
    // such as the application quitting.
    auto it = std::find(modalStack.begin(), modalStack.end(), dialog);
    if (it != modalStack.end()) modalStack.erase(it);
    refreshEnabled();
    return result;
}

// Returns at once. The registry keeps the window until endDialog, its owner stays usable, and its
// messages need an event loop that runs elsewhere.
void showModeless(Window dialog, Callback callback) {
    auto wd = findData(dialog);
    if (!wd) return;
    if (!prepareShow(wd, std::move(callback))) return;
    wd->dialog->show();
    raiseWindow(wd->dialog);
    wd->shown = true;
    queueOpenHooks(dialog);
}

void endDialog(Window dialog, int result) {
    auto wd = findData(dialog);
    if (!wd || wd->ended) return;
    // Set before a callback runs, so a second endDialog from WM_DESTROY or from an owned window
    // returns at the check above.
    wd->ended = true;
    // Owned windows go first, as on the original platform.
    std::vector<Window> owned;
    for (auto& [h, other] : registry())
        if (other->owner == dialog && h != dialog) owned.push_back(h);
    // Ended from a list made beforehand, because each call erases from the registry and would
    // upset a loop over it.
    for (Window o : owned) endDialog(o, 0);
    Message destroy;
    destroy.message = WM_DESTROY;
    // The window is still registered here, so the callback can read its controls one last time.
    dispatch(wd, destroy);
    if (wd->resultOut) *wd->resultOut = result;
    wd->resultOut = nullptr;
    forgetCachedControl();
    // The data itself lives on until wd goes out of scope, so the lines below can still use it.
    registry().erase(dialog);
    byDialog().erase(wd->dialog);
    auto it = std::find(modalStack.begin(), modalStack.end(), dialog);
    if (it != modalStack.end()) modalStack.erase(it);
    refreshEnabled();
    // Only asks the loop to stop; showModal goes on once the handlers now running have returned to
    // it.
    if (wd->loop) wd->loop->quit();
    if (wd->dialog) {
        QWidget* ownerWidget = wd->dialog->parentWidget();
        wd->dialog->hide();
        // Keep the owner's windows (it owns this one) from being deleted with it.
        wd->dialog->deleteLater();
        // Gives the focus back to the owner, which the window system might otherwise pass to some
        // other window. refreshEnabled has already run, so the owner takes input again.
        if (ownerWidget) ownerWidget->activateWindow();
    }
}

void pumpStep() {
    if (!qApp) return;
    // One round without waiting: first what was posted, then whatever the window system and the
    // timers have ready.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool isWindow(Window window) {
    return findData(window) != nullptr;
}

void postMessage(Window window, unsigned message, long long param) {
    // The message waits in the event queue and is delivered after the caller has returned to the
    // loop. If the window has ended by then, nothing happens.
    if (!qApp) return;
    QMetaObject::invokeMethod(
        qApp,
        [window, message, param] {
            Message m;
            m.message = message;
            m.param = param;
            dispatch(window, m);
        },
        Qt::QueuedConnection);
}

void postCommand(Window window, int id, int code) {
    if (!qApp) return;
    QMetaObject::invokeMethod(
        qApp, [window, id, code] { dispatch(window, command(id, code)); }, Qt::QueuedConnection);
}

// Unlike postCommand, this runs the callback at once and gives back its answer.
int sendCommand(Window window, int id, int code) {
    return dispatch(window, command(id, code));
}

void requestClose(Window window) {
    auto wd = findData(window);
    if (!wd || wd->ended) return;
    Message m;
    m.message = WM_SYSCOMMAND;
    m.code = SC_CLOSE;
    // The callback can answer with a nonzero value to keep the window open. If it has already
    // ended the window itself, endDialog finds nothing and its result stands.
    if (dispatch(wd, m) == 0) endDialog(window, 0);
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

// Hides or shows the widget and nothing more: the window stays registered, and the loop of a modal
// one goes on.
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
    // Includes the title bar and frame of the window manager, whose size Qt knows only once the
    // window has been shown.
    QRect f = wd->dialog->frameGeometry();
    width = f.width();
    height = f.height();
}

void setBackground(Window window, std::uint32_t rgb) {
    auto wd = findData(window);
    if (!wd) return;
    // Cut to 24 bits, so a colour that was set is not negative; paintEvent takes a negative value
    // as no background.
    wd->background = rgb & 0xFFFFFF;
    // The palette is set too, so controls without a background of their own match the window.
    QPalette pal = wd->client->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(rgb & 0xFFFFFF));
    wd->client->setPalette(pal);
    wd->client->update();
}

void beginWindowDrag(Window window) {
    auto wd = findData(window);
    if (!wd) return;
    QWindow* handle = wd->dialog->windowHandle();
    if (handle && handle->startSystemMove()) return;
    // Without a window manager to do it, follow the pointer ourselves until the button is released.
    QPoint g = QCursor::pos();
    wd->dragging = true;
    // The starting point for ClientArea's mouseMoveEvent, which moves the window step by step
    // until a button is released.
    wd->dragX = g.x();
    wd->dragY = g.y();
}

void invalidate(Window window) {
    auto wd = findData(window);
    if (wd) wd->client->update();
}

// ---- Controls ------------------------------------------------------------------------------------------

void setText(Window window, int id, std::string_view text) {
    ControlData* c = findControl(window, id);
    if (!c) {
        // Id 0 means the window itself, unless a control has been added under it.
        if (id == 0) setTitle(window, text);
        return;
    }
    c->caption = std::string(text);
    QString t = toQt(text);
    QWidget* w = c->widget;
    if (!w) return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Silent while the text goes in, then a single EN_CHANGE by hand, which is also sent if
        // the text is the same as before. The message comes last, since its callback may end the
        // window.
        c->quiet = true;
        e->setText(t);
        c->quiet = false;
        dispatch(window, command(id, EN_CHANGE));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        c->quiet = true;
        p->setPlainText(t);
        c->quiet = false;
        dispatch(window, command(id, EN_CHANGE));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // A button that shows a picture gets no text beside it; the new caption is only
        // remembered.
        if (c->kind != Control::ImageButton || b->icon().isNull()) b->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
    } else if (c->kind == Control::StatusBar) {
        statusSetText(window, id, 1, text);
    }
}

std::string text(Window window, int id) {
    ControlData* c = findControl(window, id);
    // Boxes are read from their widgets, as the user may have changed them. Other controls give
    // the caption last set, so an image button still answers with one although it shows none.
    if (!c || !c->widget) return id == 0 ? title(window) : std::string();
    QWidget* w = c->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return fromQt(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return fromQt(p->toPlainText());
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->currentIndex() < 0 ? std::string() : fromQt(cb->currentText());
    if (c->kind == Control::StatusBar) return statusText(window, id, 1);
    return c->caption;
}

void showControl(Window window, int id, bool visible) {
    ControlData* c = findControl(window, id);
    if (c && c->widget) c->widget->setVisible(visible);
}

bool isControlVisible(Window window, int id) {
    ControlData* c = findControl(window, id);
    // isHidden tells whether the control itself was hidden, so in a window not shown yet it still
    // counts as visible; isVisible would say no there.
    return c && c->widget && !c->widget->isHidden();
}

void enableControl(Window window, int id, bool enabled) {
    ControlData* c = findControl(window, id);
    if (c && c->widget) c->widget->setEnabled(enabled);
}

void setFocus(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (c && c->widget) c->widget->setFocus(Qt::OtherFocusReason);
}

int focusedControl(Window window) {
    auto wd = findData(window);
    if (!wd) return 0;
    // The window's own focus widget, which it remembers while another window is active.
    QWidget* f = wd->dialog->focusWidget();
    if (!f) return 0;
    WindowData* owner = nullptr;
    ControlData* c = controlOfWidget(f, &owner);
    return c && owner == wd.get() ? c->id : 0;
}

void setColors(Window window, int id, std::uint32_t textRgb, std::uint32_t backgroundRgb) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    QWidget* w = c->widget;
    QColor fg = QColor::fromRgb(textRgb & 0xFFFFFF), bg = QColor::fromRgb(backgroundRgb & 0xFFFFFF);
    QPalette pal = w->palette();
    // All three groups are set, so the colours stay the same in an inactive window and on a
    // disabled control. Different widgets take their colours from different roles, hence several
    // for text and two for background.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, fg);
        pal.setColor(group, QPalette::Text, fg);
        pal.setColor(group, QPalette::ButtonText, fg);
        pal.setColor(group, QPalette::Window, bg);
        pal.setColor(group, QPalette::Base, bg);
    }
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->update();
}

void moveControl(Window window, int id, int x, int y, int width, int height) {
    ControlData* c = findControl(window, id);
    // Takes pixels even in a window laid out in dialog units; only addControl converts.
    if (c && c->widget) c->widget->setGeometry(x, y, width, height);
}

void controlRect(Window window, int id, int& x, int& y, int& width, int& height) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) {
        x = y = width = height = 0;
        return;
    }
    QRect r = c->widget->geometry();
    x = r.x();
    y = r.y();
    width = r.width();
    height = r.height();
}

void selectAllText(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget.data()))
        e->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(c->widget.data()))
        p->selectAll();
}

void setTextSelection(Window window, int id, int start, int end) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget.data())) {
        int n = static_cast<int>(e->text().size());
        start = std::clamp(start, 0, n);
        end = std::clamp(end, 0, n);
        // QLineEdit wants a start and a length: 2 and 5 become start 2, length 3. If end lies
        // before start, the length is negative and the text is selected backwards.
        e->setSelection(start, end - start);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(c->widget.data())) {
        QTextCursor cur = p->textCursor();
        // Qt counts the mark at the end of the last paragraph as a character, so an empty text has
        // 1 and its only position is 0.
        int n = p->document()->characterCount() - 1;
        cur.setPosition(std::clamp(start, 0, std::max(n, 0)));
        // The first call placed the cursor and its anchor; keeping the anchor here stretches the
        // selection from start to end.
        cur.setPosition(std::clamp(end, 0, std::max(n, 0)), QTextCursor::KeepAnchor);
        p->setTextCursor(cur);
        p->ensureCursorVisible();
    }
}

void textSelection(Window window, int id, int& start, int& end) {
    // These zeros remain for a control that is no text box. In a text box without a selection,
    // both become the position of the cursor.
    start = end = 0;
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget.data())) {
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = e->selectionEnd();
        } else {
            start = end = e->cursorPosition();
        }
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(c->widget.data())) {
        QTextCursor cur = p->textCursor();
        start = cur.selectionStart();
        end = cur.selectionEnd();
    }
}

void resetButtonStyle(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    if (auto* b = qobject_cast<QPushButton*>(c->widget.data())) {
        b->setDefault(false);
        b->setAutoDefault(false);
        b->update();
    }
}

void setControlImage(Window window, int id, std::string_view resourceName) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    QPixmap pm = resourcePixmap(resourceName);
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget.data())) {
        b->setText(QString());
        b->setIcon(QIcon(pm));
        b->setIconSize(pm.size());
    } else if (auto* l = qobject_cast<QLabel*>(c->widget.data())) {
        l->setPixmap(pm);
    }
}

static QCursor cursorFor(std::string_view name) {
    if (name == "ARROW" || name.empty()) return QCursor(Qt::ArrowCursor);
    if (name == "WAIT") return QCursor(Qt::WaitCursor);
    if (name == "IBEAM") return QCursor(Qt::IBeamCursor);
    if (name == "SIZEWE") return QCursor(Qt::SizeHorCursor);
    QPixmap pm = resourcePixmap(name);
    // Only HAND has a point of its own, at 8, 0; with -1 Qt takes the middle of the picture.
    if (!pm.isNull()) return QCursor(pm, name == "HAND" ? 8 : -1, name == "HAND" ? 0 : -1);
    if (name == "HAND") return QCursor(Qt::PointingHandCursor);
    return QCursor(Qt::ArrowCursor);
}

void setCursorResource(Window window, int id, std::string_view resourceName) {
    // Id 0 is the client area. Controls without a cursor of their own show this one as well.
    if (id == 0) {
        auto wd = findData(window);
        if (wd) wd->client->setCursor(cursorFor(resourceName));
        return;
    }
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    c->cursorResource = std::string(resourceName);
    c->widget->setCursor(cursorFor(resourceName));
}

void showWaitCursor(bool on) {
    // Qt stacks these cursors, so each call with true needs one with false; a false too many finds
    // no cursor and does nothing.
    if (!qApp) return;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void setControlFont(Window window, int id, const FontSpec& font) {
    QFont f = makeFont(font);
    if (id == 0) {
        auto wd = findData(window);
        if (wd) {
            // Controls added from now on take this font from the window. Those already there keep
            // the one addControl gave them.
            wd->font = f;
            wd->dialog->setFont(f);
        }
        return;
    }
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    c->widget->setFont(f);
    if (c->table) {
        // The height of the rows does not follow the table's font by itself.
        c->table->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 3);
        c->model->fontChanged();
    }
}

static QFont fontOf(Window window, int id) {
    // Id 0 asks for the window's font. An unknown window or control gives the default font, so
    // there is something to measure with in any case.
    if (id == 0) {
        auto wd = findData(window);
        return wd ? wd->font : defaultDialogFont();
    }
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return defaultDialogFont();
    return c->widget->font();
}

int textWidth(Window window, int id, std::string_view text) {
    return cachedTextWidth(fontOf(window, id), text);
}

int textWidth(const FontSpec& font, std::string_view text) {
    return cachedTextWidth(makeFont(font), text);
}

int lineHeight(Window window, int id) {
    return QFontMetrics(fontOf(window, id)).height();
}

void takeOverControl(Window window, int id) {
    ControlData* c = findControl(window, id);
    // A second call does nothing, or two filters would each send the same click to the callback.
    if (!c || !c->widget || c->takenOver) return;
    // This flag also makes routeKey send the control's keys to the callback before the control
    // gets them.
    c->takenOver = true;
    // Lists and trees receive their mouse events on the viewport, other controls on the widget
    // itself.
    QWidget* target = c->table ? c->table->viewport() : c->tree ? c->tree->viewport() : c->widget.data();
    // Installed last, so it sees the mouse before the control's notifications do.
    target->installEventFilter(new ControlFilter(c->widget, window, id, true));
}

// ---- Check boxes and option buttons --------------------------------------------------------------------

void setChecked(Window window, int id, bool checked) {
    auto wd = findData(window);
    ControlData* c = findControl(window, id);
    if (!wd || !c || !c->widget) return;
    auto* b = qobject_cast<QAbstractButton*>(c->widget.data());
    if (!b) return;
    // Setting the state by program emits no clicked signal, so the callback hears nothing of it.
    b->setChecked(checked);
    // Choosing one option button clears the others of its group. Clearing one leaves the rest
    // alone, so a group can end up with none chosen.
    if (checked && c->kind == Control::OptionButton) {
        for (auto& [oid, other] : wd->controls) {
            if (oid == id || other->kind != Control::OptionButton || other->group != c->group) continue;
            if (auto* ob = qobject_cast<QAbstractButton*>(other->widget.data())) ob->setChecked(false);
        }
    }
}

bool isChecked(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return false;
    auto* b = qobject_cast<QAbstractButton*>(c->widget.data());
    return b && b->isChecked();
}

// ---- Combo boxes ---------------------------------------------------------------------------------------

static QComboBox* combo(Window window, int id) {
    // Gives null for an unknown control and for one that is no combo box; the functions below then
    // do nothing or return 0 or an empty text.
    ControlData* c = findControl(window, id);
    return c ? qobject_cast<QComboBox*>(c->widget.data()) : nullptr;
}

void comboClear(Window window, int id) {
    if (auto* cb = combo(window, id)) cb->clear();
}

int comboAdd(Window window, int id, std::string_view text) {
    QComboBox* cb = combo(window, id);
    if (!cb) return 0;
    ControlData* c = findControl(window, id);
    QString t = toQt(text);
    // The new item goes behind those that compare equal, so equal texts stay in the order they
    // were added: c put into A, B, C, D lands at index 3, and 4 is returned.
    if (c->style & CBS_SORT) {
        int pos = 0;
        while (pos < cb->count() && QString::compare(cb->itemText(pos), t, Qt::CaseInsensitive) <= 0) ++pos;
        // Qt makes the first item put into an empty box the current one. If something was chosen
        // before, the choice stays with its item.
        int selected = cb->currentIndex();
        cb->insertItem(pos, t);
        if (selected < 0) cb->setCurrentIndex(-1);  // adding an item chooses nothing
        return pos + 1;
    }
    int selected = cb->currentIndex();
    cb->addItem(t);
    if (selected < 0) cb->setCurrentIndex(-1);
    return cb->count();
}

void comboInsert(Window window, int id, int position, std::string_view text) {
    QComboBox* cb = combo(window, id);
    if (!cb) return;
    // Positions count from 1, and 0, a negative one or one past the end adds at the end: in a box
    // of 3, position 2 becomes index 1 and position 4 the end. Sorting is not regarded here.
    int pos = position <= 0 || position > cb->count() ? cb->count() : position - 1;
    int selected = cb->currentIndex();
    cb->insertItem(pos, toQt(text));
    if (selected < 0) cb->setCurrentIndex(-1);
}

int comboFind(Window window, int id, std::string_view text) {
    QComboBox* cb = combo(window, id);
    if (!cb) return 0;
    QString t = toQt(text);
    // Without regard to case, as the original drop-down lists search.
    for (int i = 0; i < cb->count(); ++i)
        if (QString::compare(cb->itemText(i), t, Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

void comboSelect(Window window, int id, int position) {
    QComboBox* cb = combo(window, id);
    if (!cb) return;
    // A position outside 1 to the number of items leaves nothing chosen.
    cb->setCurrentIndex(position >= 1 && position <= cb->count() ? position - 1 : -1);
}

int comboSelected(Window window, int id) {
    QComboBox* cb = combo(window, id);
    // Without a choice Qt gives -1, which becomes 0.
    return cb ? cb->currentIndex() + 1 : 0;
}

int comboCount(Window window, int id) {
    QComboBox* cb = combo(window, id);
    return cb ? cb->count() : 0;
}

std::string comboItem(Window window, int id, int position) {
    QComboBox* cb = combo(window, id);
    if (!cb || position < 1 || position > cb->count()) return {};
    return fromQt(cb->itemText(position - 1));
}

// ---- Status bar ----------------------------------------------------------------------------------------

void statusSetParts(Window window, int id, const std::vector<int>& rightEdges) {
    ControlData* c = findControl(window, id);
    if (!c || c->kind != Control::StatusBar) return;
    std::vector<StatusPart> parts;
    for (std::size_t i = 0; i < rightEdges.size(); ++i) {
        StatusPart p;
        p.rightEdge = rightEdges[i];
        // Parts that were there before keep their texts, matched by position; new ones start
        // empty.
        if (i < c->parts.size()) p.text = c->parts[i].text;
        parts.push_back(p);
    }
    // An empty list of edges still leaves one part, so setText and text have a part 1 to work on.
    if (parts.empty()) parts.push_back(StatusPart{});
    c->parts = std::move(parts);
    if (c->widget) c->widget->update();
}

void statusSetText(Window window, int id, int part, std::string_view text) {
    ControlData* c = findControl(window, id);
    // Parts count from 1, and a number outside the range is ignored.
    if (!c || c->kind != Control::StatusBar || part < 1 || part > static_cast<int>(c->parts.size())) return;
    c->parts[part - 1].text = std::string(text);
    if (c->widget) c->widget->update();
}

std::string statusText(Window window, int id, int part) {
    ControlData* c = findControl(window, id);
    if (!c || c->kind != Control::StatusBar || part < 1 || part > static_cast<int>(c->parts.size())) return {};
    return c->parts[part - 1].text;
}

// ---- Painting ------------------------------------------------------------------------------------------

void paintText(Window window, int x, int y, std::string_view text, const FontSpec& font, std::uint32_t textRgb,
               long long backgroundRgb) {
    auto wd = findData(window);
    // Works only while a WM_PAINT of this window runs, since the painter is set for just that
    // time; at other times nothing is drawn or recorded.
    if (!wd || !wd->painter) return;
    QPainter& p = *wd->painter;
    QFont f = makeFont(font);
    QFontMetrics fm(f);
    QString t = toQt(text);
    // A negative background leaves what lies beneath the text visible; otherwise just the box of
    // the text is filled.
    if (backgroundRgb >= 0)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()),
                   QColor::fromRgb(static_cast<QRgb>(backgroundRgb & 0xFFFFFF)));
    p.setFont(f);
    p.setPen(QColor::fromRgb(textRgb & 0xFFFFFF));
    // Qt places text by its baseline while y is the top of the line: with an ascent of 12 and y =
    // 20, the baseline lies at 32.
    p.drawText(x, y + fm.ascent(), t);
    // Notes what was asked for, so a test can check the painted texts without looking at pixels.
    testing::PaintedText rec;
    rec.x = x;
    rec.y = y;
    rec.text = std::string(text);
    rec.font = font;
    rec.textRgb = textRgb;
    rec.backgroundRgb = backgroundRgb;
    wd->lastPaint.texts.push_back(std::move(rec));
}

void paintFillRect(Window window, int x, int y, int width, int height, std::uint32_t rgb) {
    auto wd = findData(window);
    if (!wd || !wd->painter) return;
    wd->painter->fillRect(QRect(x, y, width, height), QColor::fromRgb(rgb & 0xFFFFFF));
    wd->lastPaint.fills.push_back(testing::PaintedRect{x, y, width, height, rgb});
}

static const QImage& resourceImage(std::string_view name) {
    // Pictures stay loaded for the whole run, since they are wanted at each paint; an unknown name
    // is remembered as a null image too. References to the entries stay valid when others are
    // added.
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
    // Saved and restored, so the drawing mode does not carry over to what the callback paints
    // next.
    p.save();
    // Combines the bits of picture and background with AND: white in the picture leaves the
    // background as it is, black gives black.
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(QPoint(x, y), img, QRect(sourceX, sourceY, width, height));
    p.restore();
    wd->lastPaint.bitmaps.push_back(
        testing::PaintedBitmap{std::string(resourceName), sourceX, sourceY, width, height, x, y, true});
}

void paintBitmap(Window window, std::string_view resourceName, int x, int y) {
    auto wd = findData(window);
    if (!wd || !wd->painter) return;
    // Drawn whole and in its own size, so the record takes width and height from the picture.
    const QImage& img = resourceImage(resourceName);
    wd->painter->drawImage(QPoint(x, y), img);
    wd->lastPaint.bitmaps.push_back(
        testing::PaintedBitmap{std::string(resourceName), 0, 0, img.width(), img.height(), x, y, false});
}

}  // namespace tk
