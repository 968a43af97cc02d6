// The ledgers the benchmarks of windows measure, and the main window they run under.
#pragma once

#include "ledger/state.h"
#include "ui/toolkit/toolkit.h"

namespace benchsupport {

// The generator's household mix of `count` transactions; made once per count and kept.
const LedgerState& householdLedger(int count);
// Every tenth of `count` transactions moves money into or out of the fund, the others are expenses over
// five categories, dated over 25 years; made once per count and kept.
const LedgerState& fundEveryTenthLedger(int count);

struct Making {
    // As the window has it after a read: names and fund derived, the main list filled.
    bool listed = true;
    // Room for rows added later, as the reader leaves it.
    bool roomForNewRows = false;
};
// The program's ledger set to `made`, with its payment names.
void makeLedger(const LedgerState& made, const Making& making = {});

// The main window built and shown modeless with the given callback (none by default), the owner of the
// other windows as in the program.
void showMainWindow(tk::Callback callback = [](tk::Window, const tk::Message&) { return 0; });

}  // namespace benchsupport
