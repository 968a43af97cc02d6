/*
 * Builds two kinds of sample ledger from a seed: a bulk one of any requested length with randomly
 * drawn entries, and one household's year with fixed monthly bills, random small purchases and
 * hand-written one-off events. Both start from the same default catalogs and then make each
 * transaction in two steps, the bare record first and its category splits after. All randomness in
 * a run comes from one engine seeded by the caller, so the order of the draws is part of the
 * result: adding, removing or moving one changes the entries after it. Categories are referred to
 * by 1-based ids that double as positions in the catalogs.
 */
#include "tools/budget_generator.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The order fixes the ids: entry i - 1 becomes category i, so "Rent or mortgage" at index 2 is
// category 3. Keep it in step with Expense_ and with both goals arrays.
const char* const kExpenseNames[21] = {"Groceries",
                                       "Eating out",
                                       "Rent or mortgage",
                                       "Electricity",
                                       "Gas and heating",
                                       "Water",
                                       "Phone and internet",
                                       "Insurance",
                                       "Car and fuel",
                                       "Public transport",
                                       "Health and pharmacy",
                                       "Clothing",
                                       "Childcare and school",
                                       "Household goods",
                                       "Home repairs",
                                       "Entertainment",
                                       "Subscriptions",
                                       "Gifts and donations",
                                       "Holidays",
                                       "Personal care",
                                       "Miscellaneous"};
const char* const kIncomeNames[7] = {"Salary",         "Second job", "Benefits",    "Interest",
                                     "Gifts received", "Refunds",    "Other income"};

// Ids into the expense catalog, starting at 1 to match its indexing. A new category needs the same
// position in kExpenseNames, and the literal 21 used for sizes and loops has to grow with it.
enum Expense_ {
    Groceries = 1,
    EatingOut,
    Rent,
    Electricity,
    GasHeating,
    Water,
    Phone,
    Insurance,
    Car,
    Transport,
    Health,
    Clothing,
    School,
    Household,
    Repairs,
    Fun,
    Subscriptions,
    Gifts,
    Holidays,
    Care,
    Misc
};
// These numbers overlap with Expense_: 1 is Salary here and Groceries there. A split stores only
// the number, so the enumerator must suit the kind of the transaction it goes into.
enum Income_ { Salary = 1, SecondJob, Benefits, Interest, GiftsReceived, Refunds, OtherIncome };

// Shops and payees by the category they mostly book to, with a typical amount range.
struct Payee {
    const char* name;
    int category;
    // Passed to money() as its bounds, so low must not exceed high.
    float low, high;
};
// Rows are picked by index % row count, so adding or reordering rows gives a different ledger for
// the same seed.
const Payee kPayees[] = {
    {"Corner Market", Groceries, 8, 60},
    {"FreshWay Supermarket", Groceries, 25, 180},
    {"Farmers market", Groceries, 10, 45},
    {"Baker's Dozen", Groceries, 3, 15},
    {"Pizza Palace", EatingOut, 15, 45},
    {"Noodle Bar", EatingOut, 10, 35},
    {"Cafe Lumen", EatingOut, 4, 18},
    {"City Power", Electricity, 45, 140},
    {"Northgas", GasHeating, 30, 160},
    {"Waterworks", Water, 20, 60},
    {"Telco Mobile", Phone, 20, 55},
    {"Fibernet", Phone, 30, 60},
    {"Shield Insurance", Insurance, 40, 120},
    {"Fuel stop", Car, 30, 80},
    {"Auto service", Car, 80, 600},
    {"Metro card", Transport, 20, 90},
    {"Pharmacy", Health, 5, 60},
    {"Dr. office copay", Health, 15, 40},
    {"Outfitters", Clothing, 20, 150},
    {"Shoe store", Clothing, 30, 120},
    {"School supplies", School, 10, 80},
    {"Daycare", School, 300, 700},
    {"Hardware store", Repairs, 10, 200},
    {"Home goods", Household, 10, 120},
    {"Cinema", Fun, 12, 45},
    {"Bookshop", Fun, 8, 40},
    {"Streaming", Subscriptions, 8, 20},
    {"Music club", Subscriptions, 5, 15},
    {"Charity", Gifts, 10, 100},
    {"Birthday present", Gifts, 15, 80},
    {"Travel agency", Holidays, 200, 1500},
    {"Hair salon", Care, 20, 70},
    {"Post office", Misc, 2, 20},
};
const char* const kPlaces[] = {"North",    "South",    "East",   "West",    "Central", "Riverside",
                               "Hillside", "Old Town", "Harbor", "Station", "Park",    "Mall"};

float money(std::mt19937& rng, float low, float high) {
    std::uniform_real_distribution<float> d(low, high);
    return static_cast<float>(static_cast<int>(d(rng) * 100.0f + 0.5f)) / 100.0f;
}

// The month must be 1..12 because it indexes the table directly. The century rule matters as the
// bulk ledger can run over many years: 1900 has 28 days in February, 2000 has 29.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Packs a date as yyyymmdd, so 5 March 2024 is 20240305. Comparing two such numbers compares the
// dates, which the final sort of the household year relies on.
std::int32_t dateOf(int year, int month, int day) {
    return year * 10000 + month * 100 + day;
}

// Fills everything except the splits, which the callers add afterwards with split(). Payment and
// kind are narrowed to one byte each.
TransactionRecord record(std::int32_t date, const std::string& name, float amount, int payment, int kind) {
    TransactionRecord t;
    t.date = date;
    t.name.set(name);
    t.amount = amount;
    t.payment = static_cast<std::uint8_t>(payment);
    t.kind = static_cast<std::uint8_t>(kind);
    return t;
}

// Appends one split. The count goes up first because the split accessors are 1-based, so the first
// split lands in slot 1. A fifth split is dropped silently, and its amount would then be missing
// from the total of the splits.
void split(TransactionRecord& t, int category, float amount) {
    if (t.splitCount >= 4) return;
    t.splitCount += 1;
    t.splitCat(t.splitCount) = static_cast<std::uint8_t>(category);
    t.splitAmt(t.splitCount) = amount;
}

// Splits the whole amount over 1..parts categories, the first one the payee's own.
void splitOver(std::mt19937& rng, TransactionRecord& t, int first, int parts, int catalogSize) {
    // What is still to be assigned. Each part but the last takes 60 percent of it, cut to whole
    // cents, and the last takes the rest: 100.00 over three parts gives 60.00, 24.00 and 16.00.
    float left = t.amount;
    for (int j = 1; j <= parts; ++j) {
        // Later categories are drawn from 1..catalogSize without looking at earlier ones, so the
        // same category can occur twice in one transaction.
        int category = j == 1 ? first : 1 + static_cast<int>(rng() % static_cast<unsigned>(catalogSize));
        float part = j == parts ? left : static_cast<float>(static_cast<int>(left * 60.0f)) / 100.0f;
        // Rounding back to cents after each subtraction keeps float error from building up in the
        // remainder that the last part receives.
        left = static_cast<float>(static_cast<int>((left - part) * 100.0f + 0.5f)) / 100.0f;
        split(t, category, part);
    }
}

}  // namespace

// Recreates both catalogs with ids 1..21 and 1..7, each id equal to its position. The index maps
// are rebuilt last, when names, ids and counts are all in place.
void fillDefaultCatalogs(LedgerState& st) {
    st.expenseCategories.recreate(21);
    for (int i = 1; i <= 21; ++i) {
        CategoryRecord& c = st.expenseCategories(i);
        c.name.set(kExpenseNames[i - 1]);
        c.id = i;
    }
    st.expenseCount = 21;
    st.incomeCategories.recreate(7);
    for (int i = 1; i <= 7; ++i) {
        CategoryRecord& c = st.incomeCategories(i);
        c.name.set(kIncomeNames[i - 1]);
        c.id = i;
    }
    st.incomeCount = 7;
    rebuildIndexMaps(st);
}

// The first entry is the opening balance; the rest are drawn one by one with dates that never go
// backwards, so no sort is needed at the end.
LedgerState generateLedger(const GeneratorOptions& o) {
    LedgerState st;
    fillDefaultCatalogs(st);
    const int goals[21] = {600, 150, 1200, 90, 80, 40, 70, 100, 250, 60, 50, 80, 300, 60, 100, 80, 30, 50, 150, 40, 50};
    for (int i = 1; i <= 21; ++i) {
        st.expenseCategories(i).goal = goals[i - 1];
        st.expenseCategories(i).essential = i <= 11 ? 1 : 0;
        st.expenseCategories(i).fixed = (i == Rent || i == Insurance || i == Subscriptions) ? 1 : 0;
        st.expenseCategories(i).automatic = (i == Rent || i == Subscriptions) ? 1 : 0;
    }
    std::mt19937 rng(o.seed);
    // Without an explicit count there is one name per ten transactions, but at least 50: 200
    // transactions give 50 names, 10000 give 1000.
    const int distinct = o.distinctNames > 0 ? o.distinctNames : std::max(50, o.transactions / 10);
    const int payees = static_cast<int>(sizeof kPayees / sizeof kPayees[0]);
    const int places = static_cast<int>(sizeof kPlaces / sizeof kPlaces[0]);

    // Numbered branches give as many distinct names as asked for: "Corner Market 17".
    auto payeeName = [&](int index) {
        const Payee& p = kPayees[index % payees];
        // With 33 payees and 12 places, indexes 0..32 are the plain names, 33 is "Corner Market
        // North", and numbering starts at index 429 with "Corner Market 1". The index alone
        // decides the name, so equal indexes repeat a payee.
        const int variant = index / payees;
        if (variant == 0) return std::string(p.name);
        if (variant <= places) return std::string(p.name) + " " + kPlaces[variant - 1];
        return std::string(p.name) + " " + std::to_string(variant - places);
    };

    st.transactions.reserve(o.transactions);
    // Takes yyyymmdd apart again: 20240131 / 100 is 202401, and % 100 leaves month 1. The month
    // has to be valid, since daysInMonth() looks it up in a table.
    int year = o.firstDate / 10000, month = o.firstDate / 100 % 100, day = o.firstDate % 100;
    // About seven transactions a day, so a million reach a few centuries; dates stay well-formed.
    std::geometric_distribution<int> gapDays(0.85);
    std::uniform_int_distribution<int> pickName(0, distinct - 1);
    for (int i = 0; i < o.transactions; ++i) {
        if (i > 0) {
            // Most draws are 0, which keeps the entry on the same day. The remainder limits a step
            // to two days, so a rare draw of 3 counts as 0.
            day += gapDays(rng) % 3;
            while (day > daysInMonth(year, month)) {
                // Subtract the length of the month being left before moving on to the next: 31
                // January plus 2 is day 33, which becomes 2 February.
                day -= daysInMonth(year, month);
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
        const std::int32_t date = dateOf(year, month, day);
        // One roll picks the type of entry: 0..1 second job, 2..5 salary, 6..7 into the fund, 8
        // out of the fund, 9 refund, and 10..99 an expense. The first entry uses up a roll too,
        // although it ignores the value.
        const unsigned roll = rng() % 100;
        TransactionRecord t;
        if (i == 0) {
            t = record(date, "Beginning balance", 2500, NoPayment, Income);
            split(t, OtherIncome, t.amount);
        } else if (roll < 6) {
            const bool second = roll < 2;
            t = record(date, second ? "Weekend job" : "Salary", second ? money(rng, 150, 400) : money(rng, 1800, 3200),
                       NoPayment, Income);
            split(t, second ? SecondJob : Salary, t.amount);
        } else if (roll < 8) {
            t = record(date, "Savings", money(rng, 50, 300), DebitCard, ToFund);
            split(t, Misc, t.amount);
        } else if (roll < 9) {
            t = record(date, "From savings", money(rng, 20, 200), NoPayment, FromFund);
            split(t, Holidays, t.amount);
        } else if (roll < 10) {
            t = record(date, "Refund", money(rng, 5, 80), CreditCard, Income);
            split(t, Refunds, t.amount);
        } else {
            const int index = pickName(rng);
            // The same remainder as in payeeName(), so "Corner Market North" keeps the amount
            // range and category of "Corner Market".
            const Payee& p = kPayees[index % payees];
            const unsigned pay = rng() % 10;
            // Out of ten: three cash, three debit card, three credit card and one check.
            const int payment = pay < 3 ? Cash : pay < 6 ? DebitCard : pay < 9 ? CreditCard : Check;
            t = record(date, payeeName(index), money(rng, p.low, p.high), payment, Expense);
            const unsigned s = rng() % 20;
            // Out of twenty: one expense has no split at all, sixteen have one, two have two and
            // one has three. All stay within the limit of four in split().
            const int parts = s == 0 ? 0 : s < 17 ? 1 : s < 19 ? 2 : 3;
            if (parts > 0) splitOver(rng, t, p.category, parts, 21);
        }
        st.transactions.pushBack(t);
    }
    st.transactionCount = o.transactions;
    return st;
}

// Entries are collected in a plain list, month by month and then the one-off events, and sorted by
// date only at the end. They can therefore be added in any convenient order, as long as the
// opening balance is added first.
LedgerState generateHouseholdYear(int year, std::uint32_t seed) {
    LedgerState st;
    fillDefaultCatalogs(st);
    // Public transport and childcare have a goal of 0 although the year books spending to both, so
    // the ledger includes categories with expenses but no goal.
    const int goals[21] = {520, 120, 1150, 85, 70, 35, 65, 95, 220, 0, 40, 60, 0, 50, 80, 60, 25, 40, 120, 35, 40};
    for (int i = 1; i <= 21; ++i) {
        st.expenseCategories(i).goal = goals[i - 1];
        st.expenseCategories(i).essential = (i <= 9 || i == Health) ? 1 : 0;
        st.expenseCategories(i).fixed = (i == Rent || i == Insurance || i == Phone || i == Subscriptions) ? 1 : 0;
        st.expenseCategories(i).automatic = (i == Rent || i == Insurance || i == Subscriptions) ? 1 : 0;
    }
    // The two salaries below come to 2650.00 + 1580.40 = 4230.40 a month, just over this goal.
    st.incomeCategories(Salary).goal = 4200;
    std::mt19937 rng(seed);
    std::vector<TransactionRecord> list;
    auto add = [&](TransactionRecord t) { list.push_back(t); };

    TransactionRecord opening = record(dateOf(year, 1, 1), "Beginning balance", 1843.27f, NoPayment, Income);
    split(opening, OtherIncome, opening.amount);
    add(opening);

    for (int m = 1; m <= 12; ++m) {
        const int last = daysInMonth(year, m);
        // Moves a day past the end of the month back to its last day: on(31) in September gives
        // the 30th.
        auto on = [&](int d) { return dateOf(year, m, std::min(d, last)); };

        TransactionRecord pay1 = record(on(25), "Salary Dana", 2650.00f, NoPayment, Income);
        split(pay1, Salary, pay1.amount);
        add(pay1);
        TransactionRecord pay2 = record(on(15), "Salary Sam", 1580.40f, NoPayment, Income);
        split(pay2, Salary, pay2.amount);
        add(pay2);
        if (m % 3 == 0) {
            TransactionRecord gig = record(on(20), "Tutoring", money(rng, 120, 260), Cash, Income);
            split(gig, SecondJob, gig.amount);
            add(gig);
        }
        if (m == 3 || m == 9) {
            TransactionRecord interest = record(on(31), "Bank interest", money(rng, 4, 12), NoPayment, Income);
            split(interest, Interest, interest.amount);
            add(interest);
        }
        TransactionRecord child = record(on(10), "Child benefit", 250.00f, GovtAssist, Income);
        split(child, Benefits, child.amount);
        add(child);

        TransactionRecord rent = record(on(1), "Rent Maple Street", 1150.00f, Check, Expense);
        split(rent, Rent, rent.amount);
        add(rent);
        TransactionRecord power = record(on(8), "City Power", money(rng, 55, 120), DebitCard, Expense);
        split(power, Electricity, power.amount);
        add(power);
        if (m <= 4 || m >= 10) {
            TransactionRecord heat = record(on(12), "Northgas", money(rng, 60, 140), DebitCard, Expense);
            split(heat, GasHeating, heat.amount);
            add(heat);
        }
        if (m % 2 == 0) {
            TransactionRecord water = record(on(18), "Waterworks", money(rng, 28, 44), DebitCard, Expense);
            split(water, Water, water.amount);
            add(water);
        }
        // Phone and internet on one bill.
        TransactionRecord phone = record(on(5), "Telco bundle", 74.98f, CreditCard, Expense);
        split(phone, Phone, 74.98f);
        add(phone);
        TransactionRecord insurance = record(on(3), "Shield Insurance", 96.50f, DebitCard, Expense);
        split(insurance, Insurance, 58.00f);
        // The two parts, 58.00 and 38.50, must add up to the bill of 96.50; split() does not check
        // this.
        split(insurance, Car, 38.50f);
        add(insurance);
        TransactionRecord streaming = record(on(14), "Streaming", 12.99f, CreditCard, Expense);
        split(streaming, Subscriptions, 12.99f);
        add(streaming);

        // Groceries about weekly, some with household goods on the same receipt.
        for (int d = 2 + static_cast<int>(rng() % 3); d <= last; d += 6 + static_cast<int>(rng() % 3)) {
            const bool big = rng() % 3 == 0;
            // One draw per statement: the order of arguments is the compiler's, and the file must not be.
            const int payment = rng() % 4 == 0 ? Cash : DebitCard;
            // Only the chosen branch of the conditional runs, so one amount is drawn either way.
            const float amount = big ? money(rng, 90, 180) : money(rng, 18, 60);
            TransactionRecord shop =
                record(on(d), big ? "FreshWay Supermarket" : "Corner Market", amount, payment, Expense);
            if (big) {
                const float goods = money(rng, 8, 25);
                // Groceries get what the goods leave over, so the splits add up to the receipt.
                // The smallest big receipt is 90 and goods reach at most 25, so this part stays
                // positive even after the 6.49 below is taken off.
                split(shop, Groceries, shop.amount - goods);
                split(shop, Household, goods);
                if (rng() % 3 == 0) {
                    // The split is the first one's amount moved over in part, keeping the total.
                    const float care = 6.49f;
                    // For a receipt of 120.00 with goods of 20.00, the first split drops from
                    // 100.00 to 93.51, and 93.51 + 20.00 + 6.49 is 120.00 again.
                    shop.splitAmt(1) -= care;
                    split(shop, Care, care);
                }
            } else {
                split(shop, Groceries, shop.amount);
            }
            add(shop);
        }
        for (int k = 0; k < 3; ++k) {
            const float amount = money(rng, 38, 70);
            // The ranges are 4..7, 13..16 and 22..25, so the three fuel stops never share a day or
            // pass the end of a month.
            const int day = 4 + 9 * k + static_cast<int>(rng() % 4);
            TransactionRecord fuel = record(on(day), "Fuel stop", amount, CreditCard, Expense);
            split(fuel, Car, fuel.amount);
            add(fuel);
        }
        for (int k = 0; k < 2; ++k) {
            const bool pizza = rng() % 2 == 0;
            const float amount = pizza ? money(rng, 22, 48) : money(rng, 6, 19);
            const int day = 6 + 13 * k + static_cast<int>(rng() % 5);
            TransactionRecord out = record(on(day), pizza ? "Pizza Palace" : "Cafe Lumen", amount, Cash, Expense);
            split(out, EatingOut, out.amount);
            add(out);
        }
        if (rng() % 2 == 0) {
            const float amount = money(rng, 6, 35);
            const int day = 9 + static_cast<int>(rng() % 15);
            TransactionRecord drug = record(on(day), "Pharmacy", amount, Cash, Expense);
            split(drug, Health, drug.amount);
            add(drug);
        }
        if (m % 2 == 1) {
            TransactionRecord bus = record(on(2), "Metro card", 45.00f, DebitCard, Expense);
            split(bus, Transport, 45.00f);
            add(bus);
        }
        // Into the savings fund each month.
        TransactionRecord save = record(on(26), "Savings", m == 12 ? 150.0f : 300.0f, NoPayment, ToFund);
        split(save, Misc, save.amount);
        add(save);
    }

    // Adds a one-off event with its splits in the order given. The date does not go through on(),
    // so it must exist in every year, and the split amounts must add up to the total by hand.
    auto once = [&](std::int32_t date, const char* name, float amount, int payment, int kind,
                    std::initializer_list<std::pair<int, float>> splits) {
        TransactionRecord t = record(date, name, amount, payment, kind);
        for (const auto& [c, a] : splits) split(t, c, a);
        add(t);
    };
    once(dateOf(year, 2, 14), "Cinema and dinner", 86.40f, CreditCard, Expense, {{Fun, 31.00f}, {EatingOut, 55.40f}});
    once(dateOf(year, 3, 22), "Spring clothes", 143.85f, CreditCard, Expense, {{Clothing, 143.85f}});
    once(dateOf(year, 4, 11), "Auto service", 412.30f, Check, Expense, {{Car, 412.30f}});
    once(dateOf(year, 5, 5), "Hardware store", 67.15f, DebitCard, Expense, {{Repairs, 52.20f}, {Household, 14.95f}});
    once(dateOf(year, 6, 2), "Birthday present", 45.00f, Cash, Expense, {{Gifts, 45.00f}});
    once(dateOf(year, 7, 12), "Travel agency", 1640.00f, CreditCard, Expense, {{Holidays, 1640.00f}});
    // By now six monthly transfers of 300.00 have put 1800.00 into the fund, enough to cover this
    // withdrawal. Changing either amount or the date needs the same sum again.
    once(dateOf(year, 7, 13), "From savings", 1200.00f, NoPayment, FromFund, {{Holidays, 1200.00f}});
    once(dateOf(year, 7, 28), "Beach holiday extras", 236.70f, Cash, Expense,
         {{Holidays, 140.00f}, {EatingOut, 74.20f}, {Fun, 22.50f}});
    once(dateOf(year, 8, 29), "School supplies", 118.64f, DebitCard, Expense, {{School, 118.64f}});
    once(dateOf(year, 9, 7), "Dr. office copay", 25.00f, DebitCard, Expense, {{Health, 25.00f}});
    once(dateOf(year, 10, 18), "Hair salon", 58.00f, Cash, Expense, {{Care, 58.00f}});
    once(dateOf(year, 10, 30), "Tax refund", 312.00f, NoPayment, Income, {{Refunds, 312.00f}});
    once(dateOf(year, 11, 24), "Winter boots", 189.90f, CreditCard, Expense, {{Clothing, 189.90f}});
    once(dateOf(year, 12, 1), "From savings", 400.00f, NoPayment, FromFund, {{Gifts, 400.00f}});
    // Uses all four split slots: 390.00 + 56.25 + 25.00 + 15.00 = 486.25. A fifth category would
    // be lost in split().
    once(dateOf(year, 12, 14), "Holiday gifts", 486.25f, CreditCard, Expense,
         {{Gifts, 390.00f}, {Clothing, 56.25f}, {Fun, 25.00f}, {Misc, 15.00f}});
    once(dateOf(year, 12, 19), "Charity", 50.00f, Check, Expense, {{Gifts, 50.00f}});
    once(dateOf(year, 12, 22), "Grandma's gift", 100.00f, Cash, Income, {{GiftsReceived, 100.00f}});
    once(dateOf(year, 12, 31), "Post office", 14.60f, Cash, Expense, {{Misc, 14.60f}});

    // The file keeps the order of entry: by date, with the beginning balance first.
    std::stable_sort(list.begin() + 1, list.end(),
                     [](const TransactionRecord& a, const TransactionRecord& b) { return a.date < b.date; });
    // The sort was stable, so entries of one day keep the order in which they were added: on 1
    // December the rent comes before the withdrawal from savings.
    st.transactions.raw() = list;
    st.transactionCount = static_cast<int>(list.size());
    return st;
}
