#include <gtest/gtest.h>

#include "ledger/csv.h"
#include "ledger_fixtures.h"

namespace {

TEST(Csv, QuotingDatesKindsAndSplits) {
    LedgerState st = lunchLedger();
    fillPaymentNames(st);
    st.expenseCategories(1).name.set("Food, \"fresh\"");
    TransactionRecord t;
    t.date = 20240101;
    t.name.set("Caf\xE9 \x80 line\r\nbreak");
    t.amount = 3.5f;
    t.payment = 6;
    t.kind = FromFund;
    t.splitCount = 2;
    t.splitCat(1) = 1;
    t.splitAmt(1) = 3;
    t.splitCat(2) = 0;
    t.splitAmt(2) = 0.5f;
    appendTransaction(st, t);
    EXPECT_EQ(ledgerCsv(st),
              "Date,Name,Amount,Kind,Paid by,Category 1,Amount 1,Category 2,Amount 2,Category 3,Amount 3,Category 4,"
              "Amount 4\r\n"
              "2024-01-01,\"Caf\xC3\xA9 \xE2\x82\xAC line\r\nbreak\",3.50,From fund,None,\"Food, "
              "\"\"fresh\"\"\",3.00,,0.50,,,,\r\n"
              "2024-03-15,Lunch,12.50,Expense,Cash,\"Food, \"\"fresh\"\"\",12.50,,,,,,\r\n");
}

}  // namespace
