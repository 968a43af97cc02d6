// The Search window as the user works it: what a key finds, the results view it leaves, Enter, Cancel.
#include <limits>

#include "results_test_support.h"
#include "tests/support/layout_check.h"
#include "tools/budget_generator.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace resultstest;

namespace {

const std::vector<Category> kExpenses = {{"Groceries"}, {"Rent"}, {"Fuel"}, {"Dining"}};
const std::vector<Category> kIncomes = {{"Salary"}, {"Refunds"}};

// Array order on purpose unlike date order.
const std::vector<Tx> kLedger = {
    {20240315, "Food", 12.5f, Expense, Cash, {{1, 12.5f}}},             // 1
    {20230101, "FOOD", 30, Expense, Check, {{1, 30}}},                  // 2
    {20240210, "Seafood", 40.25f, Expense, CreditCard, {{4, 40.25f}}},  // 3
    {20240301, "Landlord", 700, Expense, Check, {{2, 690}, {4, 10}}},   // 4: the "Rent" category field
    {20220315, "Rent", 650, Expense, Check, {}},                        // 5: a name only
    {20240601, "  Gas", 40, Expense, DebitCard, {{3, 40}}},             // 6: blanks before the name
    {20241115, "Transfer", 100, ToFund, NoPayment, {}},                 // 7
    {20240115, "Pay day", 2000, Income, NoPayment, {{1, 2000}}},        // 8: income category 1 is Salary
    {20231231, "Income tax", 300, Expense, Check, {}},                  // 9
    {20230704, "Caf\xE9 Bleu", 8.75f, Expense, Cash, {{4, 8.75f}}},     // 10
};

struct SearchCase {
    std::string key;
    std::vector<int> found;  // array positions, in the order listed
};

TEST_F(UiTest, SearchFindsTheKeyInTheCombinedTextOfEachTransaction) {
    const SearchCase cases[] = {
        {"food", {1, 2, 3}},            // any letter case, inside a word
        {"FOOD", {1, 2, 3}},            // the key is lower-cased too
        {"rent", {4, 5}},               //
        {"rent ", {4}},                 // the blank comes from the stored category name, never after a trimmed name
        {"03-15", {1, 5}},              // dates as MM-DD-YYYY
        {"12.50", {1}},                 // amounts as 0.00
        {"-2024", {1, 3, 4, 6, 7, 8}},  // a year; array order, not date order
        {"gas40", {6}},                 // across the end of the name and the amount
        {"none", {}},                   // payment 6 adds no text
        {"income", {9}},                // the kind is not searched
        {"salary", {8}},                // an income's splits name income categories ...
        {"groceries", {1, 2}},          // ... so expense category 1 is not found through it
        {"checkrent", {4}},             // payment, then the first split's category
        {"rent" + std::string(25, ' ') + "690.00", {4}},  // the whole 29-byte field, then the split's amount
        {"06-01-2024gas40.00", {6}},                      // date, the name trimmed at both ends, amount
        {"caf\xC9", {10}},                                // accented capitals of the code page
        {"no such thing", {}},
    };
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        for (const SearchCase& c : cases) {
            SCOPED_TRACE(c.key);
            search(w, c.key);
            EXPECT_FALSE(tk::isWindow(searchWindow));
            EXPECT_EQ(tk::title(w), "Matching Transactions Found");
            EXPECT_EQ(tk::text(w, kExitButton), "Back");
            EXPECT_THAT(rowMap(), ElementsAreArray(c.found));
        }
    });
}

// Dates are searched as the list shows them, whatever their number of digits.
TEST(TransactionSearchText, StartsWithTheDateAsShownThenTheTrimmedName) {
    LedgerState state;
    fillPaymentNames(state);
    for (std::int32_t date : {20240315, 10000101, 99991231, 9991231, 5, 0, -20240315, 123456789, 2147483647}) {
        SCOPED_TRACE(date);
        TransactionRecord t;
        t.date = date;
        t.name.set(" Fee ");
        t.amount = 2;
        std::string text;
        buildTransactionSearchText(state, t, text);
        EXPECT_EQ(text, dateText(date) + "fee2.00");
    }
}

// The scan, cut into pieces and skipping the numbers for keys that hold none, finds exactly what a plain
// look through every transaction's whole text finds: keys cut from real texts at every kind of place.
TEST(TransactionSearch, FindsWhatTheWholeTextOfEachTransactionHolds) {
    GeneratorOptions options;
    options.transactions = 30000;
    LedgerState state = generateLedger(options);
    fillPaymentNames(state);
    state.transactions(7).name.set("  Odd-name 7.5 ");
    state.transactions(9).splitCat(1) = 250;  // no category of that id: only its amount counts
    std::vector<std::string> keys = {"groceries", "cashgro", "e-", "t c", ".00", "-20", "0", "odd-n", "7.5c", " "};
    std::string text;
    for (int i = 1; i <= 40; ++i) {
        buildTransactionSearchText(state, state.transactions(i * 701), text);
        const std::size_t at = (i * 7) % text.size();
        keys.push_back(text.substr(at, 2 + i % 9));
    }
    std::vector<std::string> texts(static_cast<std::size_t>(state.transactionCount));
    for (int i = 1; i <= state.transactionCount; ++i)
        buildTransactionSearchText(state, state.transactions(i), texts[static_cast<std::size_t>(i - 1)]);
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        std::vector<std::int32_t> expected;
        for (int i = 1; i <= state.transactionCount; ++i)
            if (texts[static_cast<std::size_t>(i - 1)].find(key) != std::string::npos) expected.push_back(i);
        EXPECT_EQ(findMatchingTransactions(state, key), expected);
    }
}

// Amounts are searched as the list shows them, signs, halves of cents and overflows included.
TEST(TransactionSearchText, AmountsReadAsTheyAreShown) {
    LedgerState state;
    fillPaymentNames(state);
    const float amounts[] = {2,
                             -0.001f,
                             -0.005f,
                             -12.5f,
                             0.005f,
                             0.015f,
                             0.125f,
                             99999.99f,
                             1e12f,
                             3e38f,
                             -3e38f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    for (float a : amounts) {
        SCOPED_TRACE(a);
        TransactionRecord t;
        t.date = 20240315;
        t.name.set("Fee");
        t.amount = a;
        t.splitCount = 1;
        t.splitAmt(1) = -a;
        std::string text;
        buildTransactionSearchText(state, t, text);
        EXPECT_EQ(text, "03-15-2024fee" + moneyText(a) + moneyText(-a));
    }
}

TEST_F(UiTest, SearchResultRowsUseTheirOwnPadsAndLeaveTheBalanceEmpty) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        search(w, "food");
        ASSERT_EQ(rowCount(), 3);
        EXPECT_EQ(rawCell(3, 1), "02-10-2024");
        EXPECT_EQ(rawCell(3, 2), "Seafood");
        EXPECT_EQ(mainCell(3, 2), tk::padText(w, kMainList, "Seafood", 187));
        EXPECT_EQ(mainCell(3, 3), tk::padText(w, kMainList, "40.25", -68));
        EXPECT_NE(mainCell(3, 2), tk::padText(w, kMainList, "Seafood", 220));
        EXPECT_EQ(mainCell(3, 4), "Credit card");
        EXPECT_EQ(mainCell(3, 5), "Expense");
        EXPECT_THAT(balances(), ElementsAre("", "", ""));

        tk::testing::click(w, kExitButton);  // Back
        EXPECT_EQ(tk::title(w), "Pursely - Ver 1.11");
        EXPECT_EQ(tk::text(w, kExitButton), "Exit program");
        EXPECT_EQ(rowCount(), 10);
        EXPECT_EQ(rawCell(1, 2), "Transfer");
        EXPECT_NE(rawCell(1, 6), "");
    });
}

TEST_F(UiTest, SearchWindowLayoutAndItsEmptyTextCancelAndCloseBox) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        tk::testing::menuCommand(w, kCmdSearch);
        const tk::Window s = searchWindow;
        ASSERT_TRUE(tk::isWindow(s));
        EXPECT_EQ(tk::title(s), "Search");
        int cw = 0, ch = 0;
        tk::clientSize(s, cw, ch);
        EXPECT_EQ(cw, 250);
        EXPECT_EQ(ch, 120);
        layoutcheck::expectPlaced(s, {{-1, "Find:", 10, 22, 30, 16},
                                      {kSearchTextBox, "", 45, 20, 180, 22},
                                      {kSearchButton, "Search", 80, 80, 70, 30},
                                      {tk::IDCANCEL, "Cancel", 155, 80, 70, 30}});
        // Centred in the work area.
        int ax, ay, aw, ah, ox, oy, fw, fh;
        tk::workArea(ax, ay, aw, ah);
        tk::clientOrigin(s, ox, oy);
        tk::frameExtents(s, fw, fh);
        EXPECT_NEAR(ox, ax + (aw - cw) / 2, fw / 2 + 1);
        EXPECT_NEAR(oy, ay + (ah - ch) / 2, fh + 1);
        EXPECT_EQ(tk::focusedControl(s), kSearchTextBox);

        tk::testing::click(s, kSearchButton);  // nothing typed: nothing happens
        EXPECT_TRUE(tk::isWindow(s));
        EXPECT_EQ(tk::title(w), "Pursely - Ver 1.11");
        EXPECT_EQ(rowCount(), 10);
        tk::testing::typeText(s, kSearchTextBox, "food");
        tk::testing::click(s, tk::IDCANCEL);
        EXPECT_FALSE(tk::isWindow(s));
        EXPECT_EQ(rowCount(), 10);
        EXPECT_EQ(tk::text(w, kExitButton), "Exit program");

        tk::testing::menuCommand(w, kCmdSearch);
        ASSERT_NE(searchWindow, s);
        tk::testing::closeBox(searchWindow);
        EXPECT_FALSE(tk::isWindow(searchWindow));
        EXPECT_EQ(tk::title(w), "Pursely - Ver 1.11");
    });
}

TEST_F(UiTest, EnterSearchesFromTheSearchWindowAndFromTheMainWindow) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        tk::testing::menuCommand(w, kCmdSearch);
        tk::testing::typeText(searchWindow, kSearchTextBox, "gas");
        tk::testing::pressKey(searchWindow, kSearchTextBox, tk::VK_RETURN);
        EXPECT_FALSE(tk::isWindow(searchWindow));
        EXPECT_THAT(rowMap(), ElementsAre(6));

        // The main window stays usable while a Search window is open; its Enter presses that window's Search.
        tk::testing::menuCommand(w, kCmdSearch);
        const tk::Window older = searchWindow;
        tk::testing::typeText(older, kSearchTextBox, "rent");
        tk::testing::menuCommand(w, kCmdSearch);
        const tk::Window newer = searchWindow;
        EXPECT_NE(newer, older);
        tk::testing::typeText(newer, kSearchTextBox, "salary");
        tk::testing::click(w, kExitButton);  // Back, with two Search windows open
        EXPECT_EQ(rowCount(), 10);
        tk::testing::pressKey(w, kMainList, tk::VK_RETURN);
        EXPECT_FALSE(tk::isWindow(newer));
        EXPECT_TRUE(tk::isWindow(older));  // the handle names the newer window only
        EXPECT_THAT(rowMap(), ElementsAre(8));
        tk::testing::pressKey(w, kMainList, tk::VK_RETURN);  // the newer one is gone: nothing happens
        EXPECT_THAT(rowMap(), ElementsAre(8));
        tk::endDialog(older);
    });
}

TEST_F(UiTest, SearchScansTheLedgerAsItIsWhenSearchIsPressed) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        tk::testing::menuCommand(w, kCmdSearch);
        const tk::Window s = searchWindow;
        tk::testing::typeText(s, kSearchTextBox, "seafood");
        // The first Seafood is deleted from the main window while the Search window waits.
        tk::listSelectRow(w, kMainList, [] {
            for (int r = 1; r <= rowCount(); ++r)
                if (ledger.rowToRecord(r) == 3) return r;
            return 0;
        }());
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kDeleteButton);
        appendTransaction(ledger, record({20250101, "Seafood platter", 55, Expense, Cash, {{4, 55}}}));
        tk::testing::click(s, kSearchButton);
        EXPECT_THAT(rowMap(), ElementsAre(10));
        EXPECT_EQ(rawCell(1, 2), "Seafood platter");
    });
}

TEST_F(UiTest, DeleteFromASearchResultDeletesThatTransaction) {
    run("", [&](tk::Window w) {
        loadLedger(kExpenses, kIncomes, kLedger);
        search(w, "food");
        tk::listSelectRow(w, kMainList, 2);  // FOOD, position 2
        tk::testing::queueMessageBoxAnswer(tk::IDYES);
        tk::testing::click(w, kDeleteButton);
        ASSERT_EQ(ledger.transactionCount, 9);
        EXPECT_THAT(names(), ElementsAre("Food", "Seafood"));
        EXPECT_THAT(rowMap(), ElementsAre(1, 2));
        EXPECT_EQ(ledger.transactions(2).name.trimmed(), "Seafood");
        for (int i = 1; i <= ledger.transactionCount; ++i) EXPECT_NE(ledger.transactions(i).name.trimmed(), "FOOD");
    });
}

}  // namespace
