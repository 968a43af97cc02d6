// Dialog navigation: which controls Tab stops at, and option buttons moving as one group.
#pragma once

#include <QKeyEvent>

#include "ui/toolkit/registry.h"

namespace tk::detail {

// A control Tab stops at: the tab-stop style, or no style at all for a kind that takes the focus.
bool isTabStop(const ControlData& control);
// Qt's focus policy to match: tab stops take Tab and clicks, other focusable controls clicks only.
void applyTabStopPolicy(ControlData& control);
// Tab, Shift+Tab and the arrow keys in an option group; true when the key was used.
bool navigateDialog(const std::shared_ptr<WindowData>& window, QWidget* focus, int virtualKey,
                    Qt::KeyboardModifiers modifiers);

}  // namespace tk::detail
