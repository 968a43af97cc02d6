// The template reader on any bytes: it must end, not crash, and give catalogs with ids 1..count.
#include <cstdint>
#include <cstdlib>

#include "ledger/ledger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LedgerState st;
    readCategoryTemplateBuffer(st, bytes);
    if (st.expenseCount < 0 || st.expenseCount != st.expenseCategories.size()) std::abort();
    if (st.incomeCount < 0 || st.incomeCount != st.incomeCategories.size()) std::abort();
    for (int i = 1; i <= st.expenseCount; ++i)
        if (st.expenseCategories(i).id != i || st.expenseIndexById(i) != i) std::abort();
    for (int i = 1; i <= st.incomeCount; ++i)
        if (st.incomeCategories(i).id != i || st.incomeIndexById(i) != i) std::abort();
    // The same bytes twice give the same catalogs.
    LedgerState again;
    readCategoryTemplateBuffer(again, bytes);
    if (budgetFileBytes(again) != budgetFileBytes(st)) std::abort();
    numberFromText(bytes.substr(0, 300));
    return 0;
}
