// Inside ui/: the running balance kept in step with the main list, and what it reads of a row.
#pragma once

#include <string_view>
#include <vector>

#include "ledger/state.h"
#include "ledger/running_balance.h"
#include "ui/main_list.h"

// The main window's own changes of its list, told right after each: the balance then recomputes only the
// rows whose balance they change (any other change of the list since makes it recompute them all).
void balanceRowRemoved(int row);
void balanceRowInserted(int row, bool anchorNamed);
// Brings the Balance column up to date after the changes told.
void updateRunningBalance();
// A fill of the main list: the balance of each row of the ledger.rowToRecord it is about to show (none
// below the anchor), read from the records, as the cents shown; newFillShown once the list shows them.
tk::RowNumbers balancesOfNewFill();
void newFillShown();
// True when the Balance column and what the balance keeps beside the list describe the list as it is.
bool runningBalanceUpToDate();
// What the balance keeps beside the list, put aside while a results view shows, and taken back with the
// full list's rows (the list as it was put aside); dropped when the full list is made anew.
void putRunningBalanceAside();
void takeRunningBalanceBack();
void dropRunningBalanceAside();
