// Find steps over random topics and keys: every step ends, and what it finds is the match a plain
// scan of all positions finds (the nearest accepted one in the step's direction).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "help/find_search.h"
#include "base/ansi.h"

namespace {

struct Match {
    int topic = 0, position = 0;
    bool operator==(const Match&) const = default;
};

bool accepted(const std::string& t, const std::string& key, int p, bool wholeWord) {
    if (p < 1 || p - 1 + key.size() > t.size()) return false;
    if (t.compare(static_cast<std::size_t>(p - 1), key.size(), key) != 0) return false;
    return !wholeWord || isWholeWordAt(t, p, static_cast<int>(key.size()));
}

// The first accepted match at or after (topic, from), later topics from their start.
Match scanForward(const std::vector<std::string>& lower, const std::string& key, bool whole, int topic, int from) {
    for (int i = topic; i <= static_cast<int>(lower.size()); ++i) {
        const std::string& t = lower[static_cast<std::size_t>(i - 1)];
        for (int p = i == topic ? std::max(from, 1) : 1; p <= static_cast<int>(t.size()); ++p)
            if (accepted(t, key, p, whole)) return {i, p};
    }
    return {};
}

// The last accepted match ending at or before lastByte in topic, earlier topics from their end.
Match scanBackward(const std::vector<std::string>& lower, const std::string& key, bool whole, int topic,
                   long long lastByte) {
    for (int i = topic; i >= 1; --i) {
        const std::string& t = lower[static_cast<std::size_t>(i - 1)];
        const long long limit = i == topic ? std::min<long long>(lastByte, static_cast<long long>(t.size()))
                                           : static_cast<long long>(t.size());
        for (long long p = limit - static_cast<long long>(key.size()) + 1; p >= 1; --p)
            if (accepted(t, key, static_cast<int>(p), whole)) return {i, static_cast<int>(p)};
    }
    return {};
}

TEST(FindProperty, EveryStepEndsAndFindsTheNearestAcceptedMatch) {
    std::mt19937 random(20261221);
    const std::string alphabet = "aAb .-\r\n1\xE9";
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto textOf = [&](int maxLength) {
        std::string t;
        for (int k = pick(maxLength + 1); k > 0; --k) t.push_back(alphabet[static_cast<std::size_t>(pick(10))]);
        return t;
    };
    int found = 0, notFound = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> texts;
        for (int k = pick(6); k > 0; --k) texts.push_back(textOf(pick(3) == 0 ? 40 : 12));
        std::vector<std::string_view> views(texts.begin(), texts.end());
        std::vector<std::string> lower;
        for (const std::string& t : texts) lower.push_back(lowerAnsi(t));

        HelpFindState s;
        s.searchText = lowerAnsi(textOf(3));
        if (s.searchText.empty()) s.searchText = "a";
        s.wholeWord = pick(2) == 0;
        // Left by an earlier file or search: a topic past this file's end, any last position.
        s.searchTopic = pick(9) - 1;
        s.lastFoundPos = pick(20);
        const int n = static_cast<int>(texts.size());

        for (int step = 0; step < 12; ++step) {
            const bool forward = pick(2) == 0;
            PaneSelection sel;
            sel.start = pick(45);
            sel.end = sel.start + pick(4);
            const int topic = std::clamp(s.searchTopic, 1, std::max(n, 1));
            int passes = 0;
            const TopicPassed count = [&](std::int32_t i) {
                ++passes;
                EXPECT_GE(i, 1);
                EXPECT_LE(i, n);
            };
            Match expected;
            if (n > 0 && forward) {
                // A one-letter key resumes after the selection's last character, any other at it.
                const bool oneLetter = s.searchText.size() == 1;
                const int from = sel.end != 0 ? sel.end + (oneLetter ? 1 : 0) : s.lastFoundPos + 1;
                expected = scanForward(lower, s.searchText, s.wholeWord, topic, from);
            } else if (n > 0) {
                const long long length = static_cast<long long>(texts[static_cast<std::size_t>(topic - 1)].size());
                long long start = length - sel.start + (s.searchText.size() == 1 && sel.end != 0 ? 1 : 0);
                if (start == 0) start = length - s.lastFoundPos;
                expected = scanBackward(lower, s.searchText, s.wholeWord, topic, length - start + 1);
            }
            const FindStepResult r = forward ? findNextStep(s, views, sel, count) : findPrevStep(s, views, sel, count);
            ASSERT_LE(passes, n) << "a step passes each topic at most once";
            EXPECT_EQ(s.start, 0) << "the next step begins at the selection";
            EXPECT_GE(s.searchTopic, 1);
            EXPECT_LE(s.searchTopic, std::max(n, 1));
            const Match got = r.found ? Match{r.topic, r.position} : Match{};
            ASSERT_EQ(got, expected) << "round " << round << " step " << step << (forward ? " next" : " prev")
                                     << " key '" << s.searchText << "' whole " << s.wholeWord;
            if (r.found) {
                ++found;
                EXPECT_EQ(s.searchTopic, r.topic);
                EXPECT_EQ(s.lastMatchPos, r.position);
                EXPECT_FALSE(s.reachedEnd);
            } else {
                ++notFound;
                EXPECT_TRUE(s.reachedEnd);
            }
        }
    }
    // The rounds reach both outcomes often enough to mean something.
    EXPECT_GT(found, 3000);
    EXPECT_GT(notFound, 3000);
}

}  // namespace
