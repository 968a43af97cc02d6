// Private: combo boxes with an edit field (CBS_DROPDOWN).
#pragma once

class QComboBox;

namespace tk::detail {

// Gives a new combo box its edit field; the selection follows what the user types.
void makeComboEditable(QComboBox* combo);

}  // namespace tk::detail
