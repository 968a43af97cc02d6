// The statement fields: amounts, dates, names, and the suggestion search the import shares with the dialog.
#include <gtest/gtest.h>

#include "import/fields.h"
#include "ledger/suggestion.h"

namespace {

// The mark decides what a comma or a point means. With Point, "1,234.56" has a thousands comma,
// but "1,23.00" and "-4,50" are refused because the group after the comma is not three digits
// long. With Auto the text decides: "-1,200.00" is -1200 and "-42,17" is -42.17. Brackets and a
// trailing minus both make the amount negative.
TEST(StatementFields, Amounts) {
    struct Case {
        const char* text;
        DecimalMark mark;
        bool ok;
        double value;
    } cases[] = {
        {"-42.17", DecimalMark::Point, true, -42.17},
        {"1,234.56", DecimalMark::Point, true, 1234.56},
        {"-1,234,567.8", DecimalMark::Point, true, -1234567.8},
        {"1.234,56", DecimalMark::Comma, true, 1234.56},
        {"-4,50", DecimalMark::Comma, true, -4.5},
        {"(12.00)", DecimalMark::Point, true, -12},
        {"12.00-", DecimalMark::Point, true, -12},
        {"$ -3.10", DecimalMark::Point, true, -3.1},
        {"-\xE2\x82\xAC"
         "5,00",
         DecimalMark::Comma, true, -5},
        {"+7", DecimalMark::Point, true, 7},
        {".5", DecimalMark::Point, true, 0.5},
        {"-1,200.00", DecimalMark::Auto, true, -1200},
        {"-42,17", DecimalMark::Auto, true, -42.17},
        {"abc", DecimalMark::Point, false, 0},
        {"12.3.4", DecimalMark::Point, false, 0},
        {"1,23.00", DecimalMark::Point, false, 0},
        {"12 eur", DecimalMark::Point, false, 0},
        {"", DecimalMark::Point, false, 0},
        {"-", DecimalMark::Point, false, 0},
        {"1e5", DecimalMark::Point, false, 0},
        {"-4,50", DecimalMark::Point, false, 0},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(parseAmount(c.text, c.mark, v), c.ok) << c.text;
        // The value is compared only for texts that are accepted; for the refused ones the 0 in
        // the table is a filler.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // A mark is needed when the text reads under it but not under the other one. "-4,50" fails
    // with Point, while "1,234" is 1.234 with Comma and 1234 with Point.
    EXPECT_TRUE(amountNeedsMark("-4,50", DecimalMark::Comma));
    EXPECT_FALSE(amountNeedsMark("1,234", DecimalMark::Comma));  // reads either way
}

// Dates come back as the number yyyymmdd, and 0 means refused. Under Auto, slashes are read month
// first, so "31/12/2025" needs Dmy, while dots are read day first. A leading four-digit year wins
// even over Dmy. Short years fall in either century: 26 is 2026 and 99 is 1999.
TEST(StatementFields, Dates) {
    struct Case {
        const char* text;
        DateOrder order;
        std::int32_t date;
    } cases[] = {
        {"12/31/2025", DateOrder::Auto, 20251231}, {"12/31'25", DateOrder::Auto, 20251231},
        {" 1/ 2'26", DateOrder::Auto, 20260102},   {"1/2/99", DateOrder::Auto, 19990102},
        {"31/12/2025", DateOrder::Dmy, 20251231},  {"31/12/2025", DateOrder::Auto, 0},
        {"2025-12-31", DateOrder::Dmy, 20251231},  {"20251231", DateOrder::Auto, 20251231},
        {"31.12.2025", DateOrder::Auto, 20251231}, {"2025-12-31T10:00:00", DateOrder::Auto, 20251231},
        {"2024-02-29", DateOrder::Auto, 20240229}, {"2025-02-29", DateOrder::Auto, 0},
        {"13/13/2025", DateOrder::Auto, 0},        {"2025-12", DateOrder::Auto, 0},
        {"yesterday", DateOrder::Auto, 0},         {"1/2/3/4", DateOrder::Auto, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDate(c.text, c.order), c.date) << c.text;

    // The format has to account for the whole text: a different separator or a trailing " x" gives
    // 0.
    EXPECT_EQ(parseDateFormat("31.12.2025", "%d.%m.%Y"), 20251231);
    EXPECT_EQ(parseDateFormat("Dec  3 25", "%b %e %y"), 20251203);
    EXPECT_EQ(parseDateFormat("3 December 2025", "%d %B %Y"), 20251203);
    EXPECT_EQ(parseDateFormat("2025/12/31", "%d.%m.%Y"), 0);
    EXPECT_EQ(parseDateFormat("31.12.2025 x", "%d.%m.%Y"), 0);

    // "01/02/2026" fits both orders and settles nothing; "13/02/2026" can only be day first, since
    // there is no month 13. The later "02/14/2026" can only be month first and contradicts it.
    DateOrderGuess guess;
    for (const char* d : {"01/02/2026", "13/02/2026"}) guess.see(d);
    EXPECT_EQ(guess.order(), DateOrder::Dmy);
    guess.see("02/14/2026");
    EXPECT_EQ(guess.order(), DateOrder::Auto);  // both seen: no guess
}

// Names come in as UTF-8 and go out as Windows-1252, where the euro sign is the single byte 0x80.
// A character with no place there becomes one "?", and replaced counts characters, not bytes: two
// of three bytes each give 2. Runs of blanks shrink to one, and double quotes turn single without
// being counted.
TEST(StatementFields, Names) {
    struct Case {
        const char* utf8;
        std::size_t limit;
        const char* name;
        int replaced;
    } cases[] = {
        {"  Oak Lane \t  Rentals ", 40, "Oak Lane Rentals", 0},
        {"Pizza \"Palace\"", 40, "Pizza 'Palace'", 0},
        {"Caf\xC3\xA9 \xE2\x82\xAC", 40, "Caf\xE9 \x80", 0},
        {"\xE6\x9D\xB1\xE4\xBA\xAC Sushi", 40, "?? Sushi", 2},
        {"line\r\nbreak\x1A", 40, "line break", 0},
        {"abcdefghij abcdefghij", 11, "abcdefghij", 0},
        {"bad \xFF byte", 40, "bad ? byte", 1},
    };
    for (const Case& c : cases) {
        int replaced = 0;
        EXPECT_EQ(ledgerText(c.utf8, c.limit, replaced), c.name) << c.utf8;
        EXPECT_EQ(replaced, c.replaced) << c.utf8;
    }
    EXPECT_EQ(asUtf8("Caf\xE9"), "Caf\xC3\xA9");  // Windows-1252 read as such
    EXPECT_EQ(asUtf8("\xEF\xBB\xBF"
                     "Caf\xC3\xA9"),
              "Caf\xC3\xA9");  // UTF-8 kept, its mark dropped
}

// The halving search gives what the dialog's walk from the top shows for a fresh search.
TEST(Suggestion, FirstSuggestionIsTheDialogsFreshSearch) {
    // The names are in order without regard to case, "corner market" before "Corner Shop", because
    // a halving search finds its place only in a sorted list.
    LedgerState st;
    const char* names[] = {"Bakery",     "Cafe",      "Cafe Lumen", "corner market", "Corner Shop",
                           "Fuel",       "Fuel stop", "Gas",        "Pizza Palace",  "Salary Dana",
                           "Salary Sam", "Savings",   "\xC9picerie"};
    st.transactionNames.recreate(0);
    for (const char* n : names) st.transactionNames.pushBack(n);
    // The count is kept apart from the array and has to be set to match it.
    st.transactionNameCount = static_cast<int>(std::size(names));
    // The typed texts cover other cases of letters, several names with the same start, no match,
    // nothing typed, blanks around the text, an accented letter, and a text longer than the name
    // it begins with.
    for (const char* typed : {"ca", "CAFE L", "cor", "corner s", "fu", "fuel stop", "g", "ga", "sal", "salary s", "zz",
                              "a", "", "  sav ", "\xE9pi", "Pizza Palace pizza", "Bakery"}) {
        // A new state for each text, so that nothing from the search before can affect the result
        // being compared.
        SuggestionState fresh;
        searchSuggestion(st, fresh, typed);
        EXPECT_EQ(firstSuggestion(st, typed), fresh.suggestion) << typed;
    }
}

}  // namespace
