// Running modal loops and the windows they keep from taking input.
#pragma once

#include <QEvent>

#include "ui/toolkit/toolkit.h"

namespace tk::detail {

void enterModal(Window window);
void leaveModal(Window window);  // a window whose loop ended or which was ended
Window innermostModal();         // 0 when no loop of ours runs
bool inputBlocked(Window window);
bool isInputEvent(QEvent::Type type);

}  // namespace tk::detail
