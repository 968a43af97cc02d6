// Ledgers built in tests: a transaction in one line, and category catalogs from names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger.h"

// Turns short literal rows into ledger data for tests. ledgerOf sets up payment names and both
// catalogs, rebuilds the index maps, then passes each Tx through record into the 1-based
// transaction array. A split names its category by id, and setCatalog numbers ids by position from
// 1, so the order of the names decides which category a split means.
struct Tx {
    int date;
    std::string name;
    float amount;
    int kind;
    int payment = 1;
    std::vector<std::pair<int, float>> splits = {};  // category id, amount
};

// Kind, payment, split count and split category ids are each narrowed to one byte, so they must
// lie within 0 to 255.
inline TransactionRecord record(const Tx& t) {
    TransactionRecord r;
    r.date = t.date;
    r.name.set(t.name);
    r.amount = t.amount;
    r.kind = static_cast<std::uint8_t>(t.kind);
    r.payment = static_cast<std::uint8_t>(t.payment);
    r.splitCount = static_cast<std::uint8_t>(t.splits.size());
    // Record splits count from 1 and the vector from 0: j = 1 reads splits[0].
    for (int j = 1; j <= r.splitCount; ++j) {
        r.splitCat(j) = static_cast<std::uint8_t>(t.splits[static_cast<std::size_t>(j - 1)].first);
        r.splitAmt(j) = t.splits[static_cast<std::size_t>(j - 1)].second;
    }
    return r;
}

// Categories with ids 1, 2, ... in the order given.
inline void setCatalog(Array1<CategoryRecord>& catalog, std::int32_t& count, const std::vector<std::string>& names) {
    count = static_cast<int>(names.size());
    catalog.recreate(count);
    for (int i = 1; i <= count; ++i) {
        catalog(i).name.set(names[static_cast<std::size_t>(i - 1)]);
        catalog(i).id = i;
    }
}

// The given catalogs and transactions (array order), payment names, index maps.
inline LedgerState ledgerOf(const std::vector<std::string>& expenses, const std::vector<std::string>& incomes,
                            const std::vector<Tx>& txs) {
    LedgerState s;
    fillPaymentNames(s);
    setCatalog(s.expenseCategories, s.expenseCount, expenses);
    setCatalog(s.incomeCategories, s.incomeCount, incomes);
    rebuildIndexMaps(s);
    s.transactions.recreate(static_cast<int>(txs.size()));
    s.transactionCount = static_cast<int>(txs.size());
    for (int i = 1; i <= s.transactionCount; ++i) s.transactions(i) = record(txs[static_cast<std::size_t>(i - 1)]);
    return s;
}
