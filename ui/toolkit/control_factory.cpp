// The control factory: one maker per kind of control, and adding the control to its window.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

#include "ui/toolkit/accessibility.h"
#include "ui/toolkit/dialog_navigation.h"
#include "ui/toolkit/edit_combo.h"
#include "ui/toolkit/list_model.h"
#include "ui/toolkit/messages.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/widgets.h"
#include "ui/toolkit/windows.h"

namespace tk {

using namespace detail;

// Builds the Qt widget for a control given by kind, style flags and rectangle, and enters it in
// its window. addControl scales the rectangle, fills a ControlData record and lets ControlMaker
// pick the maker by kind. The makers connect Qt signals to messages that are dispatched to the
// window under the control's id. Placing, showing and naming the widget follow in addControl, and
// the record joins the window's table last.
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

// Both kinds of text box report a change as EN_CHANGE, provided notifies allows it at that moment.
// The handlers capture the window and id, not the record, so the record is looked up when they
// run.
static void wireText(Window h, int id, QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(e, &QLineEdit::textChanged, e, [h, id] {
            if (notifies(h, id)) dispatch(h, command(id, EN_CHANGE));
        });
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QObject::connect(p, &QPlainTextEdit::textChanged, p, [h, id] {
            if (notifies(h, id)) dispatch(h, command(id, EN_CHANGE));
        });
    }
}

// Makes the widget of one kind of control. A maker may move the control: a status bar sits along the
// bottom, a closed combo box is one line tall.
struct ControlMaker {
    Window h;
    int id;
    Control kind;
    unsigned style, exStyle;
    std::string_view caption;
    QString text;
    QWidget* parent;
    WindowData* wd;
    // Owned by addControl's unique_ptr. Moving that pointer into the window's table does not move
    // the record, so the address handed to a maker's widget stays the same.
    ControlData* c;
    // These refer to addControl's own parameters: a value changed by a maker is the one
    // setGeometry receives afterwards.
    int &x, &y, &width, &height;

    QWidget* widget() {
        switch (kind) {
        case Control::PushButton:
        case Control::ImageButton: return pushButton();
        case Control::CheckBox:
        case Control::OptionButton: return checkable();
        case Control::GroupFrame: return groupFrame();
        case Control::Label: return label();
        case Control::EtchedLine: return etchedLine();
        case Control::StaticImage: return staticImage();
        case Control::TextBox: return textBox();
        case Control::ListView: return listView();
        case Control::TreeView: return treeView();
        case Control::StatusBar: return statusBar();
        case Control::ComboBox: return comboBox();
        }
        return nullptr;
    }

    QWidget* pushButton() {
        auto* b = new QPushButton(text, parent);
        // Qt makes push buttons in a dialog auto-default, which lets Enter press one of them; both
        // flags are cleared to turn that off.
        b->setAutoDefault(false);
        b->setDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [h = h, id = id] { dispatch(h, command(id, BN_CLICKED)); });
        if (kind == Control::ImageButton && !caption.empty()) {
            QPixmap pm = resourcePixmap(caption);
            // Without a picture the caption stays on the button as text, and setText goes on
            // updating it, since it tests for a missing icon.
            if (!pm.isNull()) {
                b->setText(QString());
                b->setIcon(sharpIcon(pm));
                b->setIconSize(pm.size());
            }
        }
        return b;
    }

    QWidget* checkable() {
        QAbstractButton* b;
        // A push-like check box or option button is a checkable QPushButton, so the widget's class
        // does not tell the kind; ControlData::kind does.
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
        // Qt would make all radio buttons under one parent exclude each other, but here a window
        // can hold several groups. setChecked applies the exclusion by group instead.
        b->setAutoExclusive(false);
        bool option = kind == Control::OptionButton;
        QObject::connect(b, &QAbstractButton::clicked, b, [h = h, id = id, option] {
            // With auto-exclusion off, a click on an option button that is already on switches it
            // off. Checking it again restores it, and clears the rest of its group, before the
            // window hears of the click.
            if (option) setChecked(h, id, true);
            dispatch(h, command(id, BN_CLICKED));
        });
        return b;
    }

    QWidget* groupFrame() {
        auto* g = new GroupFrame(text, parent);
        // The controls inside the frame are its siblings, not its children, so the frame must let
        // the mouse through to whatever lies under it.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return g;
    }

    QWidget* label() {
        auto* l = new NotifyLabel(parent, h, id, style & SS_NOTIFY);
        l->setText(text);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(labelAlign(style));
        // Wrapped only when the label is tall enough for a second line; a text a little too wide for
        // one line is better cut at the end than broken into a line nobody sees.
        l->setWordWrap(height >= 2 * QFontMetrics(wd->font).height());
        if (exStyle & WS_EX_CLIENTEDGE) l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        return l;
    }

    QWidget* etchedLine() { return new EtchedLine(parent); }

    QWidget* staticImage() {
        auto* l = new QLabel(parent);
        QPixmap pm = caption.empty() ? QPixmap() : resourcePixmap(caption);
        if (!pm.isNull()) l->setPixmap(pm);
        return l;
    }

    QWidget* textBox() {
        QWidget* w;
        if (style & ES_MULTILINE) {
            auto* p = new PlainText(parent);
            p->setPlainText(text);
            // Tab moves on to the next control instead of typing a tab character.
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
        wireText(h, id, w);
        return w;
    }

    QWidget* listView() {
        auto* t = new ListTable(parent);
        auto* model = new ListModel(t, t);
        t->setModel(model);
        t->setItemDelegate(new CellDelegate(t));
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
        // Connected after setModel, because that call gives the table a new selection model; a
        // connection made earlier would belong to the old one.
        QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, t, [h = h, id = id] {
            if (notifies(h, id)) dispatch(h, notify(id, LVN_ITEMCHANGED, listSelectedRow(h, id)));
        });
        // The message counts columns from 1, Qt from 0. Headers made unclickable by
        // LVS_NOSORTHEADER do not send it.
        QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t,
                         [h = h, id = id](int section) { dispatch(h, notify(id, LVN_COLUMNCLICK, section + 1)); });
        // A scroll area receives its mouse events at the viewport, so a filter on the table itself
        // would miss them.
        t->viewport()->installEventFilter(new ControlFilter(t, h, id, false));
        return t;
    }

    QWidget* treeView() {
        auto* t = new QTreeWidget(parent);
        t->setHeaderHidden(true);
        t->setColumnCount(1);
        // Items as wide as their text: a title wider than the tree scrolls into view instead of being cut.
        t->header()->setStretchLastSection(false);
        t->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        c->tree = t;
        QObject::connect(t, &QTreeWidget::currentItemChanged, t, [h = h, id = id] {
            if (notifies(h, id)) dispatch(h, notify(id, TVN_SELCHANGED, treeSelected(h, id)));
        });
        t->viewport()->installEventFilter(new ControlFilter(t, h, id, false));
        return t;
    }

    QWidget* statusBar() {
        auto* s = new StatusBarWidget(parent, c);
        // statusSetText refuses parts that do not exist, so the bar starts with one for setText to
        // write to.
        c->parts.push_back(StatusPart{});
        // The caller's rectangle is ignored. With a font 16 pixels high the bar is 22 high, and in
        // a client area of 300 it starts at 278.
        int hgt = std::max(QFontMetrics(wd->font).height() + 6, 20);
        x = 0;
        width = wd->clientWidth;
        height = hgt;
        y = wd->clientHeight - hgt;
        return s;
    }

    QWidget* comboBox() {
        auto* cb = new ComboBox(parent);
        cb->setEditable(false);
        // The two lowest bits are a number, not separate flags: CBS_DROPDOWNLIST is 3 and would
        // pass a simple bit test for CBS_DROPDOWN, which is 2.
        if ((style & 0x3u) == CBS_DROPDOWN) makeComboEditable(cb);
        // A list popup below the box, as tall as the height given, instead of one laid over it with
        // every item.
        cb->setStyleSheet("QComboBox { combobox-popup: 0; }");
        // activated is emitted for the user's choices only, so a comboSelect by the program sends
        // neither message.
        QObject::connect(cb, &QComboBox::activated, cb, [h = h, id = id, cb] {
            // Keys in the closed box only move the choice; Enter confirms it (see routeKey).
            if (!cb->moving()) dispatch(h, command(id, CBN_SELENDOK));
            dispatch(h, command(id, CBN_SELCHANGE));
        });
        int itemH = QFontMetrics(wd->font).height() + 2;
        int closedH = std::max(cb->sizeHint().height(), QFontMetrics(wd->font).height() + 8);
        // The height given covers the closed box and its open list. With 120 given, a closed box
        // of 24 and rows of 16, (120 - 24) / 16 shows 6 items. Too small a height still shows one.
        cb->setMaxVisibleItems(std::max(1, (height - closedH) / std::max(itemH, 1)));
        height = closedH;
        return cb;
    }
};

void addControl(Window dialog, Control kind, int id, std::string_view caption, int x, int y, int width, int height,
                unsigned style, unsigned exStyle) {
    auto wd = findData(dialog);
    if (!wd) return;
    if (wd->dialogUnits) {
        // Dialog units are quarters of baseX across and eighths of baseY down: with a base of 8 by
        // 16, a control of 50 by 14 units becomes 100 by 28 pixels.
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
    // A group carries the id of the control that started it, and later controls without the flag
    // join it. If 10 has WS_GROUP and 11 and 12 follow, all three get group 10, so the order of
    // the addControl calls matters.
    if (style & WS_GROUP) wd->lastGroupStart = id;
    c->group = wd->lastGroupStart;
    ControlMaker make{dialog,     id,       kind,    style, exStyle, caption, toQt(caption),
                      wd->client, wd.get(), c.get(), x,     y,       width,   height};
    QWidget* w = make.widget();
    if (!w) return;
    w->setFont(wd->font);
    w->setGeometry(x, y, width, height);
    // A frame made after the controls it surrounds would otherwise be painted over them.
    if (kind == Control::GroupFrame) w->lower();
    w->show();
    c->widget = w;
    applyTabStopPolicy(*c);
    // Needs the final geometry, since a label is matched by its position, and must run before the
    // id joins wd->order, whose size serves as the label's place in the order of making.
    nameByLabelBefore(*wd, *c);
    forgetCachedControl();
    // An id used again, such as -1 for several labels, replaces the earlier record, so only the
    // latest control can be found by that id.
    wd->controls[id] = std::move(c);
    wd->order.push_back(id);
}

}  // namespace tk
