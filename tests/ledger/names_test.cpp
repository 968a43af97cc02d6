/*
 * Checks how the list of transaction names is searched and derived, and how the fund balance is
 * added up. The search is tested on hand-made lists first, because the derivation rules follow
 * from what it counts as a match. literalNames then builds the list the slow way, with one search
 * and at most one insertion per name, and serves as the reference for deriveNamesAndFund on random
 * and large ledgers. Positions count from 1 throughout.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "tests/support/ledger_builders.h"

namespace {

// Puts each name at the end without sorting, so callers must pass the names in list order for the
// search to work on them.
LedgerState withNames(std::initializer_list<const char*> names) {
    LedgerState st;
    for (const char* n : names) insertTransactionName(st, st.transactionNameCount + 1, n);
    return st;
}

// Expenses of those names, no categories.
LedgerState withTransactions(const std::vector<std::string>& names) {
    std::vector<Tx> txs;
    for (const auto& n : names) txs.push_back({0, n, 0, Expense});
    return ledgerOf({}, {}, txs);
}

std::vector<std::string> namesOf(const LedgerState& st) {
    std::vector<std::string> out;
    for (int i = 1; i <= st.transactionNameCount; ++i) out.push_back(st.transactionNames(i));
    return out;
}

TEST(FindTransactionName, PrefixMatchesAndInsertionPoints) {
    const LedgerState st = withNames({"Gas station", "Groceries"});
    // A positive result is the entry that starts with the key, ignoring case. A negative one is
    // minus the position where the key belongs: "gasoline" sorts after "Gas station" and before
    // "Groceries", hence -2.
    EXPECT_EQ(findTransactionName(st, "gas"), 1);
    EXPECT_EQ(findTransactionName(st, "GROC"), 2);
    EXPECT_EQ(findTransactionName(st, "gasoline"), -2);
    EXPECT_EQ(findTransactionName(st, "Apples"), -1);
    EXPECT_EQ(findTransactionName(st, "Zoo"), -3);
    EXPECT_GT(findTransactionName(st, ""), 0);  // the empty key matches any entry
    // An empty list gives 0, which is neither a match nor a position to insert at.
    EXPECT_EQ(findTransactionName(LedgerState{}, "x"), 0);
    const LedgerState one = withNames({"M"});
    EXPECT_EQ(findTransactionName(one, "a"), -1);
    EXPECT_EQ(findTransactionName(one, "z"), -2);
    EXPECT_EQ(findTransactionName(one, "m"), 1);
}

TEST(DeriveNames, WhichNamesTheListKeepsAndInWhatOrder) {
    struct Case {
        std::vector<std::string> transactions;
        std::vector<std::string> names;
    };
    // A name is dropped when an entry already in the list starts with it, so order matters: "Gas"
    // after "Gasoline" vanishes, while the other way round both stay. The empty name is a prefix
    // of everything and therefore survives only as the very first transaction.
    const Case cases[] = {
        {{"Gasoline", "Gas"}, {"Gasoline"}},
        {{"Gas", "Gasoline"}, {"Gas", "Gasoline"}},
        {{"Groceries", "  GROCERIES ", "groceries", "Rent"}, {"Groceries", "Rent"}},
        {{"", "Rent", "", "Food"}, {"", "Food", "Rent"}},
        {{"Rent", "", "Food"}, {"Food", "Rent"}},
        {{"b", "a", "c", "ab", "A"}, {"a", "ab", "b", "c"}},
        {{"\xC9t\xE9", "\xE9T\xC9 sale"}, {"\xC9t\xE9", "\xE9T\xC9 sale"}},
    };
    for (const auto& c : cases) {
        LedgerState st = withTransactions(c.transactions);
        deriveNamesAndFund(st);
        EXPECT_EQ(namesOf(st), c.names);
        // The array must hold no spare slots beyond the count.
        EXPECT_EQ(st.transactionNames.size(), st.transactionNameCount);
    }
}

TEST(DeriveNames, NoTransactionsKeepsTheListAndZeroesTheFund) {
    LedgerState st = withNames({"Kept"});
    // A leftover value, so that the zero expected below can only come from the call.
    st.fundBalance = 12;
    deriveNamesAndFund(st);
    EXPECT_EQ(namesOf(st), std::vector<std::string>{"Kept"});
    EXPECT_EQ(st.fundBalance, 0.0f);
}

TEST(DeriveFund, ToAndFromFund) {
    LedgerState st = ledgerOf({}, {},
                              {{0, "", 100, ToFund},
                               {0, "", 30, FromFund},
                               {0, "", 999, Expense},
                               {0, "", 7, Income},
                               {0, "", 5.5f, ToFund}});
    deriveNamesAndFund(st);
    // 100 - 30 + 5.5; the expense of 999 and the income of 7 do not touch the fund.
    EXPECT_EQ(st.fundBalance, 75.5f);
    LedgerState neg = ledgerOf({}, {}, {{0, "", 3, FromFund}});
    deriveNamesAndFund(neg);
    EXPECT_EQ(neg.fundBalance, -3.0f);  // not clamped
    // Every step is rounded to single precision: two 1s added one at a time to 2^24 are lost.
    LedgerState big = ledgerOf({}, {}, {{0, "", 16777216.0f, ToFund}, {0, "", 1, ToFund}, {0, "", 1, ToFund}});
    // 16777217 has no float of its own and rounds back to 16777216, both times. A sum kept in
    // double would end at 16777218 and fail here.
    deriveNamesAndFund(big);
    EXPECT_EQ(big.fundBalance, 16777216.0f);
}

// The insertion loop exactly as the program first had it: search each name, insert where not found.
std::vector<std::string> literalNames(const std::vector<std::string>& names) {
    LedgerState st;
    st.transactionNames.recreate(1);
    // The first name is stored without a search, because searching an empty list returns 0 and the
    // loop inserts only on negative results. The caller must pass at least one name.
    st.transactionNames(1) = trimBlanks(names[0]);
    st.transactionNameCount = 1;
    for (std::size_t i = 1; i < names.size(); ++i) {
        const std::string key = trimBlanks(names[i]);
        const int r = findTransactionName(st, key);
        // Negating the result gives the insertion position, which keeps the list sorted for the
        // next search. A positive result means the name is covered already.
        if (r < 0) insertTransactionName(st, -r, key);
    }
    return namesOf(st);
}

TEST(DeriveNames, SameListAsTheInsertionLoopOnRandomLedgers) {
    // The fixed seed makes each run draw the same ledgers, so the round number in a failure is
    // enough to repeat it.
    std::mt19937 rng(7);
    // Few letters in both cases and short words: many shared prefixes, case twins and empty names.
    const std::string letters = "aAbB\xE9\xC9 ";
    for (int round = 0; round < 3000; ++round) {
        const int count = 1 + static_cast<int>(rng() % 40);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            std::string n;
            if (round % 2 == 1) {
                // Long names: case twins and shared prefixes past the first 8 and 16 bytes.
                const std::string stem = "supermarket run on the way home ab";
                // The stem has 34 characters, so the cut runs from 9 to 34: always past the first
                // 8 bytes and never past the end.
                const std::size_t cut = 9 + rng() % (stem.size() - 8);
                for (std::size_t k = 0; k < cut; ++k)
                    n += rng() % 2 ? stem[k] : static_cast<char>(std::toupper(static_cast<unsigned char>(stem[k])));
            }
            // Up to five letters; in the even rounds, which have no stem, zero letters give an
            // empty name.
            const int len = static_cast<int>(rng() % 6);
            for (int k = 0; k < len; ++k) n += letters[rng() % letters.size()];
            names.push_back(n);
        }
        LedgerState st = withTransactions(names);
        deriveNamesAndFund(st);
        ASSERT_EQ(namesOf(st), literalNames(names)) << "round " << round;
        // And the list is one the halving search works on: each entry finds itself.
        for (int i = 1; i <= st.transactionNameCount; ++i) {
            // An empty key matches any entry, so looking it up would prove nothing.
            if (st.transactionNames(i).empty()) continue;
            ASSERT_GT(findTransactionName(st, st.transactionNames(i)), 0);
        }
    }
}

TEST(DeriveNames, ManyLongNamesInBothCases) {
    // Enough distinct names for the name set to grow while the list is derived.
    std::vector<std::string> names;
    // The closing " x" keeps one number from being a prefix of another: "1 x" does not start "10
    // x", whereas a bare "1" after "10" would be dropped. All 3000 names therefore stay.
    for (int i = 0; i < 3000; ++i) names.push_back("Payment to supplier number " + std::to_string(i) + " x");
    for (int i = 0; i < 3000; ++i) {
        std::string upper = names[static_cast<std::size_t>(i)];
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(upper);
    }
    LedgerState st = withTransactions(names);
    deriveNamesAndFund(st);
    // The upper-case half adds nothing, since each of those names matches its twin from the first
    // half.
    EXPECT_EQ(st.transactionNameCount, 3000);
    EXPECT_EQ(namesOf(st), literalNames(names));
}

}  // namespace
