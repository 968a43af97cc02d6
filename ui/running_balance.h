// Inside ui/: the running balance kept in step with the main list, and what it reads of a row.
#pragma once

#include <string_view>

#include "ledger/state.h"
#include "ledger/running_balance.h"
#include "ui/main_list.h"

// The main window's own changes of its list, told right after each: the balance then recomputes only the
// rows whose balance they change (any other change of the list since makes it recompute them all).
void balanceRowRemoved(int row);
void balanceRowInserted(int row, bool anchorNamed);
// Brings the Balance column up to date after the changes told.
void updateRunningBalance();
