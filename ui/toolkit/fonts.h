// Fonts of windows and controls from the program's font descriptions.
#pragma once

#include <QFont>

#include "ui/toolkit/toolkit.h"

namespace tk::detail {

QFont makeFont(const FontSpec& spec);
QFont defaultDialogFont();
int pointsToPixels(int points);
// Metric-compatible faces for the names the windows ask for.
void installFaceSubstitutions();
// The dialog manager's base units of a font (dialog_units.cpp).
void baseUnitsOf(const QFont& font, int& baseX, int& baseY);

}  // namespace tk::detail
