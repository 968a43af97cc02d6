// Bank statements read into plain lines, before any ledger rule is applied. The readers take QIF and CSV
// themselves and OFX/QFX through libofx; each reports the line of every record it refuses. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class StatementFormat { Unknown, Ofx, Qif, Csv };
enum class DateOrder { Auto, Mdy, Dmy };
enum class DecimalMark { Auto, Point, Comma };

struct StatementSplit {
    std::string category;
    double amount = 0;  // signed as the statement writes it
    int line = 0;
};

struct StatementLine {
    int line = 0;              // where the record starts, 1-based
    std::int32_t date = 0;     // YYYYMMDD
    double amount = 0;         // signed: negative money out, positive money in
    std::string payee, memo;   // UTF-8
    std::string fitid;         // OFX only
    std::uint8_t payment = 0;  // a PaymentMethod the statement says, 0 when it says none
    std::string category;      // QIF L, a CSV category column
    std::vector<StatementSplit> splits;
};

struct Refusal {
    int line = 0;  // 0: the statement as a whole
    std::string reason;
};

struct Statement {
    StatementFormat format = StatementFormat::Unknown;
    bool readable = false;  // false: nothing of it could be read (error says why)
    std::string error;
    bool creditCard = false;  // a card statement: paid by credit card
    std::vector<StatementLine> lines;
    std::vector<Refusal> refused;
    std::vector<std::string> notes;  // what was read in a way the user should know (guessed columns, ...)
};

// CSV columns, 1-based; 0 when not given.
struct CsvColumns {
    int date = 0, name = 0, amount = 0, memo = 0, debit = 0, credit = 0, category = 0;
    bool any() const { return date || name || amount || memo || debit || credit || category; }
};

struct ReadOptions {
    StatementFormat format = StatementFormat::Unknown;  // Unknown: chosen by content
    DateOrder dateOrder = DateOrder::Auto;
    DecimalMark decimal = DecimalMark::Auto;
    std::string dateFormat;  // strftime-like (%Y %y %m %d %e %b), empty: the usual forms
    CsvColumns columns;
};

// Statements are regular files of at most this size (a year of a busy account is well under 1 MB).
inline constexpr long long kMaxStatementBytes = 8ll << 20;

StatementFormat detectStatementFormat(std::string_view bytes);
const char* formatName(StatementFormat format);
Statement readStatementFile(const std::string& path, const ReadOptions& options);
Statement readStatementBytes(std::string_view bytes, const ReadOptions& options);

Statement readQif(std::string_view bytes, const ReadOptions& options);
Statement readCsvStatement(std::string_view bytes, const ReadOptions& options);
Statement readOfx(std::string_view bytes, const ReadOptions& options);
