// CSV statements: a header row or none, "," ";" or TAB between fields (the one the first row uses most),
// quoted fields with doubled quotes and line breaks inside. Columns come from --columns, the header's
// names, or, without either, from what the first row holds.
#include <algorithm>

#include "base/ansi.h"
#include "import/fields.h"
#include "import/statement.h"

namespace {

struct Row {
    // The line the row starts on. Quoted fields may hold line breaks, so this can differ from the
    // row's position in the list; refusals report it.
    int line = 0;
    std::vector<std::string> fields;
    // A quote was still open at the end of the text, so the row has swallowed everything after it.
    bool unterminated = false;
    bool tooWide = false;  // more fields than kMaxFields: the rest were not kept
};

// No statement has lines this wide; a line of nothing but delimiters must not make millions of fields.
constexpr std::size_t kMaxFields = 256;

// Counts delimiters in the first row that holds text, leaving out those inside quotes.
// "Date;Payee, city;Amount" has two semicolons and one comma, so ';' is chosen. A tie goes to the
// earlier entry in delims, and a row with no delimiter at all yields ','.
char detectDelimiter(std::string_view text) {
    int counts[3] = {0, 0, 0};
    const char delims[3] = {',', ';', '\t'};
    bool quoted = false;
    bool seenText = false;
    for (char c : text) {
        // A doubled quote flips the flag twice, which leaves it as it was, so no special case is
        // needed.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n')) {
            // Lines with nothing but spaces are passed over; the first line end outside quotes
            // after some text ends the count.
            if (seenText) break;
            continue;
        }
        if (c != '\r' && c != ' ') seenText = true;
        if (!quoted)
            for (int k = 0; k < 3; ++k) counts[k] += c == delims[k];
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best]) best = k;
    return delims[best];
}

// Walks the text once, each pass of the outer loop reading one row and each pass of the inner loop
// one field. Rows whose fields are all empty are dropped, but their lines still count, so reported
// line numbers match the statement.
std::vector<Row> splitRows(std::string_view text, char delim) {
    std::vector<Row> rows;
    std::size_t i = 0;
    int line = 1;
    while (i < text.size()) {
        Row row;
        row.line = line;
        std::string field;
        bool ended = false;
        while (!ended) {
            field.clear();
            while (i < text.size() && text[i] == ' ') ++i;
            if (i < text.size() && text[i] == '"') {
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    const char c = text[i++];
                    if (c == '"') {
                        // Two quotes in a row stand for one quote character: "a ""b"" c" in quotes
                        // gives a "b" c. A single one closes the field.
                        if (i < text.size() && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    // Line breaks inside quotes stay in the field, yet must be counted, or each
                    // later row would report too small a line number.
                    if (c == '\n') ++line;
                    field += c;
                }
                if (!closed) row.unterminated = true;
                // What follows the closing quote up to the delimiter belongs to the field.
                while (i < text.size() && text[i] != delim && text[i] != '\n') field += text[i++];
            } else {
                while (i < text.size() && text[i] != delim && text[i] != '\n') field += text[i++];
            }
            // Fields beyond the limit are still scanned, so that the next row starts in the right
            // place, but they are not stored.
            if (row.fields.size() < kMaxFields)
                row.fields.push_back(std::string(trimSpace(field)));
            else
                row.tooWide = true;
            if (i >= text.size()) {
                ended = true;
            } else if (text[i] == delim) {
                // Stepping over the delimiter without ending the row means that a delimiter at the
                // very end still adds an empty last field: "a," gives two fields.
                ++i;
            } else {  // '\n'
                ++i;
                ++line;
                ended = true;
            }
        }
        bool empty = true;
        for (const std::string& f : row.fields) empty = empty && f.empty();
        // An unterminated row is kept even when empty, so that shapeFault can report it.
        if (!empty || row.unterminated) rows.push_back(std::move(row));
    }
    return rows;
}

// Gives the 1-based column, or 0 when no name matches. The names are tried in list order, so a
// header holding both "value date" and "date" yields "date", wherever the two stand. The names
// must be in lower case, as only the header is lowered.
int headerColumn(const std::vector<std::string>& header, std::initializer_list<const char*> names) {
    for (const char* name : names)
        for (std::size_t k = 0; k < header.size(); ++k)
            if (lowerAnsi(header[k]) == name) return static_cast<int>(k) + 1;
    return 0;
}

// A given date format replaces the order altogether. A result of 0 means the text is not a date.
std::int32_t readDate(std::string_view text, const ReadOptions& options, DateOrder order) {
    return options.dateFormat.empty() ? parseDate(text, order) : parseDateFormat(text, options.dateFormat);
}

// Tries both marks, because columns are chosen before the statement's decimal mark is known.
bool looksLikeAmount(std::string_view text) {
    double v;
    return parseAmount(text, DecimalMark::Point, v) || parseAmount(text, DecimalMark::Comma, v);
}

// Leaves out columns that are 0, giving text such as "date=1,name=2,amount=4".
std::string columnsText(const CsvColumns& c) {
    std::string s;
    auto add = [&](const char* name, int v) {
        if (v) s += (s.empty() ? "" : ",") + std::string(name) + "=" + std::to_string(v);
    };
    add("date", c.date), add("name", c.name), add("amount", c.amount), add("debit", c.debit), add("credit", c.credit),
        add("memo", c.memo), add("category", c.category);
    return s;
}

// Column 0 (not present) and columns past the row's end both give an empty view, so callers need
// no range check. The view points into the row and is valid only while the row is.
std::string_view cell(const Row& r, int col) {
    return col >= 1 && static_cast<std::size_t>(col) <= r.fields.size() ? std::string_view(r.fields[col - 1])
                                                                        : std::string_view();
}

// A first row with no field that reads as a date is a header.
bool isHeader(const Row& row, const ReadOptions& options) {
    bool header = true;
    // With no format given, day first is tried as well as the order in use, so a first row dated
    // 25/12/2024 is not taken for a header merely because 25 is no month.
    for (const std::string& f : row.fields)
        if (readDate(f, options, options.dateOrder == DateOrder::Auto ? DateOrder::Mdy : options.dateOrder) != 0 ||
            (options.dateFormat.empty() && parseDate(f, DateOrder::Dmy) != 0))
            header = false;
    return header;
}

void columnsFromHeader(const std::vector<std::string>& h, CsvColumns& c) {
    c.date = headerColumn(h, {"date", "posted", "posting date", "transaction date", "booking date", "value date",
                              "trans. date", "post date", "datum", "buchungstag", "buchungsdatum", "fecha", "data"});
    c.name = headerColumn(h, {"payee", "name", "description", "merchant", "details", "transaction", "beneficiary",
                              "counterparty", "text", "narrative", "particulars", "payee name", "beschreibung",
                              "empf\xC3\xA4nger", "auftraggeber", "omschrijving", "concepto", "libell\xC3\xA9"});
    c.amount = headerColumn(h, {"amount", "value", "sum", "amount (eur)", "amount (usd)", "betrag", "umsatz", "bedrag",
                                "importe", "montant"});
    c.debit = headerColumn(h, {"debit", "withdrawal", "withdrawals", "paid out", "money out", "out"});
    c.credit = headerColumn(h, {"credit", "deposit", "deposits", "paid in", "money in", "in"});
    c.memo = headerColumn(h, {"memo", "notes", "note", "reference", "remarks", "verwendungszweck"});
    c.category = headerColumn(h, {"category"});
    // A statement with only a memo-like column uses it as the name, since the name is what becomes
    // the payee.
    if (c.name == 0 && c.memo != 0) std::swap(c.name, c.memo);
    // Separate debit and credit columns win over a single amount column; readRowAmount looks at
    // the amount column first and would otherwise ignore them.
    if (c.debit || c.credit) c.amount = 0;
}

// The columns --columns leaves open, from the header's names or what the first line holds; said in a note.
CsvColumns chooseColumns(const std::vector<Row>& rows, bool header, const CsvColumns& given, Statement& st) {
    // Reached only when none of date, name, amount, debit and credit was given, so what given can
    // hold here is a memo or category column.
    CsvColumns c = given;
    bool guessed = false;
    if (header) columnsFromHeader(rows[0].fields, c);
    // Without a header, or names it does not know: the first field of the first line that is a date,
    // the first amount after it that no other column took; then the name below.
    if (!header || c.date == 0 || (c.amount == 0 && c.debit == 0 && c.credit == 0)) {
        guessed = true;
        // The first data row, or the header itself when there is nothing below it.
        const auto& f = rows[header && rows.size() > 1 ? 1 : 0].fields;
        if (c.date == 0)
            for (std::size_t k = 0; k < f.size() && c.date == 0; ++k)
                if (parseDate(f[k], DateOrder::Mdy) || parseDate(f[k], DateOrder::Dmy))
                    c.date = static_cast<int>(k) + 1;
        // c.date is 1-based, so used as an index it is already the field after the date. With the
        // date in field 1 of "date, Shop, -12.50", k starts at 1, "Shop" is passed over and the
        // amount becomes column 3. Without a date column the search starts at the first field.
        if (c.amount == 0 && c.debit == 0 && c.credit == 0)
            for (std::size_t k = static_cast<std::size_t>(c.date); k < f.size() && c.amount == 0; ++k) {
                const int col = static_cast<int>(k) + 1;
                if (col != c.name && col != c.memo && col != c.category && looksLikeAmount(f[k])) c.amount = col;
            }
    }
    // A header without a name column: the longest text of the first line that no other column took.
    if (c.name == 0 && rows.size() > (header ? 1u : 0u)) {
        const auto& f = rows[header ? 1 : 0].fields;
        for (std::size_t k = 0; k < f.size(); ++k) {
            const int col = static_cast<int>(k) + 1;
            if (col == c.date || col == c.amount || col == c.debit || col == c.credit || col == c.memo ||
                col == c.category || f[k].empty() || looksLikeAmount(f[k]))
                continue;
            // The strict comparison keeps the earlier field when two are equally long.
            if (c.name == 0 || f[k].size() > f[static_cast<std::size_t>(c.name) - 1].size()) c.name = col;
        }
        if (c.name != 0) guessed = true;
    }
    // columnsFromHeader writes over all columns, including given ones, so the given ones are put
    // back here.
    if (given.debit) c.debit = given.debit;
    if (given.credit) c.credit = given.credit;
    if (given.memo) c.memo = given.memo;
    if (given.category) c.category = given.category;
    // Repeated because a given debit or credit may have come in after the header was read.
    if (c.debit || c.credit) c.amount = 0;
    st.notes.push_back(std::string("columns ") + (guessed ? "guessed" : "from the header") + ": " + columnsText(c));
    return c;
}

DecimalMark decimalMarkOf(const std::vector<Row>& rows, std::size_t first, const CsvColumns& c,
                          const ReadOptions& options, Statement& st) {
    DecimalMark mark = options.decimal;
    if (mark == DecimalMark::Auto) {
        int onlyComma = 0, onlyPoint = 0;
        for (std::size_t k = first; k < rows.size(); ++k)
            for (int col : {c.amount, c.debit, c.credit}) {
                // Counts the cells that amountNeedsMark ties to one mark. Columns that are 0 give
                // empty cells.
                onlyComma += amountNeedsMark(cell(rows[k], col), DecimalMark::Comma);
                onlyPoint += amountNeedsMark(cell(rows[k], col), DecimalMark::Point);
            }
        // Comma needs at least one cell in its favour and none against: 3 to 0 gives Comma, while
        // 3 to 1 or 0 to 0 gives Point.
        mark = onlyComma > 0 && onlyPoint == 0 ? DecimalMark::Comma : DecimalMark::Point;
        if (mark == DecimalMark::Comma) st.notes.push_back("amounts read with a decimal comma");
    }
    return mark;
}

DateOrder dateOrderOf(const std::vector<Row>& rows, std::size_t first, const CsvColumns& c, const ReadOptions& options,
                      Statement& st) {
    DateOrder order = options.dateOrder;
    // With a date format the order may stay Auto, as readDate then never looks at it.
    if (order == DateOrder::Auto && options.dateFormat.empty()) {
        DateOrderGuess guess;
        // The whole column is looked at before any row is read, so one order holds for the entire
        // statement.
        for (std::size_t k = first; k < rows.size(); ++k) guess.see(cell(rows[k], c.date));
        order = guess.order();
        if (order == DateOrder::Dmy) st.notes.push_back("dates read day first");
    }
    return order;
}

// How every data row is read, once the columns, mark and date order are known.
struct RowReading {
    // options, c and header refer to objects held by readCsvStatement, which must outlive this
    // struct; the row list must not grow or move while header is in use.
    const ReadOptions& options;
    const CsvColumns& c;
    const Row* header;  // null without a header row
    DecimalMark mark;
    DateOrder order;
    // The highest column number in use; a shorter row is refused.
    int needed;
};

// The row's shape before its fields are read: the refusal, or empty.
std::string shapeFault(const Row& r, const RowReading& how) {
    // The tests run from the broadest cause down, and the first one that applies is reported. A
    // row cut short by an open quote would often have too few fields too, but the quote is the
    // reason worth telling.
    if (r.tooWide) return "the line has more than " + std::to_string(kMaxFields) + " fields";
    if (r.unterminated) return "a quoted field is not closed (the statement is cut short)";
    if (static_cast<int>(r.fields.size()) < how.needed)
        return "the line has " + std::to_string(r.fields.size()) + " field" + (r.fields.size() == 1 ? "" : "s") + "; " +
               std::to_string(how.needed) + " are needed";
    // More filled fields than the header names: a comma inside an unquoted field has moved the rest.
    if (how.header && r.fields.size() > how.header->fields.size()) {
        bool extra = false;
        // Only filled extra fields count, so a trailing delimiter does no harm: under a header of
        // 4, a fifth empty field passes and a fifth holding text refuses the row.
        for (std::size_t k = how.header->fields.size(); k < r.fields.size(); ++k) extra = extra || !r.fields[k].empty();
        if (extra)
            return "the line has " + std::to_string(r.fields.size()) + " fields; the header has " +
                   std::to_string(how.header->fields.size());
    }
    return {};
}

// The row's amount, from one column or debit and credit: the refusal, or empty.
std::string readRowAmount(const Row& r, const RowReading& how, double& amount) {
    const CsvColumns& c = how.c;
    // A single amount column keeps its own sign; only the debit and credit pair below is turned
    // into one.
    if (c.amount) {
        if (!parseAmount(cell(r, c.amount), how.mark, amount))
            return "the amount \"" + std::string(cell(r, c.amount)) + "\" is not a number";
        return {};
    }
    double debit = 0, credit = 0;
    const std::string_view d = cell(r, c.debit), cr = cell(r, c.credit);
    std::string fault;
    if (d.empty() && cr.empty()) {
        fault = "the line has neither a debit nor a credit amount";
    } else if ((!d.empty() && !parseAmount(d, how.mark, debit)) ||
               (!cr.empty() && !parseAmount(cr, how.mark, credit))) {
        // Debit is parsed again to tell which cell to quote: if it is empty or reads well, the
        // credit cell must be the bad one.
        fault =
            "the amount \"" + std::string(d.empty() || parseAmount(d, how.mark, debit) ? cr : d) + "\" is not a number";
    }
    // Signs in the cells are ignored, the column decides: a debit of 20 or of -20 both give -20,
    // and a credit of 30 beside a debit of 5 gives 25. On a fault the value means nothing, and
    // readRow drops it.
    amount = (credit < 0 ? -credit : credit) - (debit < 0 ? -debit : debit);
    return fault;
}

// Puts each row in exactly one place, st.lines or st.refused, and stops at the first fault, so a
// row has one refusal at most.
void readRow(const Row& r, const RowReading& how, Statement& st) {
    if (std::string fault = shapeFault(r, how); !fault.empty()) {
        st.refused.push_back({r.line, std::move(fault)});
        return;
    }
    StatementLine out;
    out.line = r.line;
    const std::string_view date = cell(r, how.c.date);
    out.date = readDate(date, how.options, how.order);
    if (out.date == 0) {
        st.refused.push_back({r.line, "the date \"" + std::string(date) + "\" is not a date"});
        return;
    }
    if (std::string fault = readRowAmount(r, how, out.amount); !fault.empty()) {
        st.refused.push_back({r.line, std::move(fault)});
        return;
    }
    out.payee = std::string(cell(r, how.c.name));
    out.memo = std::string(cell(r, how.c.memo));
    out.category = std::string(cell(r, how.c.category));
    st.lines.push_back(std::move(out));
}

}  // namespace

Statement readCsvStatement(std::string_view raw, const ReadOptions& options) {
    Statement st;
    const std::string text = asUtf8(raw);
    const char delim = detectDelimiter(text);
    std::vector<Row> rows = splitRows(text, delim);
    if (rows.empty()) {
        st.error = "The statement holds no lines.";
        return st;
    }
    const bool header = isHeader(rows[0], options);
    CsvColumns c = options.columns;
    // Giving only a memo or category column still leaves the others to be found. Once any of the
    // main five is given nothing is guessed, so a date without an amount ends in the error below.
    if (!c.any() || (!c.date && !c.name && !c.amount && !c.debit && !c.credit))
        c = chooseColumns(rows, header, options.columns, st);
    if (c.date == 0 || (c.amount == 0 && c.debit == 0 && c.credit == 0)) {
        st.error =
            "Which columns hold the date and the amount cannot be told; give them with --columns "
            "date=N,name=N,amount=N (or --debit N --credit N).";
        return st;
    }
    const std::size_t first = header ? 1 : 0;
    const DecimalMark mark = decimalMarkOf(rows, first, c, options, st);
    const DateOrder order = dateOrderOf(rows, first, c, options, st);
    // Name, memo and category count as well: date=1, amount=3, memo=5 makes 5 fields necessary,
    // and a row of 4 is refused even though its date and amount are there.
    const int needed = std::max({c.date, c.name, c.amount, c.debit, c.credit, c.memo, c.category});
    const RowReading how{options, c, header ? &rows[0] : nullptr, mark, order, needed};
    for (std::size_t k = first; k < rows.size(); ++k) readRow(rows[k], how, st);
    // Means that the columns were settled and the rows gone through; single rows, or all of them,
    // may still be in st.refused.
    st.readable = true;
    return st;
}
