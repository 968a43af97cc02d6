// What assistive technology hears: a text box, combo box or list is named by the label before it, option
// buttons are radio buttons, a status bar says what it shows, list cells give their text unpadded.
#include <QAccessible>
#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QRadioButton>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/toolkit/accessibility.h"
#include "ui/toolkit/qt_text.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/widgets.h"

namespace tk {

namespace detail {

namespace {

constexpr const char* kMadeAs = "purselyMadeAs";  // a label's place in the order controls were made

bool namedByLabel(Control kind) {
    return kind == Control::TextBox || kind == Control::ComboBox || kind == Control::ListView ||
           kind == Control::TreeView;
}

// The label a sighted user reads as the control's name: on the same line just left of it, or right above it.
bool labels(const QRect& label, const QRect& control) {
    const bool sameLine = label.top() < control.bottom() && control.top() < label.bottom();
    if (sameLine) return label.right() <= control.left() + 2 && control.left() - label.right() <= 40;
    const bool above = label.bottom() <= control.top() + 2 && control.top() - label.bottom() <= 10;
    return above && label.left() < control.right() && control.left() < label.right();
}

// Option buttons: toggled by the toolkit's own group rule, which leaves Qt's auto-exclusion off; Qt then
// reports them as check boxes. Assistive technology is told what they are.
class OptionButtonAccessible : public QAccessibleWidget {
  public:
    explicit OptionButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::RadioButton) {}
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QString s = widget()->accessibleName();
            return s.isEmpty() ? QString(button()->text()).remove('&').trimmed() : s;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && widget()->isEnabled()) button()->click();
    }
};

class StatusBarAccessible : public QAccessibleWidget {
  public:
    explicit StatusBarAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StatusBar) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        QString s = widget()->accessibleName();
        return s.isEmpty() ? static_cast<StatusBarWidget*>(widget())->shownText() : s;
    }
};

}  // namespace

QString accessibleLabelText(const QString& caption) {
    QString s = caption;
    s.remove('&');
    s = s.trimmed();
    if (s.endsWith(':')) s.chop(1);
    return s.trimmed();
}

void buttonCaptionChanged(ControlData& c) {
    auto* b = qobject_cast<QAbstractButton*>(c.widget.data());
    if (!b || c.kind == Control::ImageButton) return;
    // A caption padded to a field's width (a category name) is heard without its blanks.
    const QString caption = b->text();
    b->setAccessibleName(caption.trimmed() == caption ? QString() : QString(caption).remove('&').trimmed());
}

void describeForAssistiveTechnology(ControlData& c) {
    buttonCaptionChanged(c);
    // Registered ahead, so that Qt's own interface for the class is never made for these widgets.
    if (auto* b = qobject_cast<QRadioButton*>(c.widget.data()); b && c.kind == Control::OptionButton)
        QAccessible::registerAccessibleInterface(new OptionButtonAccessible(b));
    else if (auto* s = dynamic_cast<StatusBarWidget*>(c.widget.data()))
        QAccessible::registerAccessibleInterface(new StatusBarAccessible(s));
}

void nameByLabelBefore(WindowData& wd, ControlData& c) {
    describeForAssistiveTechnology(c);
    if (!c.widget) return;
    const int made = static_cast<int>(wd.order.size());
    if (c.kind == Control::Label) c.widget->setProperty(kMadeAs, made);
    if (!namedByLabel(c.kind)) return;
    // Labels are looked up among the window's widgets: several may share the id -1.
    std::vector<std::pair<int, QLabel*>> before;
    for (QLabel* l : wd.client->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (QVariant at = l->property(kMadeAs); at.isValid()) before.emplace_back(at.toInt(), l);
    std::sort(before.begin(), before.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const QRect at = c.widget->geometry();
    for (const auto& [order, label] : before) {
        if (label->buddy() || label->text().trimmed().isEmpty()) continue;
        if (!labels(label->geometry(), at)) continue;
        label->setBuddy(c.widget);
        c.widget->setAccessibleName(accessibleLabelText(label->text()));
        return;
    }
}

void labelTextChanged(QWidget* label) {
    if (auto* l = qobject_cast<QLabel*>(label); l && l->buddy())
        l->buddy()->setAccessibleName(accessibleLabelText(l->text()));
}

}  // namespace detail

void setAccessibleName(Window window, int id, std::string_view name) {
    detail::ControlData* c = detail::findControl(window, id);
    if (c && c->widget) c->widget->setAccessibleName(detail::toQt(name));
}

}  // namespace tk
