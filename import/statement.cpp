// Reading a statement file: bounded, regular files only; the format from the content unless given.
#include "import/statement.h"

#include "base/ansi.h"
#include "import/fields.h"
#include "ledger/file_fields.h"

// Picks the reader for a statement and hands back its result. readStatementFile loads a path
// within the size limit and passes the bytes to readStatementBytes, which takes the caller's
// format or asks detectStatementFormat, then calls the OFX, QIF or CSV reader. A failed load comes
// back as a Statement that holds only the error.
const char* formatName(StatementFormat format) {
    switch (format) {
    case StatementFormat::Ofx: return "OFX";
    case StatementFormat::Qif: return "QIF";
    case StatementFormat::Csv: return "CSV";
    default: return "unknown";
    }
}

StatementFormat detectStatementFormat(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::string head = lowerAnsi(bytes.substr(0, 4096));
    const std::string_view start = trimSpace(head);
    if (start.substr(0, 10) == "ofxheader:" || head.find("<ofx>") != std::string::npos ||
        (start.substr(0, 5) == "<?xml" && head.find("ofxheader") != std::string::npos))
        return StatementFormat::Ofx;
    if (start.substr(0, 6) == "!type:" || start.substr(0, 8) == "!account" || start.substr(0, 7) == "!option")
        return StatementFormat::Qif;
    // CSV has no mark of its own, so it is what remains after the other tests; Unknown is never
    // returned.
    return StatementFormat::Csv;
}

Statement readStatementBytes(std::string_view bytes, const ReadOptions& options) {
    const StatementFormat format =
        options.format == StatementFormat::Unknown ? detectStatementFormat(bytes) : options.format;
    Statement s;
    switch (format) {
    case StatementFormat::Ofx: s = readOfx(bytes, options); break;
    case StatementFormat::Qif: s = readQif(bytes, options); break;
    default: s = readCsvStatement(bytes, options); break;
    }
    // Set after the reader has returned, because its result replaces s as a whole.
    s.format = format;
    return s;
}

Statement readStatementFile(const std::string& path, const ReadOptions& options) {
    ledger_detail::FileBytes bytes;
    std::string error;
    if (!ledger_detail::loadWholeFile(path, bytes, kMaxStatementBytes, error)) {
        Statement s;
        s.error = error;
        return s;
    }
    return readStatementBytes(bytes.view(), options);
}
