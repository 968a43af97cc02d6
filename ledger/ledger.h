// The ledger core: records, the whole ledger state, the shared conversions, the budget file,
// the category template, the name list and the fund. No Qt and no window code in here.
// Include the header of the part you use; this one gathers them all.
#pragma once

#include "ledger/budget_file.h"
#include "ledger/conversions.h"
#include "ledger/names.h"
#include "ledger/state.h"
#include "ledger/template_file.h"
#include "ledger/testing.h"
