/*
 * Edits the expense and income catalogs held in a LedgerState. Two selectors turn a catalog number
 * into references to its array and its count, so the lookup and the insertion share one path and
 * change the state itself.
 */
#include "ledger/catalog.h"

Array1<CategoryRecord>& catalogOf(LedgerState& state, int catalog) {
    return catalog == 2 ? state.incomeCategories : state.expenseCategories;
}

std::int32_t& catalogCount(LedgerState& state, int catalog) {
    return catalog == 2 ? state.incomeCount : state.expenseCount;
}

std::string categoryKey(std::string_view name) {
    return lowerAnsi(trimBlanks(name));
}

// The key must already have gone through categoryKey, as only the stored names are normalised
// here. Of duplicates, the lowest position wins.
int findCategoryByKey(LedgerState& state, int catalog, std::string_view key) {
    Array1<CategoryRecord>& cats = catalogOf(state, catalog);
    const int count = catalogCount(state, catalog);
    for (int i = 1; i <= count && i <= cats.size(); ++i)
        if (categoryKey(cats(i).name.raw()) == key) return i;
    return 0;
}

void insertCategory(LedgerState& state, int catalog, int position, std::string_view name) {
    Array1<CategoryRecord>& cats = catalogOf(state, catalog);
    std::int32_t& count = catalogCount(state, catalog);
    // Brings the array to exactly the counted entries, so that position count + 1 is its end.
    cats.resize(count);
    CategoryRecord record;
    record.name.set(name);
    record.id = count + 1;
    if (position < 1 || position > count + 1) position = count + 1;
    cats.insertAt(position, record);
    ++count;
}

void dropSplitsBeyondCatalogs(LedgerState& state) {
    for (int t = 1; t <= state.transactionCount && t <= state.transactions.size(); ++t) {
        TransactionRecord& tx = state.transactions(t);
        const bool income = tx.kind == Income;
        int limit = income ? 7 : 21;
        // A split beyond the new catalog would name no category, and the next load would book it to
        // the first one.
        const int count = income ? state.incomeCount : state.expenseCount;
        if (count < limit) limit = count;
        int kept = 0;
        const int n = tx.splitCount < 4 ? tx.splitCount : 4;
        for (int j = 1; j <= n; ++j) {
            if (tx.splitCat(j) > limit) continue;
            // kept never passes j, so the splits close up in place: ids 3, 25, 8 under a limit of
            // 21 become 3, 8, 0, 0 with a count of 2.
            ++kept;
            tx.splitCat(kept) = tx.splitCat(j);
            tx.splitAmt(kept) = tx.splitAmt(j);
        }
        for (int j = kept + 1; j <= 4; ++j) {
            tx.splitCat(j) = 0;
            tx.splitAmt(j) = 0;
        }
        tx.splitCount = static_cast<std::uint8_t>(kept);
    }
}
