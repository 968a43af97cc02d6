#include "ledger/ledger.h"

LedgerState ledger;

void fillPaymentNames(LedgerState& state) {
    state.paymentNames.recreate(6);
    for (int i = 1; i <= 6; ++i) state.paymentNames(i) = kPaymentNames[i - 1];
}

void rebuildIndexMaps(LedgerState& state) {
    auto rebuild = [](Array1<std::int32_t>& map, const Array1<CategoryRecord>& cats, int count) {
        if (count < 0) count = 0;
        if (count > cats.size()) count = cats.size();
        map.recreate(count);
        for (int p = 1; p <= count; ++p) {
            const int id = cats(p).id;
            // An id outside 1..count has no map entry; nothing may index the map out of range.
            if (id >= 1 && id <= count) map(id) = p;
        }
    };
    rebuild(state.expenseIndexById, state.expenseCategories, state.expenseCount);
    rebuild(state.incomeIndexById, state.incomeCategories, state.incomeCount);
}

int appendTransaction(LedgerState& state, const TransactionRecord& record) {
    const int pos = state.transactionCount + 1;
    // The array may be physically longer than the count (after New); what lies past the count is stale.
    state.transactions.resize(pos);
    state.transactions(pos) = record;
    state.transactionCount = pos;
    if (state.rowToRecord.size() < pos) state.rowToRecord.resize(pos);
    state.rowToRecord(pos) = pos;
    return pos;
}

float applyFundTransfer(LedgerState& state, int kind, float amount, bool& emptied) {
    emptied = false;
    if (kind == ToFund) {
        state.fundBalance += amount;
    } else if (kind == FromFund) {
        if (state.fundBalance > amount) {
            state.fundBalance -= amount;
        } else {
            emptied = true;
            // An overdrawn fund has nothing to give; a negative amount would turn the transfer around.
            amount = state.fundBalance > 0 ? state.fundBalance : 0.0f;
            state.fundBalance = 0;
        }
    }
    return amount;
}

namespace {

// What removing a transfer gives back: the opposite of what it moved.
void reverseFundTransfer(LedgerState& state, const TransactionRecord& t) {
    if (t.kind == ToFund) state.fundBalance = state.fundBalance - t.amount;
    if (t.kind == FromFund) state.fundBalance = state.fundBalance + t.amount;
}

}  // namespace

void removeTransactionAtRow(LedgerState& state, int row) {
    if (row < 1 || row > state.rowToRecord.size()) return;
    const int rec = state.rowToRecord(row);
    if (rec < 1 || rec > state.transactionCount || rec > state.transactions.size()) return;
    reverseFundTransfer(state, state.transactions(rec));
    for (int r = 1; r <= state.rowToRecord.size(); ++r)
        if (state.rowToRecord(r) > rec) state.rowToRecord(r) -= 1;
    state.rowToRecord.removeAt(row);
    if (state.transactions.size() > state.transactionCount) state.transactions.resize(state.transactionCount);
    state.transactions.removeAt(rec);
    state.transactionCount -= 1;
}
