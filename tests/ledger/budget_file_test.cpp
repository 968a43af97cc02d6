#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "ledger/ledger.h"
#include "ledger_fixtures.h"

namespace {

bool sameTransaction(const TransactionRecord& a, const TransactionRecord& b) {
    return a.date == b.date && a.name.raw() == b.name.raw() && a.amount == b.amount && a.payment == b.payment &&
           a.kind == b.kind && a.splitCount == b.splitCount && a.splitCategory == b.splitCategory &&
           a.splitAmount == b.splitAmount;
}

bool mentions(const ReadReport& r, const std::string& word) {
    return std::any_of(r.repairs.begin(), r.repairs.end(),
                       [&](const std::string& line) { return line.find(word) != std::string::npos; });
}

TEST(BudgetWriter, OneLunchLedgerByteForByte) {
    const LedgerState st = lunchLedger();
    EXPECT_EQ(budgetFileBytes(st), kLunchFile);
}

TEST(BudgetWriter, TrimsNamesAndWritesEveryKindOfField) {
    LedgerState st = lunchLedger();
    st.expenseCategories(1).name.set("  Food, drink ");
    st.expenseCategories(1).goal = -5;
    st.transactions(1).name.set("");
    st.transactions(1).amount = 0.1f;
    st.transactions(1).splitCount = 0;
    EXPECT_EQ(budgetFileBytes(st), "\"1.11\"\r\n1,0\r\n\"Food, drink\",1,-5,1,0,0\r\n1\r\n20240315,\"\",.1,1,1,0\r\n");
}

// Names are found and copied a word at a time: every place a name can end, and the bytes that must be
// written another way, wherever they sit among the 40.
TEST(BudgetWriter, NamesOfEveryLengthAndShape) {
    const std::string full = "Forty bytes of name with no blank at end";
    ASSERT_EQ(full.size(), 40u);
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"A", "A"},
        {"Seven b", "Seven b"},
        {"Eight by", "Eight by"},
        {"Nine byte", "Nine byte"},
        {"Thirty-nine bytes of name, one blank af", "Thirty-nine bytes of name, one blank af"},
        {full, full},
        {"   Leading blanks", "Leading blanks"},
        {" x ", "x"},
        {"Blanks   inside   stay", "Blanks   inside   stay"},
        {"\"Quoted\" first", "'Quoted' first"},
        {"Forty bytes with three quotes at the\"\"\"", "Forty bytes with three quotes at the'''"},
        {"Ctrl-Z as the fortieth byte of the name\x1a", "Ctrl-Z as the fortieth byte of the name "},
        {std::string("\x1a\x1a", 2), "  "},
    };
    for (const auto& [name, written] : cases) {
        LedgerState st = lunchLedger();
        st.transactions(1).name.set(name);
        const std::string bytes = budgetFileBytes(st);
        EXPECT_NE(bytes.find("\r\n20240315,\"" + written + "\",12.5,"), std::string::npos) << "[" << name << "]";
    }
}

TEST(BudgetWriter, DoubleQuoteInANameReadsBackAsApostrophe) {
    LedgerState st = lunchLedger();
    st.transactions(1).name.set("The \"Ritz\"");
    st.expenseCategories(1).name.set("Kid\"s");
    LedgerState back;
    const ReadReport r = readBudgetBuffer(back, budgetFileBytes(st));
    EXPECT_TRUE(r.repairs.empty());
    ASSERT_EQ(back.transactionCount, 1);
    EXPECT_EQ(back.transactions(1).name.trimmed(), "The 'Ritz'");
    EXPECT_EQ(back.expenseCategories(1).name.trimmed(), "Kid's");
    EXPECT_EQ(back.transactions(1).amount, 12.5f);  // the fields after the name stay in place
    EXPECT_EQ(back.transactions(1).splitCat(1), 1);
}

TEST(BudgetWriter, CtrlZInANameIsWrittenAsABlank) {
    LedgerState st = lunchLedger();
    st.transactions(1).name.set(
        "Lun\x1a"
        "ch");
    const std::string bytes = budgetFileBytes(st);
    EXPECT_NE(bytes.find(",\"Lun ch\",12.5,"), std::string::npos) << bytes;
    LedgerState back;
    EXPECT_TRUE(readBudgetBuffer(back, bytes).repairs.empty());
    ASSERT_EQ(back.transactionCount, 1);
    EXPECT_EQ(back.transactions(1).splitAmt(1), 12.5f);  // the file did not end at the name
}

TEST(BudgetReader, OneLunchFileReadsWithoutRepairs) {
    LedgerState st;
    st.dirty = 1;
    const ReadReport r = readBudgetBuffer(st, kLunchFile);
    EXPECT_TRUE(r.repairs.empty());
    EXPECT_FALSE(r.versionDiffers);
    EXPECT_EQ(st.dirty, 0);
    ASSERT_EQ(st.expenseCount, 1);
    EXPECT_EQ(st.incomeCount, 0);
    EXPECT_EQ(st.expenseCategories(1).name.trimmed(), "Food");
    EXPECT_EQ(st.expenseCategories(1).goal, 300);
    EXPECT_EQ(st.expenseCategories(1).essential, 1);
    ASSERT_EQ(st.transactionCount, 1);
    EXPECT_TRUE(sameTransaction(st.transactions(1), lunchLedger().transactions(1)));
    ASSERT_EQ(st.expenseIndexById.size(), 1);
    EXPECT_EQ(st.expenseIndexById(1), 1);
    EXPECT_EQ(st.incomeIndexById.size(), 0);
}

// Files that must read exactly like the one-lunch file: the fields are the same, spread differently.
// A file whose last line has no line end, or with bytes after Ctrl-Z, reads the same but is told.
TEST(BudgetReader, LayoutDoesNotMatter) {
    struct Case {
        const char* file;
        const char* told;  // a word of the one repair reported, nullptr for none
    };
    const Case files[] = {
        // every field on its own line
        {"\"1.11\"\r\n1\r\n0\r\n\"Food\"\r\n1\r\n300\r\n1\r\n0\r\n0\r\n1\r\n20240315\r\n\"Lunch\"\r\n12."
         "5\r\n1\r\n1\r\n1\r\n"
         "1\r\n12.5\r\n",
         nullptr},
        // everything on one line, with its line end
        {"\"1.11\",1,0,\"Food\",1,300,1,0,0,1,20240315,\"Lunch\",12.5,1,1,1,1,12.5\r\n", nullptr},
        // everything on one line, no line end
        {"\"1.11\",1,0,\"Food\",1,300,1,0,0,1,20240315,\"Lunch\",12.5,1,1,1,1,12.5", "inside a record"},
        // blanks and TABs around fields, an unquoted name, no final line end
        {"1.11\r\n 1 , 0\r\n  Food,1,300,1,0,0\r\n1\r\n20240315,Lunch,1\t2.5,1,1,1\r\n1,12.5", "inside a record"},
        // blanks after the last line end
        {"1.11\r\n 1 , 0\r\n  Food,1,300,1,0,0\r\n1\r\n20240315,Lunch,1\t2.5,1,1,1\r\n1,12.5\r\n  ", nullptr},
        // Linux line ends
        {"\"1.11\"\n1,0\n\"Food\",1,300,1,0,0\n1\n20240315,\"Lunch\",12.5,1,1,1\n1,12.5\n", nullptr},
        // Linux line ends, unquoted names, one field per line
        {"1.11\n1\n0\nFood\n1\n300\n1\n0\n0\n1\n20240315\nLunch\n12.5\n1\n1\n1\n1\n12.5\n", nullptr},
        // lines that end in CR alone
        {"\"1.11\"\r1,0\r\"Food\",1,300,1,0,0\r1\r20240315,\"Lunch\",12.5,1,1,1\r1,12.5\r", nullptr},
        // lines that end in CR LF, the last one cut after its CR
        {"\"1.11\"\r\n1,0\r\n\"Food\",1,300,1,0,0\r\n1\r\n20240315,\"Lunch\",12.5,1,1,1\r\n1,12.5\r",
         "inside a record"},
        // Ctrl-Z as the last byte ends the file as its end does
        {"\"1.11\"\r\n1,0\r\n\"Food\",1,300,1,0,0\r\n1\r\n20240315,\"Lunch\",12.5,1,1,1\r\n1,12.5\r\n\x1a", nullptr},
        // Ctrl-Z ends the file; what follows is not read, but counted
        {"\"1.11\"\r\n1,0\r\n\"Food\",1,300,1,0,0\r\n1\r\n20240315,\"Lunch\",12.5,1,1,1\r\n1,12.5\r\n\x1a"
         "garbage,\"x\",1,2,3\r\n",
         "19 bytes after the end-of-file mark (Ctrl-Z)"},
    };
    const TransactionRecord expected = lunchLedger().transactions(1);
    for (const Case& c : files) {
        const char* f = c.file;
        LedgerState st;
        const ReadReport r = readBudgetBuffer(st, f);
        if (c.told) {
            EXPECT_EQ(r.repairCount, 1u) << f;
            EXPECT_TRUE(mentions(r, c.told)) << f << "\n" << (r.repairs.empty() ? "" : r.repairs[0]);
        } else {
            EXPECT_TRUE(r.repairs.empty()) << f << "\n" << (r.repairs.empty() ? "" : r.repairs[0]);
        }
        ASSERT_EQ(st.expenseCount, 1) << f;
        EXPECT_EQ(st.expenseCategories(1).name.trimmed(), "Food") << f;
        EXPECT_EQ(st.expenseCategories(1).goal, 300) << f;
        ASSERT_EQ(st.transactionCount, 1) << f;
        EXPECT_TRUE(sameTransaction(st.transactions(1), expected)) << f;
    }
}

// A file cut anywhere is told: before its counts, before the transaction count line, inside a record or
// inside its last amount.
TEST(BudgetReader, EveryShorterPrefixReportsARepair) {
    const std::string whole = kLunchFile;
    for (std::size_t n = 0; n < whole.size(); ++n) {
        LedgerState st;
        const ReadReport r = readBudgetBuffer(st, whole.substr(0, n));
        EXPECT_GE(r.repairCount, 1u) << "prefix of " << n << " bytes: " << whole.substr(0, n);
        EXPECT_EQ(r.repairCount, r.repairs.size()) << n;
    }
    LedgerState st;
    EXPECT_EQ(readBudgetBuffer(st, whole).repairCount, 0u);
    struct Cut {
        std::string file;
        const char* told;
    };
    const Cut cuts[] = {
        {"", "empty"},
        {"\"1.11\"\r\n", "before its category counts"},
        {"\"1.11\"\r\n1,0\r\n\"Food\",1,300,1,0,0\r\n", "before its transaction count line"},
        {whole.substr(0, whole.size() - 5), "inside a record"},  // "1,12." : the amount cut to 12
        {whole.substr(0, whole.size() - 8), "before all 1 transactions"},
    };
    for (const Cut& c : cuts) {
        LedgerState s;
        const ReadReport r = readBudgetBuffer(s, c.file);
        EXPECT_TRUE(mentions(r, c.told)) << c.file << "\n" << (r.repairs.empty() ? "" : r.repairs[0]);
    }
}

// Where a field ends: each row is the name, id, goal and Essential fields of one category.
TEST(BudgetReader, FieldEnds) {
    struct Row {
        std::string fields;
        const char* name;
        int goal;
        int essential;
    };
    const Row rows[] = {
        {"\"Food\"\t ,1,300,5", "Food", 300, 5},  // blanks and TABs after the quote
        {"Food,1,2.5E1 5", "Food", 25, 5},        // a blank ends a number, no comma needed
        {"Food,1,&H1F\n5", "Food", 31, 5},        // a lone LF ends a number in another base
        {"Food,1,5 \t,5", "Food", 5, 5},          // blanks and TABs before the comma
        {"Food,1,1e,2", "Food", 1, 2},            // an exponent without digits is ignored
        {"Food,1,-7.5,2.5", "Food", -8, 2},       // halves to even
        {"Food,1,&O17,&b101", "Food", 15, 5},
        {"Food,1," + std::string(255, '0') + "7,5", "Food", 0, 5},    // only 255 characters are collected
        {"Food,1," + std::string(254, '0') + "\t7,5", "Food", 7, 5},  // a dropped TAB is not counted
    };
    for (const Row& row : rows) {
        LedgerState st;
        readBudgetBuffer(st, "\"1.11\",1,0," + row.fields + ",0,0\r\n0\r\n");
        ASSERT_EQ(st.expenseCount, 1) << row.fields;
        EXPECT_EQ(st.expenseCategories(1).name.trimmed(), row.name) << row.fields;
        EXPECT_EQ(st.expenseCategories(1).id, 1) << row.fields;
        EXPECT_EQ(st.expenseCategories(1).goal, row.goal) << row.fields;
        EXPECT_EQ(st.expenseCategories(1).essential, row.essential) << row.fields;
        EXPECT_EQ(st.expenseCategories(1).fixed, 0) << row.fields;
    }
}

TEST(BudgetReader, QuotedFieldsHoldCommasAndLineBreaks) {
    LedgerState st;
    const ReadReport r = readBudgetBuffer(
        st, "\"1.11\"\r\n1,0\r\n\"Food, and\r\ndrink\",1,0,0,0,0\r\n1\r\n20240315,  \"A, B\"  ,3,1,1,0\r\n");
    EXPECT_TRUE(r.repairs.empty());
    EXPECT_EQ(st.expenseCategories(1).name.trimmed(), "Food, and\r\ndrink");
    EXPECT_EQ(st.transactions(1).name.trimmed(), "A, B");
    EXPECT_EQ(st.transactions(1).amount, 3.0f);
}

TEST(BudgetReader, UnquotedTextKeepsInnerAndTrailingBlanks) {
    LedgerState st;
    readBudgetBuffer(st, "1.11\r\n1,0\r\n  Fo\tod  stuff  ,1,0,0,0,0\r\n0\r\n");
    EXPECT_EQ(st.expenseCategories(1).name.raw().substr(0, 13), "Food  stuff  ");
}

TEST(BudgetReader, VersionIsReadButChangesNothing) {
    LedgerState a, b;
    std::string other = kLunchFile;
    other.replace(1, 4, "0.99");
    const ReadReport ra = readBudgetBuffer(a, kLunchFile);
    const ReadReport rb = readBudgetBuffer(b, other);
    EXPECT_FALSE(ra.versionDiffers);
    EXPECT_TRUE(rb.versionDiffers);
    EXPECT_TRUE(rb.repairs.empty());
    EXPECT_EQ(budgetFileBytes(a), budgetFileBytes(b));
}

TEST(BudgetReader, CountsRoundHalvesToEvenAndBytesKeepLowBits) {
    LedgerState st;
    const ReadReport r = readBudgetBuffer(st,
                                          "\"1.11\"\r\n2.5,0\r\n\"A\",1,0,256,257,3.5\r\n\"B\",2,0,0,0,0\r\n"
                                          "1\r\n20240315,\"X\",1,258,1,1\r\n1,1\r\n");
    EXPECT_EQ(st.expenseCount, 2);
    EXPECT_EQ(st.expenseCategories(1).essential, 0);
    EXPECT_EQ(st.expenseCategories(1).fixed, 1);
    EXPECT_EQ(st.expenseCategories(1).automatic, 4);
    EXPECT_EQ(st.transactions(1).payment, 2);
    EXPECT_EQ(r.repairs.size(), 5u);  // the count, three flags, the payment: each changed what the file said
    LedgerState four;
    readBudgetBuffer(four, "\"1.11\"\r\n3.5,0\r\n");
    EXPECT_EQ(four.expenseCount, 4);
}

TEST(BudgetReader, SplitIdsOutsideTheCatalogBecomeOneAndZeroStays) {
    LedgerState st;
    const ReadReport r =
        readBudgetBuffer(st,
                         "\"1.11\"\r\n2,1\r\n\"A\",1,0,0,0,0\r\n\"B\",2,0,0,0,0\r\n\"Pay\",1,0,0,0,0\r\n"
                         "3\r\n"
                         "20240101,\"E\",10,1,1,3\r\n2,1\r\n3,2\r\n0,3\r\n"
                         "20240102,\"I\",10,1,2,2\r\n1,5\r\n2,5\r\n"
                         "20240103,\"F\",10,1,3,1\r\n2,10\r\n");
    EXPECT_EQ(st.transactions(1).splitCat(1), 2);
    EXPECT_EQ(st.transactions(1).splitCat(2), 1);
    EXPECT_EQ(st.transactions(1).splitCat(3), 0);
    EXPECT_EQ(st.transactions(2).splitCat(1), 1);
    EXPECT_EQ(st.transactions(2).splitCat(2), 1);  // income catalog has one category
    EXPECT_EQ(st.transactions(3).splitCat(1), 2);  // To fund refers to the expense catalog
    EXPECT_EQ(r.repairs.size(), 2u);
    EXPECT_TRUE(mentions(r, "Transaction 1, split 2"));
    EXPECT_TRUE(mentions(r, "Transaction 2, split 2"));
}

TEST(BudgetReader, ExtraSplitsAreReadAndDropped) {
    LedgerState st;
    const ReadReport r = readBudgetBuffer(st,
                                          "\"1.11\"\r\n1,0\r\n\"A\",1,0,0,0,0\r\n2\r\n"
                                          "20240101,\"Six\",60,1,1,6\r\n1,1\r\n1,2\r\n1,3\r\n1,4\r\n1,5\r\n1,6\r\n"
                                          "20240102,\"Next\",7,2,1,1\r\n1,7\r\n");
    ASSERT_EQ(st.transactionCount, 2);
    EXPECT_EQ(st.transactions(1).splitCount, 4);
    EXPECT_EQ(st.transactions(1).splitAmt(4), 4.0f);
    EXPECT_EQ(st.transactions(2).name.trimmed(), "Next");
    EXPECT_EQ(st.transactions(2).amount, 7.0f);
    EXPECT_EQ(r.repairs.size(), 1u);
    EXPECT_TRUE(mentions(r, "2 were dropped"));
    // The split count keeps its low 8 bits: 257 is one split.
    LedgerState low;
    readBudgetBuffer(low,
                     "\"1.11\"\r\n1,0\r\n\"A\",1,0,0,0,0\r\n2\r\n"
                     "20240101,\"One\",5,1,1,257\r\n1,5\r\n20240102,\"Next\",7,2,1,0\r\n");
    ASSERT_EQ(low.transactionCount, 2);
    EXPECT_EQ(low.transactions(1).splitCount, 1);
    EXPECT_EQ(low.transactions(2).name.trimmed(), "Next");
}

TEST(BudgetReader, NegativeCountsReadAsZero) {
    LedgerState st;
    st.transactions.recreate(3);
    const ReadReport r = readBudgetBuffer(st, "\"1.11\"\r\n-1,0\r\n-5\r\n");
    EXPECT_EQ(st.expenseCount, 0);
    EXPECT_EQ(st.transactionCount, 0);
    EXPECT_EQ(st.transactions.size(), 3);
    EXPECT_EQ(r.repairs.size(), 2u);
    LedgerState s2;
    const ReadReport r2 = readBudgetBuffer(s2,
                                           "\"1.11\"\r\n1,0\r\n\"A\",1,0,0,0,0\r\n2\r\n20240101,\"N\",5,1,1,-1\r\n"
                                           "20240102,\"M\",6,1,1,0\r\n");
    ASSERT_EQ(s2.transactionCount, 2);
    EXPECT_EQ(s2.transactions(1).splitCount, 0);
    EXPECT_EQ(s2.transactions(2).name.trimmed(), "M");
    EXPECT_EQ(r2.repairs.size(), 1u);
}

TEST(BudgetReader, ZeroTransactionsLeaveTheArrayAsItWas) {
    LedgerState st;
    readBudgetBuffer(st, kLunchFile);
    readBudgetBuffer(st, "\"1.11\"\r\n1,0\r\n\"Food\",1,300,1,0,0\r\n0\r\n");
    EXPECT_EQ(st.transactionCount, 0);
    ASSERT_EQ(st.transactions.size(), 1);
    EXPECT_EQ(st.transactions(1).name.trimmed(), "Lunch");
}

TEST(BudgetReader, FileCutShortGivesZerosAndSaysSo) {
    LedgerState st;
    const ReadReport r =
        readBudgetBuffer(st, "\"1.11\"\r\n1,0\r\n\"Food\",1,300,1,0,0\r\n3\r\n20240315,\"Lunch\",12.5,1,1,1\r\n1");
    ASSERT_EQ(st.transactionCount, 3);
    EXPECT_EQ(st.transactions(1).splitCat(1), 1);
    EXPECT_EQ(st.transactions(1).splitAmt(1), 0.0f);
    EXPECT_EQ(st.transactions(2).date, 0);
    EXPECT_EQ(st.transactions(3).name.trimmed(), "");
    EXPECT_TRUE(mentions(r, "ended before all 3 transactions"));
}

TEST(BudgetReader, HugeCountsAllocateOnlyWhatTheFileHolds) {
    LedgerState st;
    const ReadReport r = readBudgetBuffer(st, "\"1.11\"\r\n2000000000,2000000000\r\n\"Food\",1,0,0,0,0\r\n");
    EXPECT_EQ(st.expenseCount, 1);
    EXPECT_EQ(st.expenseCategories.size(), 1);
    EXPECT_EQ(st.incomeCount, 0);
    EXPECT_EQ(st.transactionCount, 0);
    EXPECT_FALSE(r.repairs.empty());
    LedgerState t;
    readBudgetBuffer(t, "\"1.11\"\r\n0,0\r\n2000000000\r\n20240101,\"A\",1,1,1,0\r\n");
    EXPECT_EQ(t.transactionCount, 1);
    EXPECT_EQ(t.transactions.size(), 1);
    LedgerState u;
    readBudgetBuffer(u, "\"1.11\"\r\n0,0\r\n1e300\r\n");
    EXPECT_EQ(u.transactionCount, 0);
}

// A number field that holds no number reads as 0, as before, and now says so, naming its record.
TEST(BudgetReader, NumberFieldsWithoutANumberAreRepairs) {
    const std::string nuls(50, '\0');
    struct Case {
        std::string file;
        const char* told;
        int essential, transactions, payment;
    };
    const std::string head = "\"1.11\"\r\n1,0\r\n";
    const std::string food = "\"Food\",1,300,1,0,0\r\n";
    const std::string lunch = "1\r\n20240315,\"Lunch\",12.5,1,1,1\r\n1,12.5\r\n";
    const Case cases[] = {
        {head + "\"Food\",1,300," + nuls + "1,0,0\r\n" + lunch,
         "Expense category 1: the flag Essential holds no number; read as 0.", 0, 1, 1},
        {head + "\"Food\",1,300,abc,0,0\r\n" + lunch, "Expense category 1: the flag Essential holds no number", 0, 1,
         1},
        {head + food + "\r\n20240315,\"Lunch\",12.5,1,1,1\r\n1,12.5\r\n",
         "The count of transactions holds no number; read as 0.", 1, 0, 1},
        {head + food + "1\r\n20240315,\"Lunch\",12.5,,1,1\r\n1,12.5\r\n",
         "Transaction 1: the payment holds no number; read as 0.", 1, 1, 0},
        {head + food + "1\r\n20240315,\"Lunch\",12.5,1,1,1\r\n1,&H\r\n",
         "Transaction 1, split 1: the amount holds no number; read as 0.", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        LedgerState st;
        const ReadReport r = readBudgetBuffer(st, c.file);
        EXPECT_TRUE(mentions(r, c.told)) << (r.repairs.empty() ? "no repair" : r.repairs[0]);
        ASSERT_EQ(st.expenseCount, 1);
        EXPECT_EQ(st.expenseCategories(1).essential, c.essential);
        ASSERT_EQ(st.transactionCount, c.transactions);
        if (c.transactions == 1) {
            EXPECT_EQ(st.transactions(1).payment, c.payment);
        }
    }
    // Trailing bytes after a number are ignored, as they always were, and a number of 0 is a number.
    LedgerState st;
    EXPECT_TRUE(readBudgetBuffer(st, head + "\"Food\",1,300,1" + nuls + ",0,-0\r\n" + lunch).repairs.empty());
    EXPECT_EQ(st.expenseCategories(1).essential, 1);
}

// A count is believed only as far as the bytes that are not blanks could hold its records: blanks after
// the count line read as a damaged file, without making a record for each blank's worth.
TEST(BudgetReader, BlanksDoNotMakeACountBelieved) {
    const std::string count = "\"1.11\"\r\n0,0\r\n22400000\r\n";
    for (const std::string& blanks :
         {std::string(16 << 20, ' '), std::string(8 << 20, '\n') + "1" + std::string(8 << 20, '\t')}) {
        LedgerState st;
        const ReadReport r = readBudgetBuffer(st, count + blanks);
        EXPECT_TRUE(mentions(r, "announces 22400000 transactions, more than it could hold"));
        EXPECT_LE(st.transactions.raw().capacity(), 16u);
        EXPECT_LE(st.transactionCount, 1);
    }
    // Records of bare line ends or commas before a few solid bytes are no more records than those bytes
    // could hold (before, line ends made one record each and a scan of the rest each).
    for (const std::string& filler : {std::string(64 << 10, '\n') + "xxxxx\r\n", std::string(60 << 10, ',') + "\r\n"}) {
        LedgerState st;
        const ReadReport r = readBudgetBuffer(st, count + filler);
        EXPECT_TRUE(mentions(r, "announces 22400000 transactions, more than it could hold"));
        const auto solid = static_cast<std::size_t>(
            std::count_if(filler.begin(), filler.end(), [](char c) { return c != '\n' && c != '\r'; }));
        EXPECT_LE(st.transactions.raw().capacity(), 16 + std::min(filler.size() / 10, solid / 5));
        EXPECT_LE(static_cast<std::size_t>(st.transactionCount), st.transactions.raw().capacity());
    }
    // Five digits and their line ends a record are enough to believe it.
    std::string fewest = "\"1.11\"\r\n0,0\r\n40\r\n";
    for (int i = 0; i < 40; ++i) fewest += "0\n\n0\n0\n0\n0\n";
    LedgerState st;
    EXPECT_TRUE(readBudgetBuffer(st, fewest).repairs.empty());
    EXPECT_EQ(st.transactionCount, 40);
}

TEST(BudgetReader, OutOfRangeValuesAreClampedAndReported) {
    LedgerState st;
    const ReadReport r =
        readBudgetBuffer(st, "\"1.11\"\r\n1,0\r\n\"A\",1,9e99,0,0,0\r\n1\r\n-9e99,\"X\",1e39,1,1,1\r\n1,-1e39\r\n");
    EXPECT_EQ(st.expenseCategories(1).goal, 2147483647);
    EXPECT_EQ(st.transactions(1).date, -2147483647 - 1);
    EXPECT_EQ(st.transactions(1).amount, 0.0f);
    EXPECT_EQ(st.transactions(1).splitAmt(1), 0.0f);
    EXPECT_EQ(r.repairs.size(), 4u);
}

TEST(BudgetReader, LongNamesAreCutAndReported) {
    LedgerState st;
    const std::string name(50, 'n');
    const ReadReport r = readBudgetBuffer(
        st, "\"1.11\"\r\n1,0\r\n\"" + std::string(35, 'c') + "\",1,0,0,0,0\r\n1\r\n1,\"" + name + "\",1,1,1,0\r\n");
    EXPECT_EQ(st.expenseCategories(1).name.trimmed(), std::string(29, 'c'));
    EXPECT_EQ(st.transactions(1).name.trimmed(), std::string(40, 'n'));
    EXPECT_EQ(r.repairs.size(), 2u);
}

TEST(BudgetReader, BadCategoryIdsLeaveNoMapEntryAndAreReported) {
    LedgerState st;
    const ReadReport r =
        readBudgetBuffer(st, "\"1.11\"\r\n3,0\r\n\"A\",2,0,0,0,0\r\n\"B\",2,0,0,0,0\r\n\"C\",40,0,0,0,0\r\n0\r\n");
    ASSERT_EQ(st.expenseIndexById.size(), 3);
    EXPECT_EQ(st.expenseIndexById(1), 0);
    EXPECT_EQ(st.expenseIndexById(2), 2);
    EXPECT_EQ(st.expenseIndexById(3), 0);
    EXPECT_EQ(r.repairs.size(), 2u);
}

TEST(BudgetReader, TrailingDataIsReported) {
    LedgerState st;
    EXPECT_TRUE(readBudgetBuffer(st, std::string(kLunchFile) + "\r\n  \r\n").repairs.empty());
    EXPECT_EQ(readBudgetBuffer(st, std::string(kLunchFile) + "20240101,\"Y\"\r\n").repairs.size(), 1u);
}

// What cannot be read changes nothing, so nothing empty can later be saved over the file.
TEST(BudgetReader, AFileThatCannotBeReadLeavesTheLedgerAlone) {
    LedgerState st = lunchLedger();
    st.dirty = 1;
    const ReadReport r = readBudgetFile(st, "/nonexistent/folder/x.bgt");
    EXPECT_FALSE(r.opened);
    EXPECT_NE(r.error.find("does not exist"), std::string::npos) << r.error;
    EXPECT_EQ(st.expenseCount, 1);
    EXPECT_EQ(st.transactionCount, 1);
    EXPECT_EQ(st.dirty, 1);
    EXPECT_FALSE(readBudgetFile(st, "/").opened);  // a folder is not a file
}

TEST(BudgetFile, WriteThenReadGivesTheSameBytes) {
    LedgerState st = lunchLedger();
    st.incomeCategories.recreate(2);
    st.incomeCategories(1).name.set("Salary");
    st.incomeCategories(1).id = 2;
    st.incomeCategories(2).name.set("Gifts \xE9t\xE9");
    st.incomeCategories(2).id = 1;
    st.incomeCount = 2;
    for (int i = 0; i < 50; ++i) {
        TransactionRecord t;
        t.date = 20240101 + i;
        t.name.set("Name, " + std::to_string(i * 7919 % 1000));
        t.amount = static_cast<float>(i) * 1.37f + 0.01f;
        t.payment = static_cast<std::uint8_t>(i % 7);
        t.kind = static_cast<std::uint8_t>(1 + i % 4);
        t.splitCount = static_cast<std::uint8_t>(i % 5);
        for (int j = 1; j <= t.splitCount; ++j) {
            t.splitCat(j) = static_cast<std::uint8_t>(t.kind == Income ? 1 + j % 2 : 1);
            t.splitAmt(j) = t.amount / static_cast<float>(j);
        }
        appendTransaction(st, t);
    }
    const std::string first = budgetFileBytes(st);
    LedgerState back;
    EXPECT_TRUE(readBudgetBuffer(back, first).repairs.empty());
    EXPECT_EQ(budgetFileBytes(back), first);
}

}  // namespace
