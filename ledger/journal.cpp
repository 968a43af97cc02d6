/*
 * Turns a ledger state into journal text: a header, the goals as one periodic entry, then the
 * transactions oldest first. A transaction whose date or kind does not hold up goes to the
 * left-out list instead of the text. Amounts become whole cents before any sum is made, so the
 * postings of an entry add up to exactly zero. Names are cleaned before they are written, because
 * blanks and punctuation carry meaning in the journal syntax.
 */
#include "ledger/journal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "ledger/csv.h"
#include "ledger/strict_check.h"

namespace {

// Rounds to the nearest cent, halves away from zero. This absorbs float noise: 0.1f times 100 is
// slightly over 10 and gives 10.
long long cents(double value) {
    return std::llround(value * 100.0);
}

std::string centsText(long long c) {
    char buf[32];
    // Negated as unsigned, since the lowest long long has no positive counterpart. The sign is
    // printed apart from the digits: -5 / 100 is 0, so "-0.05" would otherwise lose its minus.
    const unsigned long long magnitude =
        c < 0 ? 0ull - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", c < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return buf;
}

// One line of text with no control characters and single blanks only: two blanks end an account name.
std::string oneLine(const std::string& ansi) {
    std::string out;
    for (char c : utf8FromAnsi(ansi)) {
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
        // and count as blanks.
        const bool blank = static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == 0x7f;
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A description may not start like a status mark or a code, and a ';' would start a comment.
std::string description(const std::string& ansiName) {
    // "*(Rent); May" becomes "Rent), May". The result may be empty.
    std::string text = oneLine(ansiName);
    std::replace(text.begin(), text.end(), ';', ',');
    std::size_t start = 0;
    while (start < text.size() &&
           (text[start] == '*' || text[start] == '!' || text[start] == '(' || text[start] == ' '))
        ++start;
    return text.substr(start);
}

void posting(std::string& out, const std::string& account, long long amountCents) {
    out += "    ";
    out += account;
    out += "  ";
    out += centsText(amountCents);
    out += '\n';
}

// Splits a yyyymmdd number: 20240307 gives "2024-03-07". The caller checks the date first.
std::string isoDate(std::int32_t d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return buf;
}

}  // namespace

std::string journalPaymentAccount(int payment) {
    switch (payment) {
    case Cash: return "assets:cash";
    case Check: return "assets:checking";
    case CreditCard: return "liabilities:credit card";
    case DebitCard: return "assets:debit card";
    case GovtAssist: return "assets:govt assist";
    default: return "assets:unspecified";
    }
}

std::string journalCategoryAccount(bool income, const std::string& ansiName) {
    std::string name = oneLine(ansiName);
    // A ':' would make a sub-account.
    std::replace(name.begin(), name.end(), ':', '-');
    if (name.empty()) name = "unnamed";
    return (income ? "income:" : "expenses:") + name;
}

Journal ledgerJournal(const LedgerState& st) {
    Journal j;
    std::string& out = j.text;
    out += "; A Pursely ledger (budget file version ";
    out += kVersion;
    out += "), amounts in the ledger's currency.\n\n";

    // The goals are whole currency units a month; income is negative in a journal.
    std::string goals;
    auto addGoals = [&](const Array1<CategoryRecord>& cats, int count, bool income) {
        // Bounded by the array as well as the count, so a count too large reads nothing past the
        // end.
        for (int p = 1; p <= std::min(count, cats.size()); ++p) {
            const CategoryRecord& c = cats(p);
            if (c.goal == 0) continue;
            posting(goals, journalCategoryAccount(income, c.name.trimmed()),
                    (income ? -100ll : 100ll) * static_cast<long long>(c.goal));
        }
    };
    addGoals(st.expenseCategories, st.expenseCount, false);
    addGoals(st.incomeCategories, st.incomeCount, true);
    if (!goals.empty()) {
        out += "; The categories' goals, as a monthly budget.\n~ monthly\n";
        out += goals;
        // A posting without an amount takes whatever balances the entry, so the goals need no
        // total here.
        out += "    assets:budget\n\n";
    }

    for (int i : oldestFirstOrder(st)) {
        const TransactionRecord& t = st.transactions(i);
        const std::string which = "Transaction " + std::to_string(i) + " (" + t.name.trimmed() + ")";
        if (!isCalendarDate(t.date)) {
            j.leftOut.push_back(which + ": the date " + std::to_string(t.date) + " is no calendar date; left out.");
            continue;
        }
        // Must come before the branches below, where any kind that is not a fund move or income is
        // booked as an expense.
        if (t.kind < Expense || t.kind > FromFund) {
            j.leftOut.push_back(which + ": the kind " + std::to_string(t.kind) + " is none of 1..4; left out.");
            continue;
        }
        out += isoDate(t.date);
        const std::string text = description(t.name.trimmed());
        if (!text.empty()) out += ' ' + text;
        out += '\n';
        const long long amount = cents(t.amount);
        const std::string paidBy = journalPaymentAccount(t.payment);
        const int splits = std::min<int>(t.splitCount, 4);
        if (t.kind == ToFund || t.kind == FromFund) {
            // A move between the household's money and its fund; the splits say what for.
            for (int s = 1; s <= splits; ++s) {
                const CategoryRecord* c = splitCategoryRecord(st, t, s);
                out += "    ; for " + (c ? oneLine(c->name.trimmed()) : std::string("no category")) + ": " +
                       centsText(cents(t.splitAmt(s))) + '\n';
            }
            // 50.00 to the fund posts 50.00 there and -50.00 to the paying account; a withdrawal
            // swaps the signs.
            const long long toFund = t.kind == ToFund ? amount : -amount;
            posting(out, kJournalFundAccount, toFund);
            posting(out, paidBy, -toFund);
        } else {
            const bool income = t.kind == Income;
            const long long sign = income ? -1 : 1;
            long long covered = 0;
            for (int s = 1; s <= splits; ++s) {
                const CategoryRecord* c = splitCategoryRecord(st, t, s);
                if (!c) continue;  // no category: its part stays unsplit
                const long long part = cents(t.splitAmt(s));
                posting(out, journalCategoryAccount(income, c->name.trimmed()), sign * part);
                covered += part;
            }
            // Takes up parts without a category, amounts not split and cents lost to rounding. An
            // expense of 30.00 split 20.00 and 5.00 posts 5.00 here and -30.00 to the paying
            // account. Splits above the amount make this posting's sign flip, and the entry still
            // balances.
            if (amount != covered)
                posting(out, income ? "income:unsplit" : kJournalUnsplitAccount, sign * (amount - covered));
            posting(out, paidBy, -sign * amount);
        }
        // The blank line ends the entry.
        out += '\n';
    }
    return j;
}
