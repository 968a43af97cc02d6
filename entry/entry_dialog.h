// The transaction entry dialog (add and edit) and the calendar date picker.
#pragma once

#include <string>

#include "ui/toolkit/toolkit.h"

// Row 0 adds a new transaction; a main-list row edits the transaction shown there.
void openTransactionDialog(int row);
// Opens the calendar over the owner; the picked date as MM-DD-YYYY, or "" when cancelled.
std::string pickDate(tk::Window owner);
