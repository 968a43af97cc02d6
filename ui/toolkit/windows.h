// Window geometry shared with the controls: dialog units and following a resize.
#pragma once

#include "ui/toolkit/toolkit.h"

namespace tk::detail {

// The rounding of MulDiv, for dialog units.
int mulDiv(int value, int numerator, int denominator);
void handleResize(Window window);

}  // namespace tk::detail
