// How long controls and modeless windows live: destroying one control, waiting until a window is gone.
#include <QEventLoop>
#include <QWidget>

#include <algorithm>

#include "ui/toolkit/registry.h"

namespace tk {

using namespace detail;

void destroyControl(Window window, int id) {
    auto wd = findData(window);
    if (!wd) return;
    auto it = wd->controls.find(id);
    if (it == wd->controls.end()) return;
    if (QWidget* w = it->second->widget) {
        // Later: the control may be the button whose click is being handled.
        w->hide();
        w->deleteLater();
    }
    wd->controls.erase(it);
    wd->order.erase(std::remove(wd->order.begin(), wd->order.end(), id), wd->order.end());
    forgetCachedControl();
}

void waitUntilDestroyed(Window window) {
    auto wd = findData(window);
    if (!wd || wd->ended || wd->loop) return;
    // endDialog quits the window's loop; a real loop sleeps until the next event comes.
    QEventLoop loop;
    wd->loop = &loop;
    loop.exec();
    if (wd->loop == &loop) wd->loop = nullptr;
}

}  // namespace tk
