// The Qt widget classes: how each draws itself and what it passes on to its window.
#include "ui/toolkit/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

#include "base/ansi.h"
#include "ui/toolkit/input_blocking.h"
#include "ui/toolkit/list_model.h"
#include "ui/toolkit/messages.h"
#include "ui/toolkit/scripting.h"

namespace tk::detail {

// The ":/" prefix makes this a path into Qt's compiled-in resources. A name without a matching
// resource gives a null pixmap, which sharpIcon tests for before it scales.
QPixmap resourcePixmap(std::string_view name) {
    return QPixmap(":/" + toQt(name));
}

QIcon sharpIcon(const QPixmap& pm) {
    QIcon icon(pm);
    if (pm.isNull()) return icon;
    // Pixel images grown to whole multiples pixel by pixel, for screens that draw two or three device
    // pixels per pixel: Qt would blur them when it scales them itself.
    for (int scale = 2; scale <= 4; ++scale) {
        QPixmap big = pm.scaled(pm.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // The ratio keeps the logical size unchanged. A 16 by 16 image becomes 32, 48 and 64
        // pixels wide with ratios 2, 3 and 4, and each still counts as 16 wide; without the ratio
        // Qt would take them for larger icons.
        big.setDevicePixelRatio(scale);
        icon.addPixmap(big);
    }
    return icon;
}

// Gives the offset that turns a viewport position into a client-area one. With a frame of 1 and a
// header 20 high, the viewport maps to (1, 21) and the contents start at (1, 1), so the result is
// (0, 20). ControlFilter adds it to clicks on rows.
static QPoint listClientOrigin(QTableView* table) {
    // A list's client area holds its header; the rows start below it.
    return table->viewport()->mapTo(table, QPoint(0, 0)) - table->contentsRect().topLeft();
}

// The event is refused in every case, so Qt does not close the window itself; closing goes through
// requestClose. While the dialog is disabled or its input is blocked, the close box does nothing.
void Dialog::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (!isEnabled() || inputBlocked(handle_)) return;
    // Deferred: the close box must not end the window from inside the window system's handler.
    Window h = handle_;
    // The lambda holds the handle by value and not the dialog, which may be gone by the time the
    // timer fires.
    QTimer::singleShot(0, qApp, [h] { requestClose(h); });
}

// Paints in layers: the background, then what was recorded for the window, then whatever the
// window draws in answer to WM_PAINT. A negative background means no fill; 0xFF0000 fills with
// opaque red.
void ClientArea::paintEvent(QPaintEvent*) {
    auto wd = findData(handle_);
    if (!wd) return;
    QPainter p(this);
    if (wd->background >= 0) p.fillRect(rect(), QColor::fromRgb(static_cast<QRgb>(wd->background)));
    paintRecord(handle_, true);
    // The painter lives on this stack frame, so the pointer to it may stand only while WM_PAINT is
    // being dispatched.
    wd->painter = &p;
    dispatch(wd, plainMessage(WM_PAINT));
    // The window is looked up again because its WM_PAINT handler may have ended it. The pointer is
    // cleared so that later drawing can't reach a painter that no longer exists.
    if (auto again = findData(handle_)) again->painter = nullptr;
}

void ClientArea::mouse(QMouseEvent* e, unsigned message) {
    auto wd = findData(handle_);
    if (!wd) return;
    dispatch(wd, mouseMessage(message, 0, static_cast<int>(e->position().x()), static_cast<int>(e->position().y())));
}

void ClientArea::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        mouse(e, WM_LBUTTONDOWN);
    else if (e->button() == Qt::RightButton)
        mouse(e, WM_RBUTTONDOWN);
}

// Qt sends this in place of the second press, so a double click reaches the window as down, up,
// double click, up. The base class is not called, since it would turn the event into another
// press.
void ClientArea::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) mouse(e, WM_LBUTTONDBLCLK);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* e) {
    auto wd = findData(handle_);
    // Releasing any button ends a drag, and does so before the message goes out, so the window's
    // handler already finds dragging off.
    if (wd) wd->dragging = false;
    if (e->button() == Qt::LeftButton)
        mouse(e, WM_LBUTTONUP);
    else if (e->button() == Qt::RightButton)
        mouse(e, WM_RBUTTONUP);
}

void ClientArea::mouseMoveEvent(QMouseEvent* e) {
    auto wd = findData(handle_);
    if (!wd) return;
    if (wd->dragging && (e->buttons() & Qt::LeftButton)) {
        QPoint g = e->globalPosition().toPoint();
        // Screen coordinates are used because this widget moves along with the dialog, which would
        // shift local ones. If dragX is 100 and the pointer is now at 110, the dialog moves 10 to
        // the right; dragX then becomes 110, so the next event adds only its own step.
        wd->dialog->move(wd->dialog->pos() + QPoint(g.x() - wd->dragX, g.y() - wd->dragY));
        wd->dragX = g.x();
        wd->dragY = g.y();
    }
    mouse(e, WM_MOUSEMOVE);
}

// The left press is remembered here and the click is sent at the release. Labels that don't
// notify, and other buttons, keep QLabel's own handling.
void NotifyLabel::mousePressEvent(QMouseEvent* e) {
    if (notify_ && e->button() == Qt::LeftButton)
        pressed_ = true;
    else
        QLabel::mousePressEvent(e);
}

void NotifyLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (notify_ && pressed_ && e->button() == Qt::LeftButton) {
        // Cleared before the dispatch, since the handler may run for long or end the window;
        // nothing of the label is touched after that call.
        pressed_ = false;
        dispatch(handle_, command(id_, STN_CLICKED));
    } else {
        QLabel::mouseReleaseEvent(e);
    }
}

void EtchedLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The shape decides the direction, and a square counts as horizontal. The dark line comes
    // first with the light one beside it; at a thickness of one pixel only the dark one is drawn.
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

void GroupFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(font());
    // The frame's top edge runs through the middle of the title: with a font 16 high it lies at y
    // 8.
    const int top = fm.height() / 2;
    const int w = width(), h = height();
    QColor shadow(0xA0, 0xA0, 0xA0), light(0xFF, 0xFF, 0xFF);
    p.setPen(light);
    // A one-pixel pen makes drawRect cover one pixel more than the given size, so w - 2 starting
    // at x 1 ends on the last column. The light frame goes first, so the dark one, shifted up and
    // left by a pixel, wins where they cross.
    p.drawRect(1, top + 1, w - 2, h - top - 2);
    p.setPen(shadow);
    p.drawRect(0, top, w - 2, h - top - 2);
    if (title().isEmpty()) return;
    const int textX = 8;
    const int textW = fm.horizontalAdvance(title());
    // Opens a gap in the frame for the title. Three rows cover both the dark line at top and the
    // light one at top + 1; a title 50 wide clears x 6 to 59, two pixels to spare on each side.
    p.fillRect(textX - 2, top - 1, textW + 4, 3, palette().color(backgroundRole()));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(QRect(textX, 0, std::max(0, w - textX - 2), fm.height()), Qt::AlignLeft | Qt::AlignTop, title());
}

int CompactStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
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

int CompactStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void CompactStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if ((element == CE_RadioButtonLabel || element == CE_CheckBoxLabel) && widget) {
        if (auto* b = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton wide = *b;
            // The label may use the room up to the widget's right edge, even where the rectangle
            // handed in ends earlier. The option is const, so a copy is changed.
            wide.rect.setRight(widget->rect().right());
            QProxyStyle::drawControl(element, &wide, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
    // The focused button is marked clearly, not only by a tint of its border.
    if (element == CE_PushButton && (option->state & State_HasFocus)) {
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Active, QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // A pen two wide is centred on its line, so insetting by one pixel keeps the whole frame
        // inside the button. It is drawn after the base style, which would otherwise paint over
        // it.
        painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

// Joins the parts that hold more than blanks: "Ready", "  " and " 3 files" give "Ready 3 files".
QString StatusBarWidget::shownText() const {
    QStringList texts;
    for (const StatusPart& part : control_->parts)
        if (const std::string_view t = trimBlanksView(part.text); !t.empty()) texts << toQt(t);
    return texts.join(' ');
}

void StatusBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    int left = 0;
    auto& parts = control_->parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A negative right edge stretches the part to the end of the bar; other edges are cut at
        // its width. In a bar 300 wide, edges 100 and -1 give boxes from 0 and from 100, 98 and
        // 198 wide, leaving a gap of two pixels after each.
        int right = parts[i].rightEdge < 0 ? width() : std::min(parts[i].rightEdge, width());
        if (i + 1 == parts.size() && parts[i].rightEdge < 0) right = width();
        QRect r(left, 2, std::max(0, right - left - 2), height() - 3);
        // Dark lines at the top and left with light ones at the bottom and right make the part
        // look sunken.
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, toQt(parts[i].text));
        left = right;
    }
}

// The answer is Invalid or Acceptable, without an intermediate state, so a line edit refuses the
// whole change as soon as one character fails. Surrogates are refused because each is only half a
// character.
QValidator::State AnsiValidator::validate(QString& input, int&) const {
    for (QChar c : input)
        if (!isAnsiRepresentable(c.unicode()) || c.isSurrogate()) return Invalid;
    return Acceptable;
}

void PlainText::keyPressEvent(QKeyEvent* e) {
    // Only printable characters are tested. Enter, Backspace and the like carry control characters
    // or no text, and must reach the editor.
    for (QChar c : e->text())
        if (c.isPrint() && !isAnsiRepresentable(c.unicode())) return;
    QPlainTextEdit::keyPressEvent(e);
}

void PlainText::insertFromMimeData(const QMimeData* source) {
    // A pasted text that the code page cannot hold is refused whole, as a typed character would be.
    if (source && source->hasText())
        for (QChar c : source->text())
            if (c.isSurrogate() || !isAnsiRepresentable(c.unicode())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

// Works out what painting would show: it builds the same kind of option, lets initStyleOption shed
// surplus blanks, and then elides at the right if the text is still wider than textRoom.
QString CellDelegate::shownText(QTableView* view, const QModelIndex& index) const {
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

int CellDelegate::textRoom(const QStyleOptionViewItem& option) {
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    // With a style margin of 2 this gives 3 a side, so a cell 100 wide leaves 100 - 6 - 1 = 93 for
    // text. A very narrow column can give a negative room, which callers must accept.
    int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    // The whole cell (the lists show no check boxes or icons); one pixel spare, as the style lays the
    // text out with fractional advances.
    return option.rect.width() - 2 * margin - 1;
}

// Text padded with blanks would be elided for its padding even when its words fit. This cuts the
// padding down to what the cell holds, and serves both painting and shownText.
void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    QString& t = option->text;
    if (t.isEmpty() || (t.front() != ' ' && t.back() != ' ')) return;
    int room = textRoom(*option);
    const QFontMetrics& fm = option->fontMetrics;
    if (fm.horizontalAdvance(t) <= room) return;
    qsizetype first = 0, last = t.size();
    while (first < last && t[first] == ' ') ++first;
    while (last > first && t[last - 1] == ' ') --last;
    // At least 1, as it is the divisor below.
    int blank = std::max(fm.horizontalAdvance(' '), 1);
    int textW = fm.horizontalAdvance(t.mid(first, last - first));
    // With room 93, words 60 wide and blanks 4 wide, (93 - 60) / 4 keeps 8 blanks. Words wider
    // than the room keep none and are left to be elided.
    qsizetype keep = std::max<qsizetype>(0, (room - textW) / blank);
    // Text with blanks on both sides loses them all. Text of nothing but blanks counts as leading
    // ones, because the first scan runs to the end and leaves none for the second.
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
        if (t.back() == ' ')
            t.chop(1);
        else
            t.remove(0, 1);
    }
}

ListTable::ListTable(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new ListHeader(Qt::Horizontal, this));
    // A minimum of 1 lets the row height follow the font, even where the header's usual minimum is
    // larger. Fixed mode keeps rows from being resized by dragging.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight(font()));
}

// The constructor and changeEvent both take the row height from here, so rows stay right after a
// font change. A font 15 high gives rows of 16 and, through headerHeight, a header of 19.
int ListTable::rowHeight(const QFont& font) {
    return QFontMetrics(font).height() + 1;
}

int ListTable::headerHeight(const QFont& font) {
    return QFontMetrics(font).height() + 4;
}

void ListTable::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) verticalHeader()->setDefaultSectionSize(rowHeight(font()));
    QTableView::changeEvent(e);
}

QSize ListHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (orientation() == Qt::Horizontal) s.setHeight(ListTable::headerHeight(font()));
    return s;
}

void ListTable::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    bool selectedGoes = false;
    // Must be read before the base class runs, which may move the current row, and the selection
    // with it, to a neighbour of the removed rows. Clearing afterwards then leaves nothing
    // selected instead of a row the user did not choose.
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (i.row() >= start && i.row() <= end) selectedGoes = true;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
    if (selectedGoes) selectionModel()->clearSelection();
}

// Home and End go to the first and last row and stay in the current column, where QTableView would
// move along the row. In a list of 1000 rows End goes to index 999; an empty list is left to the
// base class.
QModelIndex ListTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if ((action == MoveEnd || action == MoveHome) && model() && model()->rowCount() > 0) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        return model()->index(action == MoveEnd ? model()->rowCount() - 1 : 0, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

namespace {
// Runs f with the updates the list and its viewport ask for dropped: Qt repaints every visible cell when
// the keyboard comes or goes, though the cells draw no focus (a big list takes milliseconds to repaint).
template <class F>
void droppingUpdates(QAbstractScrollArea* list, F f) {
    QWidget* parts[] = {list, list->viewport()};
    bool wasDisabled[2];
    for (int i = 0; i < 2; ++i) {
        // The attribute is set directly because setUpdatesEnabled(true) would itself ask for a
        // full repaint. The old values are put back, so a list whose updates were already off
        // stays that way. Updates dropped meanwhile are lost, and the caller has to ask for those
        // it needs.
        wasDisabled[i] = parts[i]->testAttribute(Qt::WA_UpdatesDisabled);
        parts[i]->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    f();
    for (int i = 0; i < 2; ++i) parts[i]->setAttribute(Qt::WA_UpdatesDisabled, wasDisabled[i]);
}
}  // namespace

void ListTable::focusInEvent(QFocusEvent* e) {
    droppingUpdates(this, [&] { QTableView::focusInEvent(e); });
    // Tab makes the first row current without selecting it, and the first Down would then go to
    // row 2; with nothing selected nothing is current, so that Down selects row 1.
    if (selectionModel() && !selectionModel()->hasSelection() && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    updateFocusLook();
}

void ListTable::focusOutEvent(QFocusEvent* e) {
    droppingUpdates(this, [&] { QTableView::focusOutEvent(e); });
    updateFocusLook();
}

bool ListTable::viewportEvent(QEvent* e) {
    if (e->type() != QEvent::WindowActivate && e->type() != QEvent::WindowDeactivate)
        return QTableView::viewportEvent(e);
    // Another window taking the keyboard changes the cells only where the palette says so.
    bool handled = false;
    droppingUpdates(this, [&] { handled = QTableView::viewportEvent(e); });
    if (!palette().isEqual(QPalette::Active, QPalette::Inactive)) viewport()->update();
    return handled;
}

// Asks for the repaint that a focus change really needs. It has to run after droppingUpdates has
// returned, or its own requests would be dropped too.
void ListTable::updateFocusLook() {
    if (!updatesEnabled()) return;
    // A palette whose selection looks otherwise without the focus repaints the rows as well.
    if (!palette().isEqual(QPalette::Active, QPalette::Inactive)) {
        update();
        viewport()->update();
        return;
    }
    // The frame is drawn two pixels wide inside the viewport's edge; the border, header and scroll bars
    // outside the viewport go with it.
    const QRect inside = viewport()->rect();
    // Only a ring four pixels wide is redrawn: in a viewport of 200 by 100 the inner 192 by 92
    // stay as they are. The ring must remain wider than the frame that paintEvent draws.
    viewport()->update(QRegion(inside) - QRegion(inside.adjusted(4, 4, -4, -4)));
    update(QRegion(rect()) - QRegion(viewport()->geometry()));
}

void ListTable::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (hasFocus()) {
        // The list with the keyboard says so: a frame in the selection colour inside its border.
        QPainter p(viewport());
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
    if (paintedWithRows && model() && model()->rowCount() > 0 && !paintedRows_) {
        // Reported once the painted picture has gone out to the screen.
        paintedRows_ = true;
        // The flag set above keeps further paints from starting a second timer. Tying the timer to
        // the list cancels it if the list goes first.
        QTimer::singleShot(0, this, [this] { reportIfPainted(); });
    }
}

void ListTable::reportIfPainted() {
    if (!paintedRows_ || !paintedWithRows) return;
    paintedRows_ = false;
    // Taken out and cleared before the call, so it reports once, and the callback may set a new
    // one without having it wiped afterwards.
    auto report = std::move(paintedWithRows);
    paintedWithRows = nullptr;
    report();
}

// Works in one of two ways. With takeover_ set, presses go to the window first, which may keep
// them from the control; otherwise the control gets every event and the window is only notified.
bool ControlFilter::eventFilter(QObject* watched, QEvent* e) {
    auto t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    ControlData* c = findControl(handle_, id_);
    if (!c || !c->widget) return false;
    QPoint pos = me->position().toPoint();
    // Positions in the viewport start below the header, but messages count from the client area: y
    // 5 under a header 20 high is sent as 25.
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
        // A nonzero answer from the window swallows the event; zero lets the control handle it as
        // usual.
        return dispatch(handle_, mouseMessage(msg, id_, pos.x(), pos.y())) != 0;
    }
    // Notifications of lists and trees, sent only for clicks the control itself saw.
    if (t == QEvent::MouseButtonPress) {
        // Remembered so that a release counts as a click only after a press seen here. In a double
        // click the second press arrives as its own event type and leaves this unset, so the
        // window gets NM_CLICK and NM_DBLCLK, not a second NM_CLICK.
        pressed_ = me->button();
        if (me->button() == Qt::RightButton) {
            if (c->tree) {
                QTreeWidgetItem* item = c->tree->itemAt(me->position().toPoint());
                // The item under the pointer becomes current before the notification, so a handler
                // that asks for the current item gets the one clicked.
                if (item) c->tree->setCurrentItem(item);
            }
            // NM_RCLICK carries screen coordinates, unlike the click and double-click messages,
            // which use the control's own.
            QPoint g = me->globalPosition().toPoint();
            dispatch(handle_, notifyAt(id_, NM_RCLICK, g.x(), g.y()));
        }
    } else if (t == QEvent::MouseButtonRelease) {
        if (pressed_ == Qt::LeftButton && me->button() == Qt::LeftButton) {
            Message m = notifyAt(id_, NM_CLICK, pos.x(), pos.y());
            // A filter runs before the control sees the event. Waiting for the event loop lets the
            // control finish with the release first; the handle and message are copied, so the
            // filter need not outlive the wait.
            QTimer::singleShot(0, qApp, [h = handle_, m] { dispatch(h, m); });
        }
        pressed_ = Qt::NoButton;
    } else if (t == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
        Message m = notifyAt(id_, NM_DBLCLK, pos.x(), pos.y());
        QTimer::singleShot(0, qApp, [h = handle_, m] { dispatch(h, m); });
    }
    return false;
}

std::string drawnCellText(ControlData* c, int row, int column) {
    if (!c || !c->table || !c->model) return {};
    auto* d = dynamic_cast<CellDelegate*>(c->table->itemDelegate());
    // Callers count rows and columns from 1 and the model from 0, so cell (1, 1) is index (0, 0).
    // An invalid index, or a table with another kind of delegate, gives an empty string.
    QModelIndex index = c->model->index(row - 1, column - 1);
    if (!d || !index.isValid()) return {};
    return fromQt(d->shownText(c->table, index));
}

}  // namespace tk::detail
