// The dialog's default command: what Enter gives when the focus is on no push button.
#include <QPushButton>

#include "ui/toolkit/registry.h"

namespace tk {

using namespace detail;

void setDefaultButton(Window window, int id) {
    auto wd = findData(window);
    if (!wd) return;
    wd->defaultCommand = id > 0 ? id : IDOK;
    // The button that Enter now presses wears the default frame; the others lose it.
    for (auto& [cid, c] : wd->controls) {
        if (c->kind != Control::PushButton) continue;
        if (auto* b = qobject_cast<QPushButton*>(c->widget.data())) b->setDefault(cid == wd->defaultCommand);
    }
}

int defaultButton(Window window) {
    auto wd = findData(window);
    return wd ? wd->defaultCommand : 0;
}

}  // namespace tk
