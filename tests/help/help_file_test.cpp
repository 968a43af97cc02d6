// The help file reader and the topic tree's shape.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "help_example.h"
#include "tests/support/files.h"

namespace {

std::string le32(std::int32_t v) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[k] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
    return s;
}

TEST(HelpFile, ReadsTheExample) {
    Array1<HelpTopic> topics;
    std::int32_t count = -1;
    bool complete = false;
    ASSERT_TRUE(readHelpBuffer(kExample, topics, count, &complete));
    EXPECT_TRUE(complete);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(topics(1).title, "Intro");
    EXPECT_EQ(topics(1).text, "Hi");
    EXPECT_EQ(topics(1).level, 0);
    EXPECT_EQ(topics(2).title, "Use");
    EXPECT_EQ(topics(2).text, "A\r\nB");
    EXPECT_EQ(topics(2).level, 1);
    // And writes it back byte for byte; bytes after the last block are ignored.
    EXPECT_EQ(helpFileBytes(topics, count), kExample);
    ASSERT_TRUE(readHelpBuffer(kExample + "trailing", topics, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(topics(2).level, 1);
}

TEST(HelpFile, CountsOfZeroOrBelowHaveNoContent) {
    Array1<HelpTopic> topics;
    std::int32_t count = 5;
    for (const std::string& bytes : {le32(0), le32(-1), le32(-2147483647 - 1), std::string(), std::string("\0\0", 2)}) {
        EXPECT_FALSE(readHelpBuffer(bytes, topics, count)) << bytes.size();
        EXPECT_EQ(count, 0);
        EXPECT_EQ(topics.size(), 0);
    }
}

TEST(HelpFile, FourBytesHoldingOneGiveOneEmptyChapter) {
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    ASSERT_TRUE(readHelpBuffer(le32(1), topics, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(topics(1).text, "");
    EXPECT_EQ(topics(1).title, "");
    EXPECT_EQ(topics(1).level, 0);
}

TEST(HelpFile, AShortFileReadsTheRestAsBlankOrEmptyAndLevelZero) {
    // Two topics promised; the second body says 5 bytes and only "ab" follows.
    const std::string bytes = le32(2) + std::string(
                                            "\x02\x00Hi\x05\x00"
                                            "ab",
                                            8);
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    bool complete = true;
    ASSERT_TRUE(readHelpBuffer(bytes, topics, count, &complete));
    EXPECT_FALSE(complete);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(topics(1).text, "Hi");
    EXPECT_EQ(topics(2).text, "ab   ");  // filled with blanks before the bytes were read
    EXPECT_EQ(topics(1).title, "");
    EXPECT_EQ(topics(2).title, "");
    EXPECT_EQ(topics(1).level, 0);
    EXPECT_EQ(topics(2).level, 0);
}

TEST(HelpFile, AHugeCountInASmallFileAllocatesNothingLarge) {
    const std::string bytes = le32(2000000000) + std::string("\x01\x00Z\x00\x00\x00", 6);
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    bool complete = true;
    ASSERT_TRUE(readHelpBuffer(bytes, topics, count, &complete));
    EXPECT_FALSE(complete);
    EXPECT_LE(count, 2);  // one topic per 8 bytes after the count, plus one
    EXPECT_EQ(topics.size(), count);
    EXPECT_EQ(topics(1).text, "Z");
    // Each topic takes at least 8 bytes (two lengths and a level), so 800 bytes describe at most 100.
    ASSERT_TRUE(readHelpBuffer(le32(2000000000) + std::string(800, '\0'), topics, count));
    EXPECT_LE(count, 101);
    EXPECT_GE(count, 100);
}

TEST(HelpFile, ReadsOnlyPlainFiles) {
    const ScratchFolder dir("pursely-helpfile");
    const std::string file = dir.write("Pursely.ahp", kExample);
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    EXPECT_TRUE(readHelpFile(file, topics, count));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(readHelpFile(dir.path("missing.ahp"), topics, count));
    EXPECT_FALSE(readHelpFile(dir.path(), topics, count));  // a folder
    const std::string fifo = dir.path("fifo.ahp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(readHelpFile(fifo, topics, count));  // returns at once, no writer needed
    EXPECT_EQ(count, 0);
}

// A file up to the limit reads; one byte more is refused whole. The padding is a hole, so the files
// cost no disk.
TEST(HelpFile, FilesPastTheSizeLimitAreRefused) {
    const ScratchFolder dir("pursely-helpfile");
    const std::string file = dir.write("Pursely.ahp", kExample);
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(kMaxHelpFileSize)), 0);
    EXPECT_TRUE(readHelpFile(file, topics, count));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(kMaxHelpFileSize + 1)), 0);
    EXPECT_FALSE(readHelpFile(file, topics, count));
    EXPECT_EQ(count, 0);
}

TEST(TopicTree, LevelsOtherThanZeroNestUnderTheLastChapterOnly) {
    struct Case {
        std::vector<std::int32_t> levels;
        std::vector<std::int32_t> parents;
    };
    const Case cases[] = {
        {{0, 1, 2, -1, 0, 7}, {0, 1, 1, 1, 0, 5}},  // 1, 2 and -1 all make sub-topics; never a third level
        {{1, 0, 1}, {0, 0, 2}},                     // a first topic of level 1 stands at the top alone
        {{3, 3, 0}, {0, 0, 0}},
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        Array1<HelpTopic> topics;
        topics.recreate(static_cast<int>(c.levels.size()));
        for (int i = 1; i <= topics.size(); ++i) topics(i).level = c.levels[static_cast<std::size_t>(i - 1)];
        const Array1<std::int32_t> parents = topicTreeParents(topics, topics.size());
        EXPECT_EQ(parents.raw(), c.parents);
    }
}

}  // namespace
