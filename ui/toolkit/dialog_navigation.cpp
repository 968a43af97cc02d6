// Dialog navigation. Tab walks the controls in the order they were added; a group of option buttons is
// one stop, entered at its checked option; the arrow keys move within the group and check as they go.
#include "ui/toolkit/dialog_navigation.h"

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>

#include "ui/toolkit/messages.h"

namespace tk::detail {

namespace {

// Moves the focus of a dialog by key. navigateDialog finds which control of this window owns the
// focused widget and passes the key to tab or arrow. tab walks wd.order as a ring and lets
// groupEntry choose where an option group is entered; arrow stays among the reachable options of
// one group and also sends the click command. A true result means the key is used up.
bool takesFocus(Control kind) {
    switch (kind) {
    case Control::PushButton:
    case Control::ImageButton:
    case Control::CheckBox:
    case Control::OptionButton:
    case Control::TextBox:
    case Control::ListView:
    case Control::TreeView:
    case Control::ComboBox: return true;
    default: return false;
    }
}

// isVisibleTo asks whether the control would show if its window did, so controls of a window not
// yet shown still count.
bool reachable(const ControlData* c) {
    return c && c->widget && c->widget->isEnabled() && c->widget->isVisibleTo(c->widget->window());
}

// Push-like options are left out, so Tab treats each as a stop of its own and the arrow keys pass
// them by. Null is accepted and gives false.
bool isOption(const ControlData* c) {
    return c && c->kind == Control::OptionButton && !(c->style & BS_PUSHLIKE);
}

ControlData* control(WindowData& wd, int id) {
    auto it = wd.controls.find(id);
    return it == wd.controls.end() ? nullptr : it->second.get();
}

// The option of a group that Tab lands on: the checked one, else the group's own tab stop.
ControlData* groupEntry(WindowData& wd, int group) {
    ControlData* stop = nullptr;
    bool groupIsStop = false;
    for (int id : wd.order) {
        ControlData* c = control(wd, id);
        if (!isOption(c) || c->group != group || !reachable(c)) continue;
        groupIsStop = groupIsStop || isTabStop(*c);
        // A checked option wins at once, even without the tab-stop style; an unchecked one needs
        // that style.
        if (auto* b = qobject_cast<QAbstractButton*>(c->widget.data()); b && b->isChecked()) return c;
        if (!stop && isTabStop(*c)) stop = c;
    }
    return groupIsStop ? stop : nullptr;
}

void focus(ControlData* c, Qt::FocusReason reason) {
    if (c->widget->window()->isVisible()) c->widget->window()->activateWindow();
    c->widget->setFocus(reason);
}

bool tab(WindowData& wd, ControlData* current, bool backwards) {
    const int n = static_cast<int>(wd.order.size());
    if (n == 0) return true;
    int at = -1;
    if (current) {
        auto it = std::find(wd.order.begin(), wd.order.end(), current->id);
        if (it != wd.order.end()) at = static_cast<int>(it - wd.order.begin());
    }
    // With no starting control, begin one step outside the ring: for n = 5, forward starts at 4
    // and first tries 0, backwards starts at 0 and first tries 4.
    if (at < 0) at = backwards ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, hence the second one: at 0 going
        // back with n = 5, -1 becomes 4.
        const int i = ((at + (backwards ? -step : step)) % n + n) % n;
        ControlData* c = control(wd, wd.order[static_cast<std::size_t>(i)]);
        if (!c || !reachable(c) || !takesFocus(c->kind)) continue;
        if (isOption(c)) {
            if (isOption(current) && c->group == current->group) continue;  // still inside the group
            // Whichever member the walk meets first, the focus goes to the group's entry; a group
            // without one is passed over.
            if (ControlData* entry = groupEntry(wd, c->group)) {
                focus(entry, backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return true;
            }
            continue;
        }
        if (!isTabStop(*c)) continue;
        focus(c, backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
    return true;
}

bool arrow(const std::shared_ptr<WindowData>& wd, ControlData* current, bool forward) {
    std::vector<ControlData*> options;
    for (int id : wd->order)
        if (ControlData* c = control(*wd, id); isOption(c) && c->group == current->group && reachable(c))
            options.push_back(c);
    auto it = std::find(options.begin(), options.end(), current);
    if (it == options.end()) return false;
    const int n = static_cast<int>(options.size());
    const int at = static_cast<int>(it - options.begin());
    ControlData* next = options[static_cast<std::size_t>(((at + (forward ? 1 : -1)) % n + n) % n)];
    // After the focus change only these copies are used, so nothing here relies on next outliving
    // what that change sets off.
    const int id = next->id;
    const Window h = wd->handle;
    focus(next, Qt::OtherFocusReason);
    // As a click does: checked, the others of the group cleared, and the command sent.
    setChecked(h, id, true);
    dispatch(h, command(id, BN_CLICKED));
    return true;
}

}  // namespace

bool isTabStop(const ControlData& c) {
    if (!takesFocus(c.kind)) return false;
    return c.style == 0 || (c.style & WS_TABSTOP);
}

void applyTabStopPolicy(ControlData& c) {
    if (!c.widget || !takesFocus(c.kind)) return;
    c.widget->setFocusPolicy(isTabStop(c) ? Qt::StrongFocus : Qt::ClickFocus);
}

bool navigateDialog(const std::shared_ptr<WindowData>& wd, QWidget* focusWidget, int vk, Qt::KeyboardModifiers mods) {
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
    WindowData* owner = nullptr;
    ControlData* current = focusWidget ? controlOfWidget(focusWidget, &owner) : nullptr;
    // A focused control of another window counts as none: Tab then starts from the end of the ring
    // and the arrow keys are not used.
    if (owner != wd.get()) current = nullptr;
    if (vk == VK_TAB) return tab(*wd, current, mods & Qt::ShiftModifier);
    if (!isOption(current) || (mods & Qt::ShiftModifier)) return false;
    if (vk == VK_DOWN || vk == VK_RIGHT) return arrow(wd, current, true);
    if (vk == VK_UP || vk == VK_LEFT) return arrow(wd, current, false);
    return false;
}

}  // namespace tk::detail
