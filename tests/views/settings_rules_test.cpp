// The catalog editor's rules apart from its window: goal texts, typed goals and names.
#include <gtest/gtest.h>

#include <string>

#include "ledger/catalog.h"
#include "views/settings_rules.h"

namespace {

TEST(CatalogEdits, GoalCellsCentreTheDigitsInSixteenCharacters) {
    EXPECT_EQ(goalCellText(0), std::string(16, ' '));
    EXPECT_EQ(goalCellText(150), std::string(5, ' ') + "150" + std::string(5, ' '));
    EXPECT_EQ(goalCellText(-40), std::string(5, ' ') + "-40" + std::string(5, ' '));
    EXPECT_EQ(goalCellText(123456789), "123456789");  // 8 digits or more: no blanks
    EXPECT_EQ(centredGoalText("  7 "), std::string(7, ' ') + "7" + std::string(7, ' '));
}

TEST(CatalogEdits, TypedGoalsRoundHalfToEvenAndStayWithin32Bits) {
    const struct {
        const char* typed;
        std::int32_t goal;
    } cases[] = {
        {"150.5", 150}, {"151.5", 152}, {"...", 0}, {"", 0}, {"  42.4 ", 42}, {"0.5", 0}, {"99999999999", 2147483647},
        {"12abc", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(goalFromText(c.typed), c.goal) << c.typed;
}

TEST(CatalogEdits, NamesCompareTrimmedAndWithoutCase) {
    LedgerState s;
    insertCategory(s, 1, 1, "Groceries");
    insertCategory(s, 1, 2, "Rent");
    EXPECT_EQ(categoryKey("  GroCeries "), "groceries");
    EXPECT_EQ(findCategoryByKey(s, 1, "groceries"), 1);
    EXPECT_EQ(findCategoryByKey(s, 1, "rent"), 2);
    EXPECT_EQ(findCategoryByKey(s, 2, "rent"), 0);
    // A name longer than its field is cut to 29 bytes.
    insertCategory(s, 2, 1, std::string(40, 'x'));
    EXPECT_EQ(s.incomeCategories(1).name.raw(), std::string(29, 'x'));
    EXPECT_EQ(s.incomeCount, 1);
}

}  // namespace
