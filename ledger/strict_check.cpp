/*
 * Parses the budget bytes into a temporary ledger state, then steps through the same bytes a
 * second time to learn on which line each record starts, and pairs the two to word the findings.
 * The second walk must take the fields in exactly the order and number the records have, or every
 * later line number drifts. Duplicate category ids are reported first, then oddities of single
 * transactions. Nothing here changes the values that were read.
 */
#include "ledger/strict_check.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ledger/file_fields.h"

using namespace ledger_detail;

namespace {

// Line numbers of places in the buffer, asked for in increasing order. A CR LF, a lone LF and a lone CR
// each end a line.
class LineCounter {
  public:
    explicit LineCounter(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    // Only moves forward: p_ stays where the last call left it, so all calls together scan the
    // buffer once. A place before p_ would get the line already reached, not its own.
    int lineAt(const char* at) {
        // The record starts at its first byte that is not a blank or a line end.
        while (at < end_ && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) ++at;
        for (; p_ < at; ++p_) {
            // The CR of a CR LF is passed over and its LF counts, so the pair ends one line, not
            // two.
            if (*p_ == '\n' || (*p_ == '\r' && (p_ + 1 >= end_ || p_[1] != '\n'))) ++line_;
        }
        return line_;
    }

  private:
    const char* p_;
    const char* end_;
    int line_ = 1;
};

// Whole cents, halves rounded away from zero, so that sums and comparisons do not carry the tiny
// errors of float amounts.
long long cents(double value) {
    return std::llround(value * 100.0);
}

const char* catalogName(int kind) {
    return kind == Income ? "income" : "expense";
}

// Steps over one catalog's records, giving the line each starts on.
std::vector<int> walkCatalog(FieldReader& in, LineCounter& lines, int count) {
    std::vector<int> at;
    for (int i = 1; i <= count; ++i) {
        at.push_back(lines.lineAt(in.position()));
        // A category record is one text and five numbers: name, id, goal and the three flags.
        in.text();
        for (int f = 0; f < 5; ++f) in.number();
    }
    return at;
}

void checkCatalogIds(const Array1<CategoryRecord>& cats, int count, const std::vector<int>& at, const char* kindName,
                     std::vector<StrictFinding>& found) {
    std::unordered_map<int, int> firstAt;  // id -> the position that has it first
    for (int p = 1; p <= count; ++p) {
        const int id = cats(p).id;
        // emplace leaves an existing entry alone, so each repeat is reported against the first
        // holder. With ids 4, 7, 4, 4, positions 3 and 4 both name position 1.
        const auto [it, fresh] = firstAt.emplace(id, p);
        if (fresh) continue;
        const int q = it->second;
        found.push_back({at[static_cast<std::size_t>(p - 1)],
                         std::string(kindName) + " category " + std::to_string(p) + " (" + cats(p).name.trimmed() +
                             "): the id " + std::to_string(id) + " is used twice, also by " + kindName + " category " +
                             std::to_string(q) + " on line " + std::to_string(at[static_cast<std::size_t>(q - 1)]) +
                             "."});
    }
}

void checkTransaction(const LedgerState& st, int i, int line, std::vector<StrictFinding>& found) {
    const TransactionRecord& t = st.transactions(i);
    auto add = [&](const std::string& what) {
        found.push_back({line, "Transaction " + std::to_string(i) + " (" + t.name.trimmed() + "): " + what});
    };
    if (!isCalendarDate(t.date)) add("the date " + std::to_string(t.date) + " is no calendar date.");
    if (t.kind < 1 || t.kind > 4)
        add("the kind " + std::to_string(t.kind) +
            " is none of 1..4 (Expense, Income, To fund, From fund); it shows as an empty Kind.");
    if (t.payment > 6)
        add("the payment method " + std::to_string(t.payment) + " is none of 0..6; it shows as an empty Paid by.");
    if (t.amount < 0) add("the amount " + moneyText(t.amount) + " is negative.");
    // The record holds four splits at most, so a larger count must not index past its arrays.
    const int splits = std::min<int>(t.splitCount, 4);
    // Any kind but Income, an odd one included, is measured against the expense catalog, as
    // catalogName words it.
    const int catalogCount = t.kind == Income ? st.incomeCount : st.expenseCount;
    long long splitCents = 0;
    for (int j = 1; j <= splits; ++j) {
        const std::string split = "split " + std::to_string(j) + ": ";
        const int id = t.splitCat(j);
        if (!splitCategoryRecord(st, t, j))
            add(split + "the category id " + std::to_string(id) + " is not in the " + catalogName(t.kind) +
                " catalog (" + std::to_string(catalogCount) + " categories).");
        if (t.splitAmt(j) < 0) add(split + "the amount " + moneyText(t.splitAmt(j)) + " is negative.");
        splitCents += cents(t.splitAmt(j));
    }
    // One cent of difference is let through: three splits of 33.33 make 9999 cents against 10000
    // for an amount of 100.00 and give no finding, while 9998 would. A transaction without splits
    // has nothing to add up.
    if (splits > 0 && std::llabs(splitCents - cents(t.amount)) > 1)
        add("the splits add up to " + moneyText(static_cast<double>(splitCents) / 100) + ", not the amount " +
            moneyText(t.amount) + ".");
}

}  // namespace

bool isCalendarDate(std::int32_t date) {
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    // The month must be proved to be 1..12 before it indexes days below.
    if (date <= 0 || year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 20240229 passes because 2024 divides by 4; 19000229 fails because 1900 divides by 100 but
    // not by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::vector<StrictFinding> strictCheckBuffer(std::string_view bytes, ReadReport& report) {
    LedgerState st;
    report = readBudgetBuffer(st, bytes);
    std::vector<StrictFinding> found;

    // The same walk over the fields as the reader's, to know where each record starts.
    FieldReader in(bytes);
    LineCounter lines(bytes);
    std::string note;
    // The text and two numbers before the first expense category; they are passed over only to
    // bring the walk to the catalogs.
    in.text();
    in.number();
    in.number();
    const std::vector<int> expenseLines = walkCatalog(in, lines, st.expenseCount);
    const std::vector<int> incomeLines = walkCatalog(in, lines, st.incomeCount);
    checkCatalogIds(st.expenseCategories, st.expenseCount, expenseLines, "Expense", found);
    checkCatalogIds(st.incomeCategories, st.incomeCount, incomeLines, "Income", found);

    in.number();  // the transaction count
    const int count = std::min(st.transactionCount, st.transactions.size());
    for (int i = 1; i <= count; ++i) {
        const int line = lines.lineAt(in.position());
        in.number();
        in.text();
        in.number();
        in.number();
        in.number();
        // The walk steps over as many category and amount pairs as the file's own count says, even
        // where checkTransaction looks at only four, so that the next record is found at its true
        // start.
        const int splitsInFile = lowByte(in.number(), note);
        for (int j = 0; j < 2 * splitsInFile; ++j) in.number();
        checkTransaction(st, i, line, found);
    }
    return found;
}

std::vector<StrictFinding> strictCheckFile(const std::string& path, ReadReport& report) {
    FileBytes bytes;
    report = ReadReport{};
    if (!loadWholeFile(path, bytes, kMaxBudgetFileBytes, report.error)) return {};
    // strictCheckBuffer assigns the whole report, so opened can only be set after it returns.
    std::vector<StrictFinding> found = strictCheckBuffer(bytes.view(), report);
    report.opened = true;
    return found;
}
