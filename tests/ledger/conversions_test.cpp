/*
 * Pins the exact results of the ledger's small helpers: text to number, dates and amounts to text,
 * name comparison, fixed-width fields, category lookup, today's date, and adding or removing
 * transactions. Most tests run a table of inputs against expected values. Those that need a
 * LedgerState build a small one by hand, where arrays, counts and index maps have to agree before
 * the helper is called. The last test checks moneyText against a slower calculation of its own on
 * many random amounts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <random>

#include "ledger/ledger.h"

namespace {

struct NumberCase {
    const char* text;
    double value;
};

// The parser skips leading white space, takes the longest prefix that forms a number and ignores
// the rest, so "12abc" gives 12 and "1e+" gives 1. Text without a usable prefix gives 0 rather
// than an error.
TEST(NumberFromText, DecimalForms) {
    const NumberCase cases[] = {
        {"12.5", 12.5},
        {"  \t\r\n42", 42},
        {"-3", -3},
        {"+7", 7},
        {".5", 0.5},
        {"-.25", -0.25},
        {"1e3", 1000},
        {"1.5E-2", 0.015},
        {"2e+2", 200},
        {"12abc", 12},
        {"1,5", 1},
        {"3.4.5", 3.4},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"1e", 1},
        {"1e+", 1},
        {"e5", 0},
        {"007", 7},
        {"0.1", 0.1},
        {"123456789012345678901234", 123456789012345678901234.0},
        {"1e400", HUGE_VAL},
        {"1e-400", 0},
        {"  - 5", 0},
        {"5 6", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(numberFromText(c.text), c.value) << '"' << c.text << '"';
    // Out of range through the digits themselves, not the exponent.
    const std::string many(400, '9');
    // The exponent cannot bring these back into range. 400 nines with e-10 is still about 1e390,
    // above the largest double, and the last text is 1e-391, below the smallest one.
    const std::pair<std::string, double> farOut[] = {
        {many, HUGE_VAL},
        {"-" + many, -HUGE_VAL},
        {many + "e-10", HUGE_VAL},
        {"." + std::string(400, '0') + "1e10", 0},
    };
    for (const auto& [text, value] : farOut) EXPECT_EQ(numberFromText(text), value) << text;
}

// &H is hexadecimal, &B binary, and &O, &Q or a bare & octal, so "&17" is 8 + 7 = 15. Reading
// stops at the first digit outside the base: "&b102" keeps "10" and gives 2. A sign before the &
// gives 0.
TEST(NumberFromText, OtherBases) {
    const NumberCase cases[] = {
        {"&HFF", 255}, {"&hff", 255}, {"&H1g", 1}, {"&B101", 5}, {"&b102", 2}, {"&O17", 15},
        {"&o17", 15},  {"&Q17", 15},  {"&q8", 0},  {"&17", 15},  {"&8", 0},    {"&", 0},
        {"&X12", 0},   {" &H10", 16}, {"&H", 0},   {"-&H10", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(numberFromText(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberFromText, AgreesWithExactConversionOnLongDecimals) {
    // Past the fast path's reach the value must still be the correctly rounded one.
    const char* texts[] = {"0.30000000000000004441", "9007199254740993", "1234567890123456789.5", "1e-30", "4.9e-324"};
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, so an error in the last step of
    // rounding would show here.
    for (const char* t : texts) EXPECT_EQ(numberFromText(t), std::strtod(t, nullptr)) << t;
}

// The expected texts follow from cutting up the digits by position, without the sign: the first
// four are the year, the fifth and sixth the month, the last two the day. For 2020102 that gives
// 2020, 10 and 02, with one zero used twice. Short values leave the month blank.
TEST(DateText, WellAndMalformedValues) {
    EXPECT_EQ(dateText(20240315), "03-15-2024");
    EXPECT_EQ(dateText(19991231), "12-31-1999");
    EXPECT_EQ(dateText(2020102), "10-02-2020");  // a three-digit year typed in the entry dialog
    EXPECT_EQ(dateText(0), "-0-0");
    EXPECT_EQ(dateText(-20240315), "03-15-2024");
    EXPECT_EQ(dateText(123), "-23-123");
}

TEST(MoneyText, Picture) {
    // The stored value decides, not the literal: -12.345f is held slightly beyond the half cent
    // and becomes -12.35, while 2.675 is held slightly below it and becomes 2.67. An amount that
    // rounds to zero loses its minus sign.
    const std::pair<double, const char*> cases[] = {
        {1234.5, "1234.50"}, {0.5, "0.50"},   {0, "0.00"},          {-12.345f, "-12.35"}, {-0.001, "0.00"},
        {0.125, "0.13"},     {2.675, "2.67"}, {1e7, "10000000.00"}, {-7, "-7.00"},        {12.5f, "12.50"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(moneyText(v), text) << v;
}

TEST(KindAndPaymentText, NamesAndBlanks) {
    EXPECT_EQ(kindText(1), "Expense");
    EXPECT_EQ(kindText(2), "Income");
    EXPECT_EQ(kindText(3), "To fund");
    EXPECT_EQ(kindText(4), "From fund");
    EXPECT_EQ(kindText(0), "");
    EXPECT_EQ(kindText(5), "");
    LedgerState st;
    fillPaymentNames(st);
    ASSERT_EQ(st.paymentNames.size(), 6);
    EXPECT_EQ(st.paymentNames(6), "None");
    // Payment 6 has the name "None" in the list but is shown as blank, just like the out-of-range
    // values 0 and 7.
    const char* shown[] = {"", "Cash", "Check", "Credit card", "Debit card", "Govt assist", "", ""};
    for (int p = 0; p <= 7; ++p) EXPECT_EQ(paymentText(st, p), shown[p]) << p;
}

TEST(CompareNames, CaseAndLength) {
    EXPECT_EQ(compareNames("Gas", "gas"), 0);
    EXPECT_LT(compareNames("Gas", "Gasoline"), 0);
    EXPECT_GT(compareNames("groceries", "Gas station"), 0);
    // 0xE9 is 233 and sorts after 'z' at 122. As a signed char it would be -23 and sort first.
    EXPECT_GT(compareNames("\xE9t\xE9", "zoo"), 0);  // bytes compare unsigned
    EXPECT_EQ(compareNames("\xC9T\xC9", "\xE9t\xE9"), 0);
}

// A fixed text field always holds its full width: short text is padded with spaces on the right
// and long text is cut. raw() gives the padded bytes, trimmed() drops the spaces at both ends.
TEST(FixedText, CutPadAndTrim) {
    FixedText<5> f;
    f.set("  ab");
    EXPECT_EQ(f.raw(), "  ab ");
    f.set("abcdefgh");
    EXPECT_EQ(f.raw(), "abcde");
    TransactionRecord t;
    t.name.set(std::string(45, 'x'));
    EXPECT_EQ(t.name.trimmed(), std::string(40, 'x'));
    CategoryRecord c;
    c.name.set(" Food ");
    EXPECT_EQ(c.name.raw().size(), 29u);
    EXPECT_EQ(c.name.trimmed(), "Food");
}

TEST(SplitCategoryRecord, FollowsKindAndRefusesMissingIds) {
    LedgerState st;
    st.expenseCategories.recreate(2);
    st.expenseCategories(1).name.set("Food");
    // The ids run opposite to the positions, so a lookup that took the id for a position would
    // return Rent instead of Food.
    st.expenseCategories(1).id = 2;
    st.expenseCategories(2).name.set("Rent");
    st.expenseCategories(2).id = 1;
    st.expenseCount = 2;
    st.incomeCategories.recreate(1);
    st.incomeCategories(1).name.set("Salary");
    st.incomeCategories(1).id = 1;
    st.incomeCount = 1;
    // The lookups below go by id, so the maps are built after the ids and counts are in place.
    rebuildIndexMaps(st);
    TransactionRecord t;
    t.kind = Expense;
    t.splitCount = 3;
    t.splitCat(1) = 2;
    t.splitCat(2) = 0;
    t.splitCat(3) = 9;
    ASSERT_NE(splitCategoryRecord(st, t, 1), nullptr);
    EXPECT_EQ(splitCategoryRecord(st, t, 1)->name.trimmed(), "Food");
    EXPECT_EQ(splitCategoryRecord(st, t, 2), nullptr);
    EXPECT_EQ(splitCategoryRecord(st, t, 3), nullptr);
    t.kind = Income;
    t.splitCat(1) = 1;
    EXPECT_EQ(splitCategoryRecord(st, t, 1)->name.trimmed(), "Salary");
    // A transfer into the fund uses the expense list: id 1 now means Rent, where Income gave
    // Salary.
    t.kind = ToFund;
    EXPECT_EQ(splitCategoryRecord(st, t, 1)->name.trimmed(), "Rent");
}

TEST(Clock, FixedAndReal) {
    setTodayForTesting(20240229);
    EXPECT_EQ(todayDate(), 20240229);
    // Zero switches back to the real clock. Without it the fixed date would stay in force for
    // later tests in the same process.
    setTodayForTesting(0);
    const int today = todayDate();
    EXPECT_GE(today, 20240101);
    EXPECT_GE(today % 100, 1);
    EXPECT_LE(today / 100 % 100, 12);
}

TEST(EditingHelpers, AppendAndRemoveKeepRowsAndFund) {
    LedgerState st;
    for (int i = 0; i < 3; ++i) {
        TransactionRecord t;
        t.date = 20240101 + i;
        t.kind = i == 1 ? ToFund : Expense;
        t.amount = 10.0f * (i + 1);
        EXPECT_EQ(appendTransaction(st, t), i + 1);
    }
    // Set by hand to match record 2, the one transfer, whose amount is 10 * 2 = 20.
    st.fundBalance = 20;
    // The list shows newest first: row 1 is record 3.
    st.rowToRecord(1) = 3;
    st.rowToRecord(2) = 2;
    st.rowToRecord(3) = 1;
    // Removal takes the 20 back out of the fund and closes the gap in the records. Record 3
    // becomes record 2, so the rows 3, 2, 1 turn into 2, 1.
    removeTransactionAtRow(st, 2);  // record 2, the transfer into the fund
    EXPECT_EQ(st.transactionCount, 2);
    EXPECT_EQ(st.fundBalance, 0.0f);
    ASSERT_EQ(st.rowToRecord.size(), 2);
    EXPECT_EQ(st.rowToRecord(1), 2);
    EXPECT_EQ(st.rowToRecord(2), 1);
    EXPECT_EQ(st.transactions(2).date, 20240103);
    removeTransactionAtRow(st, 9);  // no such row: nothing happens
    EXPECT_EQ(st.transactionCount, 2);
}

TEST(EditingHelpers, AppendAfterNewOverwritesStaleRecords) {
    LedgerState st;
    st.transactions.recreate(5);  // "New" leaves the array, sets the count to 0
    st.transactionCount = 0;
    TransactionRecord t;
    t.date = 20250101;
    // The new position comes from transactionCount, not from the array's size, so the result is 1
    // and not 6. The array then shrinks to fit.
    EXPECT_EQ(appendTransaction(st, t), 1);
    EXPECT_EQ(st.transactionCount, 1);
    EXPECT_EQ(st.transactions.size(), 1);
    EXPECT_EQ(st.rowToRecord(1), 1);
}

}  // namespace

namespace {

// An exact half cent rounds away from zero; a value just below the half (1.005 is 1.00499...) rounds down.
TEST(MoneyText, ExactHalfCentsRoundAwayFromZero) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.125, "0.13"}, {0.375, "0.38"}, {0.625, "0.63"}, {-0.125, "-0.13"}, {1234.875, "1234.88"},
        {2.5, "2.50"},   {1.005, "1.00"}, {0.004, "0.00"}, {-0.004, "0.00"},  {0.005, "0.01"},
    };
    for (const Case& c : cases) EXPECT_EQ(moneyText(c.value), c.text) << c.value;
}

// The fast cents path must agree with rounding the exact value (ties away from zero) everywhere.
TEST(MoneyText, AgreesWithExactRoundingOnRandomAmounts) {
    // The fixed seed repeats the same amounts on each run, so a failure can be reproduced.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> wide(-2e7, 2e7);
    std::uniform_int_distribution<int> milli(-10000000, 10000000);
    for (int i = 0; i < 200000; ++i) {
        // Odd rounds use doubles up to 20 million either way. Even rounds use whole thousandths as
        // floats, where exact ties such as 0.125 can turn up.
        const double v = i % 2 ? wide(rng) : static_cast<float>(milli(rng)) / 1000.0f;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v));
        std::string expected = buf;
        // printf rounds exact ties to even; the picture rounds them away from zero.
        const double cents = std::fabs(v) * 100.0;
        // The product alone can look like a tie: 2.675 * 100 rounds to 267.5 although the stored
        // value is below it. fma works out the product's rounding error, and a tie counts only if
        // that error is zero.
        if (std::fma(std::fabs(v), 100.0, -cents) == 0.0 && cents - std::floor(cents) == 0.5) {
            // For 0.125 the cents are 12.5, so floor plus one gives 13 and the text "0.13", where
            // printf gives "0.12".
            const long long c = static_cast<long long>(std::floor(cents)) + 1;
            std::snprintf(buf, sizeof buf, "%lld.%02lld", c / 100, c % 100);
            expected = buf;
        }
        // The text was built from the absolute value, so the sign is added here, and only if some
        // digit is not zero.
        if (v < 0 && expected.find_first_not_of("0.") != std::string::npos) expected = "-" + expected;
        ASSERT_EQ(moneyText(v), expected) << v;
    }
}

}  // namespace
