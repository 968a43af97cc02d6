// Window geometry shared with the controls: dialog units and following a resize.
#pragma once

#include "ui/toolkit/toolkit.h"

namespace tk::detail {

struct WindowData;

// The rounding of MulDiv, for dialog units.
int mulDiv(int value, int numerator, int denominator);
void handleResize(Window window);
// Places a window made at the default position in the middle of the work area, its whole outer size
// (menu bar included) counted.
void centreInWorkArea(WindowData& window);

}  // namespace tk::detail
