// Running modal loops and the windows they keep from taking input.
#pragma once

#include <QEvent>

#include "ui/toolkit/toolkit.h"

namespace tk::detail {

void enterModal(Window window);
void leaveModal(Window window);  // a window whose loop ended or which was ended
Window innermostModal();         // 0 when no loop of ours runs
// The innermost running loop of the window's family (the windows under one top owner), else the innermost
// of all; 0 when no loop runs. A window without owner running its own loop (the help window) is a family
// of its own, so its keys and the others' do not mix.
Window innermostModalFor(Window window);
bool inputBlocked(Window window);
bool isInputEvent(QEvent::Type type);

}  // namespace tk::detail
