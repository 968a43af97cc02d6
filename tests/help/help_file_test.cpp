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

// What is refused is told: the reason names the file and what is wrong with it.
TEST(HelpFile, RefusalsSayWhy) {
    const ScratchFolder dir("pursely-helpfile");
    const std::string plain = dir.write("Pursely.ahp", kExample);
    const std::string fifo = dir.path("fifo.ahp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.write("big.ahp", kExample);
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxHelpFileSize) + 1), 0);
    struct Case {
        std::string path, refused;
    };
    const Case cases[] = {
        {dir.path("missing.ahp"),
         "The help file " + dir.path("missing.ahp") + " cannot be read: No such file or directory."},
        {dir.path(), "The help file " + dir.path() + " is not a regular file, so it was not read."},
        {fifo, "The help file " + fifo + " is not a regular file, so it was not read."},
        {big, "The help file " + big + " is larger than 8 MB, more than any help file holds, so it was not read."},
        {plain + "/inside", "The help file " + plain + "/inside cannot be read: Not a directory."},
    };
    for (const Case& c : cases) {
        Array1<HelpTopic> topics;
        std::int32_t count = 7;
        HelpFileNotes notes;
        EXPECT_FALSE(readHelpFile(c.path, topics, count, nullptr, &notes)) << c.path;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(notes.refused, c.refused);
    }
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    HelpFileNotes notes;
    EXPECT_TRUE(readHelpFile(plain, topics, count, nullptr, &notes));
    EXPECT_EQ(notes.refused, "");
}

// Millions of empty topics cost as much as ten thousand: the count is cut and the cut is told.
TEST(HelpFile, ACountPastTheLimitIsCut) {
    struct Case {
        std::uint32_t stated;
        std::size_t bytesAfter;
        std::int32_t count;
        bool cut;
    };
    const Case cases[] = {{8000000, 8u * 8000000, kMaxHelpTopics, true},
                          {kMaxHelpTopics, 8u * kMaxHelpTopics, kMaxHelpTopics, false},
                          {kMaxHelpTopics + 1, 800, 101, false}};
    for (const Case& c : cases) {
        std::string bytes(4, '\0');
        for (int k = 0; k < 4; ++k) bytes[static_cast<std::size_t>(k)] = static_cast<char>(c.stated >> (8 * k));
        bytes.append(c.bytesAfter, '\0');
        Array1<HelpTopic> topics;
        std::int32_t count = 0;
        HelpFileNotes notes;
        ASSERT_TRUE(readHelpBuffer(bytes, topics, count, nullptr, &notes));
        EXPECT_EQ(count, c.count) << c.stated;
        EXPECT_EQ(topics.size(), c.count);
        EXPECT_EQ(notes.stated, static_cast<std::int32_t>(c.stated));
        EXPECT_EQ(notes.cutToLimit, c.cut) << c.stated;
    }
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
