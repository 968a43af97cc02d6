// The window registry: windows by handle and by their Qt dialog, control lookup, and dispatch.
#include "ui/toolkit/registry.h"

#include <QDialog>

namespace tk::detail {

namespace {

std::map<Window, std::shared_ptr<WindowData>>& registry() {
    static std::map<Window, std::shared_ptr<WindowData>> windows;
    return windows;
}
std::unordered_map<const QWidget*, Window>& byDialog() {
    static std::unordered_map<const QWidget*, Window> map;
    return map;
}
Window nextWindow = 1;

// The last control looked up: lists are addressed a million times in a row by the same window and id.
Window cachedWindow = 0;
int cachedId = 0;
ControlData* cachedControl = nullptr;

}  // namespace

Window newWindowHandle() {
    return nextWindow++;
}

void registerWindow(const std::shared_ptr<WindowData>& window) {
    registry()[window->handle] = window;
    byDialog()[window->dialog] = window->handle;
}

void unregisterWindow(const WindowData& window) {
    registry().erase(window.handle);
    byDialog().erase(window.dialog);
}

std::shared_ptr<WindowData> findData(Window window) {
    auto& reg = registry();
    auto it = reg.find(window);
    return it == reg.end() ? nullptr : it->second;
}

void forgetCachedControl() {
    cachedWindow = 0;
    cachedControl = nullptr;
}

ControlData* findControl(Window window, int id) {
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

std::vector<std::shared_ptr<WindowData>> allWindows() {
    std::vector<std::shared_ptr<WindowData>> out;
    for (auto& [h, wd] : registry()) out.push_back(wd);
    return out;
}

std::shared_ptr<WindowData> dataOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    const QWidget* top = widget->window();
    auto it = byDialog().find(top);
    if (it == byDialog().end()) return nullptr;
    return findData(it->second);
}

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

namespace {
std::function<void()> g_finishFirst;
}

void finishPendingWork() {
    if (!g_finishFirst) return;
    auto finish = std::move(g_finishFirst);
    g_finishFirst = nullptr;
    finish();
}

int dispatch(const std::shared_ptr<WindowData>& wd, const Message& message) {
    // A paint only draws; the main window paints while work still runs beside it.
    if (message.message != WM_PAINT) finishPendingWork();
    if (!wd || !wd->callback) return 0;
    std::shared_ptr<WindowData> keep = wd;  // survives an endDialog inside the callback
    Callback cb = keep->callback;
    return cb(keep->handle, message);
}

int dispatch(Window window, const Message& message) {
    return dispatch(findData(window), message);
}

}  // namespace tk::detail

namespace tk {

void finishBeforeNextMessage(std::function<void()> finish) {
    detail::finishPendingWork();
    detail::g_finishFirst = std::move(finish);
}

}  // namespace tk
