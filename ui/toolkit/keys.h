// Virtual keys and Qt keys, and where a key press goes: close, accelerators, dialog keys, a taken-over control.
#pragma once

#include <Qt>

class QKeyEvent;
class QWidget;

namespace tk::detail {

int virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
int qtKeyOf(int virtualKey);
// True when the key was used up before the widget saw it.
bool routeKey(QWidget* receiver, QKeyEvent* event);
// Letting go of Alt with no key pressed since it went down opens the menu bar; a click in between cancels.
bool routeKeyRelease(QWidget* receiver, QKeyEvent* event);
void cancelAltAlone();

}  // namespace tk::detail
