/*
 * Exports small ledgers through ledgerCsv and compares the text byte for byte, CRLF line ends
 * included. Each case starts from lunchLedger, fills in the payment names, changes what it tests
 * and exports again. The expected rows have room for four splits, so unused category and amount
 * fields still show up as bare commas.
 */
#include <gtest/gtest.h>

#include "ledger/csv.h"
#include "ledger_fixtures.h"

namespace {

TEST(Csv, QuotingDatesKindsAndSplits) {
    LedgerState st = lunchLedger();
    fillPaymentNames(st);
    st.expenseCategories(1).name.set("Food, \"fresh\"");
    TransactionRecord t;
    // Appended after the lunch of 20240315 but expected before it: the rows go out by date, not in
    // the order they were added.
    t.date = 20240101;
    // The bytes E9 and 80 come out as the UTF-8 for é and €, and the line break inside the name
    // forces quotes.
    t.name.set("Caf\xE9 \x80 line\r\nbreak");
    t.amount = 3.5f;
    t.payment = 6;
    t.kind = FromFund;
    t.splitCount = 2;
    t.splitCat(1) = 1;
    t.splitAmt(1) = 3;
    // Id 0 names no category, so its field stays empty while its 0.50 is still written.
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

// Every payment method by its name, "None" included (the list leaves it blank); no name past them.
TEST(Csv, PaymentNames) {
    const char* const names[] = {"", "Cash", "Check", "Credit card", "Debit card", "Govt assist", "None", ""};
    // 0 and 7 lie just outside the named range 1 to 6 and must give an empty field.
    for (int payment = 0; payment <= 7; ++payment) {
        LedgerState st = lunchLedger();
        fillPaymentNames(st);
        st.transactions(1).payment = static_cast<std::uint8_t>(payment);
        const std::string csv = ledgerCsv(st);
        const std::string row = csv.substr(csv.find("\r\n") + 2);
        EXPECT_EQ(row, "2024-03-15,Lunch,12.50,Expense," + std::string(names[payment]) + ",Food,12.50,,,,,,\r\n")
            << "payment " << payment;
    }
}

// A name or category a spreadsheet would run as a formula goes out behind an apostrophe; only the
// first character counts.
TEST(Csv, FormulaStartsGetAnApostrophe) {
    struct Case {
        const char* name;
        const char* field;
    };
    // The apostrophe goes in before the quoting, so =a,b ends up with it inside the quotes.
    const Case cases[] = {{"=HYPERLINK(1)", "'=HYPERLINK(1)"},
                          {"+1", "'+1"},
                          {"-2", "'-2"},
                          {"@SUM(A1)", "'@SUM(A1)"},
                          {"\tx", "'\tx"},
                          {"\rx", "\"'\rx\""},
                          {"a=b", "a=b"},
                          {"'quoted", "'quoted"},
                          {"=a,b", "\"'=a,b\""}};
    for (const Case& c : cases) {
        LedgerState st = lunchLedger();
        fillPaymentNames(st);
        st.transactions(1).name.set(c.name);
        st.expenseCategories(1).name.set(c.name);
        const std::string csv = ledgerCsv(st);
        const std::string row = csv.substr(csv.find("\r\n") + 2);
        EXPECT_EQ(row, "2024-03-15," + std::string(c.field) + ",12.50,Expense,Cash," + c.field + ",12.50,,,,,,\r\n")
            << c.name;
    }
}

}  // namespace
