#include "help/find_search.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/ansi.h"

HelpFindState helpFind;

namespace {

bool isWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// One buffer for the lower-cased topic, reused from topic to topic.
std::string_view lowered(std::string_view text, std::string& buffer) {
    buffer.clear();
    appendLowerAnsi(buffer, text);
    return buffer;
}

// First occurrence at or after 1-based from; 0 when none.
std::int32_t firstFrom(std::string_view t, std::string_view key, std::int32_t from) {
    if (from < 1) from = 1;
    if (static_cast<std::size_t>(from) > t.size()) return 0;
    const std::size_t at = t.find(key, static_cast<std::size_t>(from - 1));
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

// Last occurrence whose last byte lies at or before 1-based lastByte; 0 when none.
std::int32_t lastEndingBy(std::string_view t, std::string_view key, std::int64_t lastByte) {
    lastByte = std::min<std::int64_t>(lastByte, static_cast<std::int64_t>(t.size()));
    const std::int64_t latestStart = lastByte - static_cast<std::int64_t>(key.size());  // 0-based
    if (latestStart < 0) return 0;
    const std::size_t at = t.rfind(key, static_cast<std::size_t>(latestStart));
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

std::int32_t topicCountOf(const std::vector<std::string_view>& texts) {
    return static_cast<std::int32_t>(std::min<std::size_t>(texts.size(), INT32_MAX));
}

}  // namespace

bool isWholeWordAt(std::string_view text, std::int32_t p, std::int32_t n) {
    const std::int64_t before = static_cast<std::int64_t>(p) - 2;  // 0-based byte before the candidate
    const std::int64_t after = static_cast<std::int64_t>(p) - 1 + n;
    if (before >= 0 && before < static_cast<std::int64_t>(text.size()) && isWordByte(text[before])) return false;
    if (after >= 0 && after < static_cast<std::int64_t>(text.size()) && isWordByte(text[after])) return false;
    return true;
}

namespace {

// Where both directions start: a search to make, and the search topic within the topics there are.
struct StepStart {
    std::int32_t count;
    std::string_view key;
    std::int32_t n;  // the key's length
};
std::optional<StepStart> startStep(HelpFindState& s, const std::vector<std::string_view>& texts) {
    if (s.searchText.empty()) return std::nullopt;
    const std::int32_t count = topicCountOf(texts);
    s.searchTopic = std::clamp(s.searchTopic, 1, std::max(count, 1));
    s.reachedEnd = false;
    return StepStart{count, s.searchText, static_cast<std::int32_t>(s.searchText.size())};
}

}  // namespace

FindStepResult findNextStep(HelpFindState& s, const std::vector<std::string_view>& texts, PaneSelection selection,
                            const TopicPassed& passed) {
    const std::optional<StepStart> started = startStep(s, texts);
    if (!started) return {};
    const auto [count, key, n] = *started;
    std::string buffer;
    for (std::int32_t i = s.searchTopic; i <= count && !s.reachedEnd; ++i) {
        const std::string_view t = lowered(texts[static_cast<std::size_t>(i - 1)], buffer);
        // A rejected candidate tries again in the same topic, after it: start only grows.
        for (;;) {
            // The step resumes at the selection's last character; a one-character match would be found
            // there again forever, so that one resumes after it.
            if (s.start == 0) s.start = selection.end != 0 ? selection.end + (n == 1 ? 1 : 0) : s.lastFoundPos + 1;
            std::int32_t p = firstFrom(t, key, s.start);
            s.lastFoundPos = p;
            bool rejected = false;
            if (p != 0 && s.wholeWord && !isWholeWordAt(t, p, n)) {
                p = 0;
                rejected = true;
            }
            if (p != 0) {
                s.searchTopic = i;
                s.lastMatchPos = p;
                s.start = 0;
                return {true, i, p};
            }
            if (rejected && static_cast<std::int64_t>(s.lastFoundPos) + n <= static_cast<std::int64_t>(t.size())) {
                s.start = s.lastFoundPos + 1;
                s.searchTopic = i;
                continue;
            }
            break;
        }
        s.start = 1;
        if (i == count) s.reachedEnd = true;
        if (passed) passed(i);
    }
    s.reachedEnd = true;
    s.start = 0;
    return {};
}

FindStepResult findPrevStep(HelpFindState& s, const std::vector<std::string_view>& texts, PaneSelection selection,
                            const TopicPassed& passed) {
    const std::optional<StepStart> started = startStep(s, texts);
    if (!started) return {};
    const auto [count, key, n] = *started;
    std::string buffer;
    for (std::int32_t i = std::min(s.searchTopic, count); i >= 1 && !s.reachedEnd; --i) {
        const std::string_view t = lowered(texts[static_cast<std::size_t>(i - 1)], buffer);
        const auto length = static_cast<std::int64_t>(t.size());
        for (;;) {
            if (s.start == 0) {
                // For one character: the occurrence ending before the selection, not the selected one.
                const std::int64_t fromSelection = length - selection.start + (n == 1 && selection.end != 0 ? 1 : 0);
                s.start = static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(fromSelection != 0 ? fromSelection : length - s.lastFoundPos,
                                             -static_cast<std::int64_t>(INT32_MAX), INT32_MAX));
            }
            // start 1 means the last occurrence of the whole text.
            std::int32_t p = lastEndingBy(t, key, length - s.start + 1);
            s.lastFoundPos = p;
            bool rejected = false;
            if (p != 0 && s.wholeWord && !isWholeWordAt(t, p, n)) {
                p = 0;
                rejected = true;
            }
            if (p != 0) {
                s.searchTopic = i;
                s.lastMatchPos = p;
                s.start = 0;
                return {true, i, p};
            }
            if (rejected && s.lastFoundPos > 1) {
                // Among the occurrences that begin before the rejected one: its last byte at or before
                // lastFoundPos + n - 2.
                s.start = static_cast<std::int32_t>(length - (static_cast<std::int64_t>(s.lastFoundPos) + n - 2) + 1);
                s.searchTopic = i;
                continue;
            }
            break;
        }
        s.start = 1;
        if (i == 1) s.reachedEnd = true;
        if (passed) passed(i);
    }
    s.reachedEnd = true;
    s.start = 0;
    return {};
}
