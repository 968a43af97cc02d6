/*
 * Feeds category templates to the ledger reader and checks the expense and income catalogs it
 * leaves in a LedgerState. A template starts with two counts, followed by the expense names and
 * then the income names. Apart from the last two tests, which read through st.templatePath, the
 * input is a string in memory. Each test starts from a fresh state and checks the catalogs, the
 * list of repairs in the ReadReport, or both.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ledger/ledger.h"

namespace {

TEST(CategoryTemplate, NamesOnLinesOrJoinedByCommas) {
    const char* files[] = {
        "3,2\r\nFood\r\n\"Rent, flat\"\r\nCar\r\nSalary\r\nGifts\r\n",
        "3\r\n2\r\nFood,\"Rent, flat\",Car\r\nSalary,Gifts",
        "3,2\nFood\n\"Rent, flat\"\nCar\nSalary\nGifts\n",
    };
    // The three layouts must give the same catalogs: a name per line, names joined by commas
    // without a final line end, and bare LF. The quotes keep the comma of "Rent, flat" inside one
    // name.
    for (const char* f : files) {
        LedgerState st;
        // Set beforehand so that the 0 checked below shows that reading clears it.
        st.dirty = 1;
        const ReadReport r = readCategoryTemplateBuffer(st, f);
        EXPECT_TRUE(r.repairs.empty()) << f;
        ASSERT_EQ(st.expenseCount, 3) << f;
        ASSERT_EQ(st.incomeCount, 2) << f;
        EXPECT_EQ(st.expenseCategories(2).name.trimmed(), "Rent, flat");
        EXPECT_EQ(st.expenseCategories(3).name.trimmed(), "Car");
        EXPECT_EQ(st.incomeCategories(2).name.trimmed(), "Gifts");
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(st.expenseCategories(i).id, i);
            EXPECT_EQ(st.expenseIndexById(i), i);
            EXPECT_EQ(st.expenseCategories(i).goal, 0);
        }
        EXPECT_EQ(st.dirty, 0);
    }
}

TEST(CategoryTemplate, CountsRoundToTheNearestHalvesToEven) {
    LedgerState st;
    // 2.5 goes to the even 2 and 1.6 to 2. With 3 expenses, Salary would land among them and Gifts
    // would become the first income name.
    readCategoryTemplateBuffer(st, "2.5,1.6\r\nFood,Rent\r\nSalary,Gifts\r\n");
    EXPECT_EQ(st.expenseCount, 2);
    ASSERT_EQ(st.incomeCount, 2);
    EXPECT_EQ(st.incomeCategories(2).name.trimmed(), "Gifts");
}

TEST(CategoryTemplate, ShortFileGivesEmptyNamesLongNamesAreCut) {
    LedgerState st;
    // Six names are announced and two are present, the second with 35 characters, of which 29 are
    // kept.
    const ReadReport r = readCategoryTemplateBuffer(st, "4,2\r\nFood\r\n" + std::string(35, 'x') + "\r\n");
    ASSERT_EQ(st.expenseCount, 4);
    ASSERT_EQ(st.incomeCount, 2);
    EXPECT_EQ(st.expenseCategories(2).name.trimmed(), std::string(29, 'x'));
    EXPECT_EQ(st.expenseCategories(3).name.trimmed(), "");
    EXPECT_EQ(st.incomeCategories(2).name.trimmed(), "");
    EXPECT_EQ(st.incomeCategories(2).id, 2);
    EXPECT_EQ(r.repairs.size(), 3u);  // a cut name, and both catalogs cut short
}

TEST(CategoryTemplate, LeavesTransactionsAloneAndRepeatsTheSame) {
    LedgerState st;
    st.transactions.recreate(2);
    st.transactionCount = 2;
    st.fundBalance = 5;
    const std::string t = "2,1\r\nA\r\nB\r\nC\r\n";
    readCategoryTemplateBuffer(st, t);
    // The second read must replace the catalogs: appending would give 4 expenses instead of 2.
    readCategoryTemplateBuffer(st, t);
    EXPECT_EQ(st.expenseCount, 2);
    EXPECT_EQ(st.expenseCategories(2).id, 2);
    EXPECT_EQ(st.transactionCount, 2);
    EXPECT_EQ(st.fundBalance, 5.0f);
}

TEST(CategoryTemplate, HugeOrNegativeCounts) {
    LedgerState st;
    const ReadReport r = readCategoryTemplateBuffer(st, "2000000000,-3\r\nA\r\nB\r\n");
    EXPECT_EQ(st.expenseCount, 2);
    // The array itself holds 2 entries, so the announced two billion never sets its size. The -3
    // is taken as 0.
    EXPECT_EQ(st.expenseCategories.size(), 2);
    EXPECT_EQ(st.incomeCount, 0);
    EXPECT_EQ(r.repairs.size(), 2u);
}

// The template's own words for each repair, now that its catalogs go through the budget reader's.
TEST(CategoryTemplate, RepairsInTheTemplatesWords) {
    const struct {
        const char* bytes;
        const char* repair;
    } cases[] = {
        {"2000000000,0\r\nA\r\n",
         "The template announces 2000000000 expense categories, more than it could hold; only the names present "
         "were read."},
        {"3,0\r\nA\r\n", "The template ended before all 3 expense names; the missing names are empty."},
        {"1,0\r\nA\r\n\x1a\r\n", "2 bytes after the end-of-file mark (Ctrl-Z) were ignored."},
        {"1,0\r\nA\r\nB\r\n", "There is more in the template after the last name; it was ignored."},
        {"abc,1\r\nA\r\n", "The count of expense categories holds no number; read as 0."},
    };
    for (const auto& c : cases) {
        LedgerState st;
        const ReadReport r = readCategoryTemplateBuffer(st, c.bytes);
        // Each input has a single flaw, so a second repair would mean that one problem was
        // reported twice.
        ASSERT_EQ(r.repairs.size(), 1u) << c.bytes;
        EXPECT_EQ(r.repairs[0], c.repair);
    }
}

TEST(CategoryTemplate, MissingFileGivesEmptyCatalogs) {
    LedgerState st;
    st.templatePath = "/nonexistent/Pursely.ini";
    const ReadReport r = readCategoryTemplate(st);
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(st.expenseCount, 0);
    EXPECT_EQ(st.incomeCount, 0);
}

TEST(CategoryTemplate, TheShippedTemplate) {
    LedgerState st;
    st.templatePath = PURSELY_TEMPLATE;
    const ReadReport r = readCategoryTemplate(st);
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.repairs.empty());
    EXPECT_EQ(st.expenseCount, 21);
    EXPECT_EQ(st.incomeCount, 7);
    for (int i = 1; i <= st.expenseCount; ++i) EXPECT_FALSE(st.expenseCategories(i).name.trimmed().empty()) << i;
    for (int i = 1; i <= st.incomeCount; ++i) EXPECT_FALSE(st.incomeCategories(i).name.trimmed().empty()) << i;
    // Binary mode keeps the CR bytes, which a text-mode read may drop on some platforms.
    std::ifstream in(PURSELY_TEMPLATE, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "line end without CR at " << i;
    }
}

}  // namespace
