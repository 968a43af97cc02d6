// Names and roles for assistive technology (inside the toolkit).
#pragma once

#include <QString>

#include "ui/toolkit/registry.h"

namespace tk::detail {

// A new control: option buttons and status bars report their roles; a text box, combo box or list takes
// its name from the label that stands before it.
void nameByLabelBefore(WindowData& wd, ControlData& c);
// A button's new caption: heard without padding blanks.
void buttonCaptionChanged(ControlData& c);
// A label's new text renames the control it names.
void labelTextChanged(QWidget* label);
// "Date: " is heard as "Date".
QString accessibleLabelText(const QString& caption);

}  // namespace tk::detail
