// Input blocking: the windows whose modal loops run, and the owners they keep from taking input.
#include "ui/toolkit/input_blocking.h"

#include <algorithm>
#include <vector>

#include "ui/toolkit/registry.h"

namespace tk::detail {

namespace {

std::vector<Window> modalStack;  // windows whose loops run, innermost last

// A modal loop disables its owner only; the owner's other windows stay usable. The owner's input is
// refused rather than its widgets disabled: nothing turns grey behind a dialog, and re-enabling a window with a big
// list would repaint and re-lay it out for nothing.
void refreshEnabled() {
    std::vector<Window> disabled;
    for (Window w : modalStack)
        if (auto wd = findData(w)) disabled.push_back(wd->owner);
    for (auto& wd : allWindows())
        wd->inputBlocked = std::find(disabled.begin(), disabled.end(), wd->handle) != disabled.end();
}

}  // namespace

void enterModal(Window window) {
    modalStack.push_back(window);
    refreshEnabled();
}

void leaveModal(Window window) {
    auto it = std::find(modalStack.begin(), modalStack.end(), window);
    if (it != modalStack.end()) modalStack.erase(it);
    refreshEnabled();
}

Window innermostModal() {
    return modalStack.empty() ? 0 : modalStack.back();
}

namespace {
Window familyOf(Window window) {
    auto w = findData(window);
    for (int depth = 0; w && w->owner && depth < 32; ++depth) {
        auto owner = findData(w->owner);
        if (!owner) break;
        w = owner;
    }
    return w ? w->handle : 0;
}
}  // namespace

Window innermostModalFor(Window window) {
    const Window family = familyOf(window);
    for (auto it = modalStack.rbegin(); it != modalStack.rend(); ++it)
        if (familyOf(*it) == family) return *it;
    return innermostModal();
}

bool inputBlocked(Window window) {
    auto wd = findData(window);
    return wd && wd->inputBlocked;
}

bool isInputEvent(QEvent::Type t) {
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
