/*
 * Builds the smallest useful ledger in memory and holds the text it is saved as, so tests start
 * from known figures.
 */
#pragma once

#include <string>

#include "ledger/ledger.h"

// A one-lunch ledger: Food (id 1, goal 300, essential), one lunch of 12.5 paid in cash.
inline LedgerState lunchLedger() {
    LedgerState st;
    st.expenseCategories.recreate(1);
    CategoryRecord& food = st.expenseCategories(1);
    food.name.set("Food");
    food.id = 1;
    food.goal = 300;
    food.essential = 1;
    st.expenseCount = 1;
    st.incomeCount = 0;
    TransactionRecord t;
    t.date = 20240315;
    t.name.set("Lunch");
    t.amount = 12.5f;
    t.payment = Cash;
    t.kind = Expense;
    t.splitCount = 1;
    t.splitCat(1) = 1;
    t.splitAmt(1) = 12.5f;
    st.transactions.recreate(1);
    st.transactions(1) = t;
    st.transactionCount = 1;
    rebuildIndexMaps(st);
    return st;
}

// The save tests expect exactly these bytes when lunchLedger() is written, so a change to either
// one must be made in both.
inline const char* kLunchFile =
    "\"1.11\"\r\n"
    "1,0\r\n"
    "\"Food\",1,300,1,0,0\r\n"
    "1\r\n"
    "20240315,\"Lunch\",12.5,1,1,1\r\n"
    "1,12.5\r\n";
