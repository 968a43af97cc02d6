// The CSV reader on any bytes: columns told by the header or guessed, and given; a date format.
#include <cstdint>

#include "fuzz/readers/statement_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkStatement(readCsvStatement(bytes, {}), bytes);
    ReadOptions given;
    given.columns.date = 1, given.columns.name = 2, given.columns.debit = 3, given.columns.credit = 4;
    given.dateFormat = "%d.%m.%Y";
    given.decimal = DecimalMark::Comma;
    checkStatement(readCsvStatement(bytes, given), bytes);
    return 0;
}
