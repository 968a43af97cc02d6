// The help file reader on any bytes: it must end, not crash, allocate no more than the bytes describe,
// and give a tree of at most two levels.
#include <cstdint>
#include <cstdlib>

#include "help/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Array1<HelpTopic> topics;
    std::int32_t count = -1;
    const bool content = readHelpBuffer(bytes, topics, count);
    if (content != (count > 0) || count != topics.size()) std::abort();
    if (static_cast<std::size_t>(count) > size / 8 + 1) std::abort();
    std::size_t textBytes = 0;
    for (int i = 1; i <= count; ++i) textBytes += topics(i).text.size() + topics(i).title.size();
    if (textBytes > size + 65535) std::abort();  // only one string can run past the end
    const Array1<std::int32_t> parents = topicTreeParents(topics, count);
    for (int i = 1; i <= count; ++i) {
        const std::int32_t p = parents(i);
        if (p < 0 || p >= i || (p != 0 && (topics(p).level != 0 || parents(p) != 0))) std::abort();
    }
    // What was read writes back as a prefix-consistent file that reads the same.
    if (content) {
        Array1<HelpTopic> again;
        std::int32_t againCount = 0;
        readHelpBuffer(helpFileBytes(topics, count), again, againCount);
        if (againCount != count) std::abort();
        for (int i = 1; i <= count; ++i)
            if (again(i).text != topics(i).text || again(i).title != topics(i).title ||
                again(i).level != topics(i).level)
                std::abort();
    }
    return 0;
}
