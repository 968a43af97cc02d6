// Controls by window and id: texts, visibility, focus, colours, place, text selection, images and
// pointers, check boxes and option buttons, status bars.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ui/toolkit/accessibility.h"
#include "ui/toolkit/messages.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/widgets.h"

namespace tk {

using namespace detail;

// Reads and changes controls that already exist, finding each by window and id and choosing what
// to do by its widget's Qt class. A missing control is ignored or reads as empty, zero or false,
// though id 0 can stand for the window itself. ControlData holds what the widget cannot give back,
// such as the caption as it was set, the option group and the status bar texts. Setting the text
// of a text box holds back the widget's own change signal and then sends EN_CHANGE from here.
void setText(Window window, int id, std::string_view text) {
    ControlData* c = findControl(window, id);
    if (!c) {
        if (id == 0) setTitle(window, text);
        return;
    }
    // Stored with its line breaks as given. A multi-line box forgets whether a break was CR LF or
    // a lone character, and breakWidths reads that from this copy.
    c->caption = std::string(text);
    QString t = toQt(text);
    QWidget* w = c->widget;
    if (!w) return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        {
            // Quiet for the Qt call alone. Qt signals nothing when the text is unchanged, so the
            // message is sent by hand after the block: the window hears of each call once, and
            // changes its handler makes are reported as usual.
            QuietChange quiet(c);
            e->setText(t);
        }
        dispatch(window, command(id, EN_CHANGE));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        {
            QuietChange quiet(c);
            p->setPlainText(t);
        }
        dispatch(window, command(id, EN_CHANGE));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // A button that shows its picture gets no text beside it; only the stored caption changes.
        if (c->kind != Control::ImageButton || b->icon().isNull()) b->setText(t);
        buttonCaptionChanged(*c);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
        labelTextChanged(l);
    } else if (c->kind == Control::StatusBar) {
        statusSetText(window, id, 1, text);
    }
}

std::string text(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return id == 0 ? title(window) : std::string();
    QWidget* w = c->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return fromQt(e->text());
    // Lines come back joined with CR LF, as they were set.
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return fromQt(p->toPlainText().replace('\n', "\r\n"));
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->currentIndex() < 0 ? std::string() : fromQt(cb->currentText());
    if (c->kind == Control::StatusBar) return statusText(window, id, 1);
    // Buttons, labels and frames answer from the record, so an image button without visible text
    // still returns its caption.
    return c->caption;
}

void showControl(Window window, int id, bool visible) {
    ControlData* c = findControl(window, id);
    if (c && c->widget) c->widget->setVisible(visible);
}

bool isControlVisible(Window window, int id) {
    ControlData* c = findControl(window, id);
    // Asks whether the control itself was hidden. isVisible would also be false for a shown
    // control whose window is not on screen yet.
    return c && c->widget && !c->widget->isHidden();
}

void enableControl(Window window, int id, bool enabled) {
    ControlData* c = findControl(window, id);
    if (c && c->widget) c->widget->setEnabled(enabled);
}

void setFocus(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    QWidget* w = c->widget;
    // Read before the focus moves, because a control that already had it must not report it again.
    const bool had = w->hasFocus();
    w->setFocus(Qt::OtherFocusReason);
    // A window that is not active yet gets its focus later from the window system. A control that
    // reports its focus is told now, as the caller expects before it goes on, and not again then.
    if (!had && !w->hasFocus() && w->property(kReportsFocus).toBool()) {
        w->setProperty(kFocusToldEarly, true);
        dispatch(window, command(id, EN_SETFOCUS));
    }
}

int focusedControl(Window window) {
    auto wd = findData(window);
    if (!wd) return 0;
    // For an inactive window this is the child that will get the focus once the window is active,
    // so the answer does not depend on activation.
    QWidget* f = wd->dialog->focusWidget();
    if (!f) return 0;
    WindowData* owner = nullptr;
    ControlData* c = controlOfWidget(f, &owner);
    return c && owner == wd.get() ? c->id : 0;
}

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor& c) {
    // Undoes the sRGB curve, so that the weights apply to linear light. The sum runs from 0 for
    // black to 1 for white.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the two colours does not matter. Equal colours give 1, and black on white gives
// 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The guidelines' minimum for text of normal size.
constexpr double kReadable = 4.5;

// A fixed text colour on a fixed background that reads too faintly is moved toward black or white, keeping
// its hue, just far enough to be read.
QColor readableOn(const QColor& text, const QColor& background) {
    if (contrast(text, background) >= kReadable) return text;
    // At a luminance of 0.18 black reaches 0.23 / 0.05 = 4.6 and white 1.05 / 0.23 = 4.57. Black
    // only gains above that and white below it, so the chosen end meets kReadable on every
    // background.
    const QColor end = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 100; ++step) {
        // Each step goes one hundredth of the way, and the first readable colour wins. Toward
        // black, step 25 takes a channel of 200 to 150.
        const double t = step / 100.0;
        const QColor c = QColor::fromRgbF(text.redF() + (end.redF() - text.redF()) * t,
                                          text.greenF() + (end.greenF() - text.greenF()) * t,
                                          text.blueF() + (end.blueF() - text.blueF()) * t);
        if (contrast(c, background) >= kReadable) return c;
    }
    return end;
}

}  // namespace

// A null background means that only a text colour was given. With a background, the text colour
// gives way if the pair is hard to read; without one, the text colour stays and a background is
// supplied if needed. That test reads the widget's own palette, so a background from an earlier
// call counts.
static void setControlColors(Window window, int id, std::uint32_t textRgb, const std::uint32_t* backgroundRgb) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    QWidget* w = c->widget;
    QColor fg = QColor::fromRgb(textRgb & 0xFFFFFF);
    std::optional<QColor> ownBackground;
    if (backgroundRgb) {
        ownBackground = QColor::fromRgb(*backgroundRgb & 0xFFFFFF);
        fg = readableOn(fg, *ownBackground);
    } else if (const QColor behind = w->palette().color(QPalette::Window); contrast(fg, behind) < kReadable) {
        // A fixed colour over the palette's background (a dark one, say) gets a background of its own
        // rather than being changed: white or black, whichever it reads better on.
        ownBackground = contrast(fg, Qt::white) >= contrast(fg, Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
    }
    QPalette pal = w->palette();
    // Set for all three groups, so the colours stay the same when the window loses activation or
    // the control is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, fg);
        pal.setColor(group, QPalette::Text, fg);
        pal.setColor(group, QPalette::ButtonText, fg);
        if (ownBackground) {
            // Labels take their background from Window and text boxes from Base; setting both
            // spares a test of the kind.
            pal.setColor(group, QPalette::Window, *ownBackground);
            pal.setColor(group, QPalette::Base, *ownBackground);
        }
    }
    w->setPalette(pal);
    // A label does not fill its background by itself, so the new Window colour would not show
    // without this.
    if (ownBackground) w->setAutoFillBackground(true);
    w->update();
}

void setColors(Window window, int id, std::uint32_t textRgb, std::uint32_t backgroundRgb) {
    setControlColors(window, id, textRgb, &backgroundRgb);
}

void setColors(Window window, int id, std::uint32_t textRgb) {
    setControlColors(window, id, textRgb, nullptr);
}

void moveControl(Window window, int id, int x, int y, int width, int height) {
    ControlData* c = findControl(window, id);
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

void setTextLimit(Window window, int id, int maxChars) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    // Zero or less restores 32767, QLineEdit's own default. Multi-line boxes take no limit.
    if (auto* e = qobject_cast<QLineEdit*>(c->widget.data())) e->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

void selectAllText(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget.data()))
        e->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(c->widget.data()))
        p->selectAll();
}

namespace {

// A multi-line box holds its lines as blocks, a break counting one position; the program counts each
// break as the bytes it set: CR LF two, a lone CR or LF one. breaks[k] is the width of the break after
// block k.
std::vector<int> breakWidths(const ControlData& c, const QTextDocument* doc) {
    std::vector<int> widths;
    const std::string& t = c.caption;
    // CR LF is taken as one break by skipping its LF: "a\r\nb\nc" gives the widths 2 and 1.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            widths.push_back(2);
            ++i;
        } else if (t[i] == '\r' || t[i] == '\n') {
            widths.push_back(1);
        }
    }
    // Text typed since it was set: its breaks are CR LF, as the box reports them.
    if (static_cast<int>(widths.size()) != doc->blockCount() - 1)
        widths.assign(static_cast<std::size_t>(std::max(doc->blockCount() - 1, 0)), 2);
    return widths;
}

// Adds what each earlier break counts beyond the single position it has in the document. In
// "ab\r\ncd" the "c" is at position 3 in block 1; the break before it is 2 wide, so its offset is
// 4.
int offsetOfPosition(const QTextDocument* doc, const std::vector<int>& breaks, int position) {
    const int block = doc->findBlock(position).blockNumber();
    int offset = position;
    for (int k = 0; k < block && k < static_cast<int>(breaks.size()); ++k)
        offset += breaks[static_cast<std::size_t>(k)] - 1;
    return offset;
}

// An offset inside a CR LF lands before the break; offsets past the end land at the end.
int positionOfOffset(const QTextDocument* doc, const std::vector<int>& breaks, int offset) {
    if (offset <= 0) return 0;
    int extra = 0;  // what the breaks before this block count beyond one position each
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // The offset at which this block's text starts. In "ab\r\ncd" the second block has
        // position 3 and extra 1, so it starts at 4, and offset 5 gives position 3 + (5 - 4) = 4.
        const int first = b.position() + extra;
        const int length = b.length() - 1;  // without its break
        const auto k = static_cast<std::size_t>(b.blockNumber());
        const int width = k < breaks.size() ? breaks[k] : 2;
        if (offset <= first + length) return b.position() + (offset - first);
        // Offset 3 in that text falls between CR and LF: it is past the first block's 2 characters
        // but below 0 + 2 + 2, so the result is position 2, the end of "ab".
        if (offset < first + length + width || !b.next().isValid()) return b.position() + length;
        extra += width - 1;
    }
    return 0;
}

}  // namespace

void setTextSelection(Window window, int id, int start, int end) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget.data())) {
        int n = static_cast<int>(e->text().size());
        start = std::clamp(start, 0, n);
        end = std::clamp(end, 0, n);
        // An end before the start gives a negative length, which Qt accepts: it selects backwards
        // and leaves the caret at the smaller offset.
        e->setSelection(start, end - start);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(c->widget.data())) {
        QTextCursor cur = p->textCursor();
        const std::vector<int> breaks = breakWidths(*c, p->document());
        // The first call places the anchor and the second moves only the caret, so the caret ends
        // at the end offset.
        cur.setPosition(positionOfOffset(p->document(), breaks, start));
        cur.setPosition(positionOfOffset(p->document(), breaks, end), QTextCursor::KeepAnchor);
        // textCursor returned a copy, so the box shows nothing of the selection until it is handed
        // back.
        p->setTextCursor(cur);
        p->ensureCursorVisible();
    }
}

void textSelection(Window window, int id, int& start, int& end) {
    start = end = 0;
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget.data())) {
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = e->selectionEnd();
        } else {
            // Without a selection selectionStart is -1, so the caret stands for both ends of an
            // empty range. A QTextCursor already answers that way, so the multi-line case needs no
            // such branch.
            start = end = e->cursorPosition();
        }
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(c->widget.data())) {
        QTextCursor cur = p->textCursor();
        const std::vector<int> breaks = breakWidths(*c, p->document());
        start = offsetOfPosition(p->document(), breaks, cur.selectionStart());
        end = offsetOfPosition(p->document(), breaks, cur.selectionEnd());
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

bool setControlImage(Window window, int id, std::string_view resourceName) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return false;
    const QPixmap pm = resourcePixmap(resourceName);
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget.data())) {
        b->setText(QString());
        b->setIcon(sharpIcon(pm));
        b->setIconSize(pm.size());
        return !pm.isNull();
    }
    auto* label = qobject_cast<QLabel*>(c->widget.data());
    if (!label || pm.isNull()) return false;
    // Pictures are only made smaller, in proportion: one of 200 by 100 in a box of 100 by 100
    // becomes 100 by 50. The label must have its final size by now, as a later move does not scale
    // again.
    const QSize box = label->size();
    const QPixmap fitted = pm.width() <= box.width() && pm.height() <= box.height()
                               ? pm
                               : pm.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    label->setPixmap(fitted);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return true;
}

static QCursor cursorFor(std::string_view name) {
    if (name == "ARROW" || name.empty()) return QCursor(Qt::ArrowCursor);
    if (name == "WAIT") return QCursor(Qt::WaitCursor);
    if (name == "IBEAM") return QCursor(Qt::IBeamCursor);
    if (name == "SIZEWE") return QCursor(Qt::SizeHorCursor);
    // Other names are looked up as images, and so is HAND, which falls back to Qt's own hand; a
    // name without an image gives the arrow.
    QPixmap pm = resourcePixmap(name);
    // The hand's hot spot is 8 pixels in on its top edge; -1 lets Qt use the middle of the
    // picture.
    if (!pm.isNull()) return QCursor(pm, name == "HAND" ? 8 : -1, name == "HAND" ? 0 : -1);
    if (name == "HAND") return QCursor(Qt::PointingHandCursor);
    return QCursor(Qt::ArrowCursor);
}

void setControlPointer(Window window, int id, std::string_view resourceName) {
    if (id == 0) {
        auto wd = findData(window);
        // Controls without a pointer of their own inherit the one of the client area.
        if (wd) wd->client->setCursor(cursorFor(resourceName));
        return;
    }
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) return;
    c->cursorResource = std::string(resourceName);
    c->widget->setCursor(cursorFor(resourceName));
}

void takeOverControl(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget || c->takenOver) return;
    // Remembered so that a repeated call does not add a second filter and handle the same event
    // twice.
    c->takenOver = true;
    // Lists and trees get their mouse events at the viewport, so the filter belongs there; other
    // controls take it directly.
    QWidget* target = c->table ? c->table->viewport() : c->tree ? c->tree->viewport() : c->widget.data();
    // Installed last, so it sees the mouse before the control's notifications do.
    target->installEventFilter(new ControlFilter(c->widget, window, id, true));
}

// Check boxes and option buttons.

void setChecked(Window window, int id, bool checked) {
    auto wd = findData(window);
    ControlData* c = findControl(window, id);
    if (!wd || !c || !c->widget) return;
    auto* b = qobject_cast<QAbstractButton*>(c->widget.data());
    if (!b) return;
    // Does not emit clicked, so no BN_CLICKED reaches the window when the program sets the state.
    b->setChecked(checked);
    if (checked && c->kind == Control::OptionButton) {
        for (auto& [oid, other] : wd->controls) {
            // Other kinds in the same group keep their state. This runs only when a button is
            // checked, so unchecking the chosen one leaves its group with none.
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

// Status bars.

void statusSetParts(Window window, int id, const std::vector<int>& rightEdges) {
    ControlData* c = findControl(window, id);
    if (!c || c->kind != Control::StatusBar) return;
    std::vector<StatusPart> parts;
    for (std::size_t i = 0; i < rightEdges.size(); ++i) {
        StatusPart p;
        p.rightEdge = rightEdges[i];
        // Texts carry over by position: going from two parts to three keeps both and leaves the
        // third empty, while going down to one drops the second.
        if (i < c->parts.size()) p.text = c->parts[i].text;
        parts.push_back(p);
    }
    // An empty list still leaves one part, so that part 1 can be written and read.
    if (parts.empty()) parts.push_back(StatusPart{});
    c->parts = std::move(parts);
    if (c->widget) c->widget->update();
}

void statusSetText(Window window, int id, int part, std::string_view text) {
    ControlData* c = findControl(window, id);
    // Parts count from 1, and a text for a part that does not exist is dropped, so statusSetParts
    // has to come before the texts of further parts.
    if (!c || c->kind != Control::StatusBar || part < 1 || part > static_cast<int>(c->parts.size())) return;
    c->parts[part - 1].text = std::string(text);
    if (c->widget) c->widget->update();
}

std::string statusText(Window window, int id, int part) {
    ControlData* c = findControl(window, id);
    if (!c || c->kind != Control::StatusBar || part < 1 || part > static_cast<int>(c->parts.size())) return {};
    return c->parts[part - 1].text;
}

std::vector<int> statusParts(Window window, int id) {
    std::vector<int> edges;
    ControlData* c = findControl(window, id);
    if (!c || c->kind != Control::StatusBar) return edges;
    // The edges come back in the order statusSetParts takes them, so a layout can be read and set
    // again.
    for (const StatusPart& p : c->parts) edges.push_back(p.rightEdge);
    return edges;
}

}  // namespace tk
