// The QIF reader on any bytes, with each date order.
#include <cstdint>

#include "fuzz/readers/statement_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (DateOrder order : {DateOrder::Auto, DateOrder::Dmy}) {
        ReadOptions options;
        options.dateOrder = order;
        checkStatement(readQif(bytes, options), bytes);
    }
    return 0;
}
