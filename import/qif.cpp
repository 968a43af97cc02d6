// QIF statements: !Type:Bank, !Type:CCard and !Type:Cash records of D, T/U, P, M, L, N and splits S/E/$,
// each ended by ^. Other sections (lists, investments) are skipped and said so.
#include <cstring>

#include "base/ansi.h"
#include "import/fields.h"
#include "import/statement.h"

namespace {

// Reads a QIF text in two passes. scanLines cuts it at the ^ lines into Records, notes the section
// each stood in and refuses those without a section or an end; convertRecord then turns each
// Record into a StatementLine or into refusals. Two passes are needed because the order of day and
// month is guessed from the dates of all the records before any is converted. Both write into the
// same Statement, so refusals from the scan stand before those from the conversion, not in line
// order.
enum class Section { None, Bank, Card, Cash, Other };

Section sectionOf(std::string_view header, std::string& name) {
    // name keeps the header as written, for the note about a skipped section; only the comparison
    // is lower-cased. Anything but the three bank headers, such as !Account, is Other.
    name = std::string(trimSpace(header));
    const std::string h = lowerAnsi(name);
    if (h == "!type:bank") return Section::Bank;
    if (h == "!type:ccard") return Section::Card;
    if (h == "!type:cash") return Section::Cash;
    return Section::Other;
}

std::uint8_t paymentOfNumber(std::string_view n, Section section) {
    // The section decides before the number does: a record of a card section is 3 whatever its N
    // line holds. In a bank section "ATM" gives 1 and "1042" gives 2, while text that is not
    // recognised gives 0.
    if (section == Section::Card) return 3;  // Credit card
    if (section == Section::Cash) return 1;  // Cash
    const std::string v = lowerAnsi(trimSpace(n));
    if (v.empty()) return 0;
    if (v == "atm") return 1;
    if (v == "pos" || v == "debit") return 4;
    if (v.find_first_not_of("0123456789") == std::string::npos) return 2;  // a cheque number
    return 0;
}

// Far more than any statement splits one payment into; the rest of such a record is not kept.
constexpr std::size_t kMaxSplits = 100;

struct Record {
    int line = 0;
    bool any = false;
    std::string date, amount, payee, memo, category, number;
    bool hasDate = false, hasAmount = false;
    bool tooManySplits = false;
    std::vector<StatementSplit> splits;
    // Kept in step with splits, one entry for each, and still as text: the amounts are parsed in
    // convertRecord, where the decimal mark is known.
    std::vector<std::string> splitAmounts;
    std::vector<int> splitLines;
};

// The records of the bank sections in file order, each with its section, and what the walk refused.
struct Scan {
    std::vector<Record> records;
    std::vector<Section> recordSections;
    bool anySection = false;
    int skippedOther = 0;
};

// One field line of a record; ^ and ! lines are the walk's own.
void keepField(Record& r, char code, std::string_view value, int lineNo) {
    switch (code) {
    case 'D': r.date = value, r.hasDate = true; break;
    case 'T': r.amount = value, r.hasAmount = true; break;
    case 'U':
        // U counts only when no amount is there yet, while T overwrites, so T wins in either
        // order.
        if (!r.hasAmount) r.amount = value, r.hasAmount = true;
        break;
    case 'P': r.payee = value; break;
    case 'M': r.memo = value; break;
    case 'L': r.category = value; break;
    case 'N': r.number = value; break;
    case 'S':
        if (r.splits.size() >= kMaxSplits) {
            r.tooManySplits = true;
            break;
        }
        r.splits.push_back({std::string(trimSpace(value)), 0, lineNo});
        r.splitAmounts.emplace_back();
        break;
    case '$':
        // The S before this was not kept, so its amount would overwrite that of the hundredth
        // split.
        if (r.tooManySplits) break;
        // A $ before any S opens a split without a category, so there is an entry for the amount
        // to go to.
        if (r.splits.empty()) {
            r.splits.push_back({"", 0, lineNo});
            r.splitAmounts.emplace_back();
        }
        r.splitAmounts.back() = value;
        break;
    default: break;  // C (cleared), A (address), E (split memo), ... carry nothing we keep
    }
}

Scan scanLines(std::string_view bytes, Statement& st) {
    Scan scan;
    Section section = Section::None;
    std::string sectionName;
    Record r;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimSpace(line).empty()) continue;
        const char code = line[0];
        const std::string_view value = line.substr(1);
        if (code == '!') {
            const std::string h = lowerAnsi(trimSpace(line));
            // Option and clear lines may stand anywhere: they neither end an open record nor
            // change the section.
            if (h.rfind("!option:", 0) == 0 || h.rfind("!clear:", 0) == 0) continue;
            // A header in the middle of a record means that its ^ is missing; without the reset
            // its fields would run into the first record of the next section.
            if (r.any) {
                st.refused.push_back({r.line, "the record ends without ^"});
                r = Record();
            }
            section = sectionOf(line, sectionName);
            scan.anySection = true;
            if (section == Section::Other)
                st.notes.push_back("line " + std::to_string(lineNo) + ": the section " + sectionName +
                                   " holds no bank records; skipped");
            continue;
        }
        if (section == Section::Other) {
            if (code == '^') ++scan.skippedOther;
            continue;
        }
        // The first line that is not blank opens the record, and refusals name that line. A lone ^
        // opens and closes an empty record, which convertRecord refuses for its missing date.
        if (!r.any) {
            r.any = true;
            r.line = lineNo;
        }
        if (code != '^') {
            keepField(r, code, value, lineNo);
            continue;
        }
        if (section == Section::None && !scan.anySection) {
            st.refused.push_back({r.line, "the record comes before any !Type: line"});
        } else {
            scan.records.push_back(std::move(r));
            scan.recordSections.push_back(section);
        }
        // A moved-from Record has no dependable content, so the next one starts from a fresh
        // object.
        r = Record();
    }
    if (r.any) st.refused.push_back({r.line, "the record ends without ^ (the statement is cut short)"});
    return scan;
}

// One whole record as a statement line, or its refusal.
void convertRecord(Record& rec, Section section, DateOrder order, const ReadOptions& options, Statement& st) {
    if (rec.tooManySplits) {
        st.refused.push_back({rec.line, "the record has more than " + std::to_string(kMaxSplits) + " splits"});
        return;
    }
    if (!rec.hasDate) {
        st.refused.push_back({rec.line, "the record has no date (D line)"});
        return;
    }
    StatementLine out;
    out.line = rec.line;
    out.date = options.dateFormat.empty() ? parseDate(rec.date, order) : parseDateFormat(rec.date, options.dateFormat);
    if (out.date == 0) {
        st.refused.push_back({rec.line, "the date \"" + std::string(trimSpace(rec.date)) + "\" is not a date"});
        return;
    }
    if (!rec.hasAmount) {
        st.refused.push_back({rec.line, "the record has no amount (T line)"});
        return;
    }
    // Auto means the point here: the mark is not guessed from the amounts, as the date order is
    // from the dates.
    const DecimalMark mark = options.decimal == DecimalMark::Auto ? DecimalMark::Point : options.decimal;
    if (!parseAmount(rec.amount, mark, out.amount)) {
        st.refused.push_back({rec.line, "the amount \"" + std::string(trimSpace(rec.amount)) + "\" is not a number"});
        return;
    }
    // Each bad split amount gets a refusal at its own line before the record as a whole is
    // dropped.
    bool splitsOk = true;
    for (std::size_t j = 0; j < rec.splits.size(); ++j) {
        if (!parseAmount(rec.splitAmounts[j], mark, rec.splits[j].amount)) {
            st.refused.push_back(
                {rec.splits[j].line,
                 "the split amount \"" + std::string(trimSpace(rec.splitAmounts[j])) + "\" is not a number"});
            splitsOk = false;
        }
    }
    if (!splitsOk) return;
    out.payee = std::string(trimSpace(rec.payee));
    out.memo = std::string(trimSpace(rec.memo));
    out.category = std::string(trimSpace(rec.category));
    out.payment = paymentOfNumber(rec.number, section);
    out.splits = std::move(rec.splits);
    if (section == Section::Card) st.creditCard = true;
    st.lines.push_back(std::move(out));
}

}  // namespace

Statement readQif(std::string_view raw, const ReadOptions& options) {
    Statement st;
    const std::string text = asUtf8(raw);
    Scan scan = scanLines(text, st);
    // Records without any header were already refused one by one in scanLines; those refusals then
    // stand in place of this error.
    if (!scan.anySection && scan.records.empty() && st.refused.empty()) {
        st.error = "It is not a QIF statement: it has no !Type: line.";
        return st;
    }
    if (scan.skippedOther > 0)
        st.notes.push_back(std::to_string(scan.skippedOther) + " record" + (scan.skippedOther == 1 ? "" : "s") +
                           " of other sections skipped");

    DateOrder order = options.dateOrder;
    // One order serves the whole statement, since a date like 03/04/2024 fits both. A date format
    // given by the caller settles the matter, so nothing is guessed then.
    if (order == DateOrder::Auto && options.dateFormat.empty()) {
        DateOrderGuess guess;
        for (const Record& rec : scan.records) guess.see(rec.date);
        order = guess.order();
    }
    for (std::size_t k = 0; k < scan.records.size(); ++k)
        convertRecord(scan.records[k], scan.recordSections[k], order, options, st);
    st.readable = true;
    return st;
}
