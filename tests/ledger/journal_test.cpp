/*
 * Checks the journal export in two ways: its exact text for a small ledger full of awkward cases,
 * and the totals hledger reads from it. The text test needs no outside program, while the others
 * are skipped when hledger is not installed. Balances are compared as whole cents keyed by account
 * name, so float amounts and printed decimals meet as integers. In the journal, income is negative
 * and spending positive, and the payment accounts take the opposite side of each entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "ledger/journal.h"
#include "ledger_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"

namespace {

// Payment and kind come in as plain ints so that a test can store values outside the enums, such
// as the kind 9 below.
TransactionRecord transaction(std::int32_t date, const char* name, float amount, int payment, int kind) {
    TransactionRecord t;
    t.date = date;
    t.name.set(name);
    t.amount = amount;
    t.payment = static_cast<std::uint8_t>(payment);
    t.kind = static_cast<std::uint8_t>(kind);
    return t;
}

// Names that would break a journal line, each kind of transaction, and what cannot go out at all.
LedgerState oddLedger() {
    LedgerState st = lunchLedger();
    fillPaymentNames(st);
    // A colon would open a sub-account and two spaces would end the account name in a journal, so
    // this is expected back as "Food- take away".
    st.expenseCategories(1).name.set("Food:  take away");
    st.incomeCategories.recreate(1);
    st.incomeCategories(1).name.set("Pay");
    st.incomeCategories(1).id = 1;
    st.incomeCategories(1).goal = 2000;
    st.incomeCount = 1;
    // The categories were changed after lunchLedger built its maps, so the maps are rebuilt before
    // transactions refer to the new income id.
    rebuildIndexMaps(st);
    // A leading star reads as a status mark in a journal and a semicolon can start a comment; the
    // entry is expected as "Wage, March".
    TransactionRecord wage = transaction(20240301, "* Wage; March", 2100, Check, Income);
    wage.splitCount = 1;
    wage.splitCat(1) = 1;
    // Only 2000 of the 2100 is split, so the remaining 100 must appear under income:unsplit.
    wage.splitAmt(1) = 2000;
    appendTransaction(st, wage);
    TransactionRecord shop = transaction(20240302, "Shop", 30, CreditCard, Expense);
    shop.splitCount = 2;
    shop.splitCat(1) = 1;
    shop.splitAmt(1) = 20.25f;
    shop.splitCat(2) = 0;  // no category: stays unsplit
    shop.splitAmt(2) = 9.75f;
    appendTransaction(st, shop);
    appendTransaction(st, transaction(20240303, "Save", 100, NoPayment, ToFund));
    appendTransaction(st, transaction(20240304, "Take", 40, 0, FromFund));
    // February 30 has the right digits but is no date, so this one must be reported instead of
    // written.
    appendTransaction(st, transaction(20240230, "Nowhen", 1, Cash, Expense));
    appendTransaction(st, transaction(20240305, "Odd", 1, Cash, 9));
    return st;
}

TEST(Journal, OneEntryPerTransactionAndTheGoalsAsAMonthlyBudget) {
    const Journal j = ledgerJournal(oddLedger());
    // The budget entry leaves the amount of assets:budget open, and the journal program fills in
    // what balances it: 300 - 2000 = -1700, so 1700. The transactions come out by date, which puts
    // the lunch last although it is stored first.
    EXPECT_EQ(j.text,
              "; A Pursely ledger (budget file version 1.11), amounts in the ledger's currency.\n\n"
              "; The categories' goals, as a monthly budget.\n"
              "~ monthly\n"
              "    expenses:Food- take away  300.00\n"
              "    income:Pay  -2000.00\n"
              "    assets:budget\n\n"
              "2024-03-01 Wage, March\n"
              "    income:Pay  -2000.00\n"
              "    income:unsplit  -100.00\n"
              "    assets:checking  2100.00\n\n"
              "2024-03-02 Shop\n"
              "    expenses:Food- take away  20.25\n"
              "    expenses:unsplit  9.75\n"
              "    liabilities:credit card  -30.00\n\n"
              "2024-03-03 Save\n"
              "    assets:savings fund  100.00\n"
              "    assets:unspecified  -100.00\n\n"
              "2024-03-04 Take\n"
              "    assets:savings fund  -40.00\n"
              "    assets:unspecified  40.00\n\n"
              "2024-03-15 Lunch\n"
              "    expenses:Food- take away  12.50\n"
              "    assets:cash  -12.50\n\n");
    ASSERT_EQ(j.leftOut.size(), 2u);
    // The number is the place in the ledger, not in the export: lunch is 1, the wage 2, and Nowhen
    // the sixth one stored.
    EXPECT_EQ(j.leftOut[0], "Transaction 6 (Nowhen): the date 20240230 is no calendar date; left out.");
    EXPECT_EQ(j.leftOut[1], "Transaction 7 (Odd): the kind 9 is none of 1..4; left out.");
}

// account -> balance in cents, as the journal program reports them.
std::map<std::string, long long> balances(const std::string& journal, CommandResult& r) {
    // Error output is merged in so that a failed assertion can print it. The flags ask for full
    // account names and no total row, which leaves one CSV row per account.
    r = runCommand("hledger -f " + shellQuoted(journal) + " bal --flat -N -O csv 2>&1");
    std::map<std::string, long long> out;
    std::istringstream lines(r.output);
    std::string line;
    std::getline(lines, line);  // "account","balance"
    while (std::getline(lines, line)) {
        // Finds the closing quote of the account. In "assets:cash","-12.50" that is index 12, so
        // the account is the 11 characters from 1 and the balance the 6 from 15. Rows without this
        // separator, such as messages, are skipped.
        const std::size_t comma = line.find("\",\"");
        if (line.size() < 5 || comma == std::string::npos) continue;
        out[line.substr(1, comma - 1)] = std::llround(std::stod(line.substr(comma + 3, line.size() - comma - 4)) * 100);
    }
    return out;
}

long long cents(double v) {
    return std::llround(v * 100);
}

// The journal program's totals of the sample's export against the ledger's own.
TEST(Journal, TheJournalProgramReadsTheSampleWithTheLedgersTotals) {
    if (!haveTool("hledger")) GTEST_SKIP() << "hledger is not installed (scripts/setup installs it)";
    ScratchFolder scratch("pursely-journal");
    const std::string journal = scratch.path("export.journal");
    ASSERT_EQ(
        runCommand(std::string(PURSELY_CLI) + " export --format journal " + PURSELY_EXAMPLE + " > " + journal).status,
        0);
    CommandResult r;
    const std::map<std::string, long long> got = balances(journal, r);
    ASSERT_EQ(r.status, 0) << r.output;

    LedgerState st;
    fillPaymentNames(st);
    ASSERT_TRUE(readBudgetFile(st, PURSELY_EXAMPLE).opened);
    // Sets the fund balance that is compared with the savings fund account further down.
    deriveNamesAndFund(st);
    std::map<std::string, long long> want;
    long long balance = 0;  // the running balance after the last transaction
    for (int i = 1; i <= st.transactionCount; ++i) {
        const TransactionRecord& t = st.transactions(i);
        const long long amount = cents(t.amount);
        // Income and money taken from the fund raise the balance; expenses and money put into the
        // fund lower it.
        balance += t.kind == Income || t.kind == FromFund ? amount : -amount;
        if (t.kind != Expense && t.kind != Income) continue;
        long long covered = 0;
        for (int s = 1; s <= t.splitCount; ++s) {
            const CategoryRecord* c = splitCategoryRecord(st, t, s);
            // Each split of the sample must resolve to a category, since its name is read right
            // after this.
            ASSERT_NE(c, nullptr);
            const long long part = cents(t.splitAmt(s));
            want[journalCategoryAccount(t.kind == Income, c->name.trimmed())] += t.kind == Income ? -part : part;
            covered += part;
        }
        if (covered != amount) want[t.kind == Income ? "income:unsplit" : "expenses:unsplit"] += amount - covered;
    }
    // Guards against a sample that was read almost empty, where the loop below would pass with
    // little to compare.
    ASSERT_GT(want.size(), 20u);
    for (const auto& [account, total] : want) {
        // hledger leaves accounts with a zero balance out of its report, so they cannot be looked
        // up.
        if (total == 0) continue;
        ASSERT_TRUE(got.count(account)) << account << "\n" << r.output;
        EXPECT_EQ(got.at(account), total) << account;
    }
    ASSERT_TRUE(got.count(kJournalFundAccount));
    // The fund balance is a float added up step by step and may round differently from the
    // journal's decimal sum, so one cent of difference is allowed.
    EXPECT_LE(std::llabs(got.at(kJournalFundAccount) - cents(st.fundBalance)), 1);
    EXPECT_GT(got.at(kJournalFundAccount), 0);
    long long money = 0;  // what the payment accounts hold together
    for (const auto& [account, total] : got)
        if ((account.rfind("assets:", 0) == 0 || account.rfind("liabilities:", 0) == 0) &&
            account != kJournalFundAccount)
            money += total;
    // Moves to and from the fund count here as well, because their other side is a payment
    // account. With the odd ledger's figures: -12.50 + 2100 - 60 - 30 = 1997.50, the same as
    // adding its transactions one by one.
    EXPECT_EQ(money, balance);

    // Goal against spent, month by month.
    const CommandResult budget =
        runCommand("hledger -f " + journal + " bal --budget -M expenses:Groceries income:Salary 2>&1");
    ASSERT_EQ(budget.status, 0) << budget.output;
    // The budget report shows the goal at the end of a bracket, and the leading space keeps a
    // longer number such as 1520.00 from matching. The income goal is negative, like the income
    // itself.
    EXPECT_NE(budget.output.find(" 520.00]"), std::string::npos) << budget.output;
    EXPECT_NE(budget.output.find(" -4200.00]"), std::string::npos) << budget.output;
    EXPECT_NE(budget.output.find("Dec"), std::string::npos) << budget.output;
}

// Names that would end an account or start a comment still read back as the same totals.
TEST(Journal, TheJournalProgramReadsOddNames) {
    if (!haveTool("hledger")) GTEST_SKIP() << "hledger is not installed (scripts/setup installs it)";
    ScratchFolder scratch("pursely-journal");
    const std::string journal = scratch.write("odd.journal", ledgerJournal(oddLedger()).text);
    CommandResult r;
    const std::map<std::string, long long> got = balances(journal, r);
    ASSERT_EQ(r.status, 0) << r.output;
    // The whole map is compared, so an extra account fails too. Food is 12.50 + 20.25 = 32.75 and
    // the fund 100 - 40 = 60. Cash shows only the lunch, which proves the two left-out
    // transactions of 1 each are not in the journal. The monthly budget adds nothing to a plain
    // balance report.
    const std::map<std::string, long long> want = {
        {"assets:cash", -1250},        {"assets:checking", 210000},        {"assets:savings fund", 6000},
        {"assets:unspecified", -6000}, {"expenses:Food- take away", 3275}, {"expenses:unsplit", 975},
        {"income:Pay", -200000},       {"income:unsplit", -10000},         {"liabilities:credit card", -3000}};
    EXPECT_EQ(got, want) << r.output;
}

}  // namespace
