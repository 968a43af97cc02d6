// The budget reader on any bytes: it must end, not crash, keep the ledger's invariants, and what the
// writer makes of its result must read back to the same bytes. The name list is checked against the
// literal insertion loop on small ledgers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ledger/ledger.h"

namespace {

// Says which rule broke before stopping, so a crash file explains itself.
#define check(ok)                                                                       \
    do {                                                                                \
        if (!(ok)) {                                                                    \
            std::fprintf(stderr, "fuzz_budget: broken: %s (line %d)\n", #ok, __LINE__); \
            std::abort();                                                               \
        }                                                                               \
    } while (0)

void checkInvariants(const LedgerState& st) {
    check(st.expenseCount >= 0 && st.expenseCount == st.expenseCategories.size());
    check(st.incomeCount >= 0 && st.incomeCount == st.incomeCategories.size());
    check(st.expenseIndexById.size() == st.expenseCount && st.incomeIndexById.size() == st.incomeCount);
    for (int k = 1; k <= st.expenseIndexById.size(); ++k)
        check(st.expenseIndexById(k) >= 0 && st.expenseIndexById(k) <= st.expenseCount);
    check(st.transactionCount >= 0 && st.transactionCount <= st.transactions.size());
    for (int i = 1; i <= st.transactionCount; ++i) {
        const TransactionRecord& t = st.transactions(i);
        check(t.splitCount <= 4);
        for (int j = 1; j <= t.splitCount; ++j) {
            const int limit = t.kind == Income ? st.incomeCount : st.expenseCount;
            check(t.splitCat(j) <= (limit < 1 ? 1 : limit));
            splitCategoryRecord(st, t, j);
        }
        dateText(t.date);
        moneyText(t.amount);
    }
}

std::vector<std::string> literalNames(const LedgerState& from) {
    LedgerState st;
    st.transactionNames.recreate(1);
    st.transactionNames(1) = from.transactions(1).name.trimmed();
    st.transactionNameCount = 1;
    for (int i = 2; i <= from.transactionCount; ++i) {
        const std::string key = from.transactions(i).name.trimmed();
        const int r = findTransactionName(st, key);
        if (r < 0) insertTransactionName(st, -r, key);
    }
    std::vector<std::string> out;
    for (int i = 1; i <= st.transactionNameCount; ++i) out.push_back(st.transactionNames(i));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LedgerState st;
    readBudgetBuffer(st, std::string_view(reinterpret_cast<const char*>(data), size));
    checkInvariants(st);

    // Seven digits do not carry every single; after one more round the bytes must be fixed.
    LedgerState second, third;
    readBudgetBuffer(second, budgetFileBytes(st));
    checkInvariants(second);
    const std::string bytes = budgetFileBytes(second);
    readBudgetBuffer(third, bytes);
    check(budgetFileBytes(third) == bytes);

    deriveNamesAndFund(st);
    check(st.transactionNameCount == st.transactionNames.size());
    if (st.transactionCount > 0 && st.transactionCount <= 300) {
        std::vector<std::string> got;
        for (int i = 1; i <= st.transactionNameCount; ++i) got.push_back(st.transactionNames(i));
        check(got == literalNames(st));
    }
    return 0;
}
