// The help compiler: the source format, its errors, and the program's own help compiled by the build.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "help/help_file.h"
#include "tools/help_source.h"

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HelpCompiler, CompilesTheExampleToItsExactBytes) {
    const std::string expected(
        "\x02\x00\x00\x00"
        "\x02\x00Hi\x04\x00"
        "A\r\nB"
        "\x05\x00Intro\x03\x00Use"
        "\x00\x00\x00\x00\x01\x00\x00\x00",
        34);
    const HelpCompileResult r = compileHelpSource("@chapter Intro\nHi\n@topic Use\nA\nB\n", "example.txt");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bytes, expected);
    // CR LF lines, blank lines around sections, comments and a byte-order mark change nothing.
    const HelpCompileResult again = compileHelpSource(
        "\xEF\xBB\xBF@# comment\r\n\r\n@chapter   Intro  \r\n\r\nHi\r\n\r\n@topic Use\r\nA\r\n@# inside\r\nB\r\n\r\n",
        "example.txt");
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.bytes, expected);
}

TEST(HelpCompiler, KeepsTextAsWindows1252WithTabsAndEscapedAt) {
    const HelpCompileResult r = compileHelpSource(
        "@chapter Caf\xC3\xA9 \xE2\x82\xAC\n@@home\n\tindented \xE2\x80\x9Cquoted\xE2\x80\x9D\n\n"
        "last\n",
        "s.txt");
    ASSERT_TRUE(r.ok) << r.error;
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    ASSERT_TRUE(readHelpBuffer(r.bytes, topics, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(topics(1).title, "Caf\xE9 \x80");
    EXPECT_EQ(topics(1).text, "@home\r\n\tindented \x93quoted\x94\r\n\r\nlast");
}

TEST(HelpCompiler, RefusesWhatItCannotCompileWithFileAndLine) {
    const std::string longLine(65536, 'x');
    const struct {
        std::string source;
        std::string error;
    } cases[] = {
        {"@chapter A\nok\n\xE4\xB8\xAD\n", "s.txt:3: the character U+4E2D is not in Windows-1252"},
        {"@chapter A\n\xC2\x81\n", "s.txt:2: the character U+0081 is not in Windows-1252"},
        {"@chapter A\n\xC3\n", "s.txt:2: the text is not UTF-8"},
        {"@chapter A\n\xC0\xAF\n", "s.txt:2: the text is not UTF-8"},
        {"@chapter A\nbell\a\n", "s.txt:2: a control character is not allowed here"},
        {"@chapter A\tB\n", "s.txt:1: a control character is not allowed here"},
        {"@chapter " + longLine + "\n", "s.txt:1: the title is longer than 65,535 bytes"},
        {"@chapter A\nshort\n" + longLine + "\n", "s.txt:3: the topic's text is longer than 65,535 bytes"},
        {"@chapter A\n" + std::string(65534, 'y') + "\nz\n", "s.txt:3: the topic's text is longer than 65,535 bytes"},
        {"@chapter A\n@section B\n", "s.txt:2: unknown marker @section"},
        {"\nstray\n@chapter A\n", "s.txt:2: text before the first @chapter"},
        {"@# nothing\n\n", "s.txt:1: no topics (a help file needs at least one @chapter)"},
    };
    for (const auto& c : cases) {
        const HelpCompileResult r = compileHelpSource(c.source, "s.txt");
        EXPECT_FALSE(r.ok) << c.error;
        EXPECT_EQ(r.error.substr(0, c.error.size()), c.error);
        EXPECT_TRUE(r.bytes.empty());
    }
    // Exactly at the limits compiles.
    EXPECT_TRUE(compileHelpSource("@chapter " + std::string(65535, 't') + "\n" + std::string(65535, 'b'), "s.txt").ok);
}

TEST(HelpCompiler, TheProgramsHelpIsBuiltBesideTheProgramAndReadsBack) {
    const HelpCompileResult r = compileHelpSource(fileBytes(PURSELY_HELP_SOURCE), "help.txt");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(fileBytes(PURSELY_HELP_FILE), r.bytes);
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    ASSERT_TRUE(readHelpFile(PURSELY_HELP_FILE, topics, count));
    ASSERT_GE(count, 1);
    EXPECT_EQ(topics(1).level, 0);
    EXPECT_FALSE(topics(1).text.empty());
    for (int i = 1; i <= count; ++i) {
        EXPECT_FALSE(topics(i).title.empty()) << i;
        EXPECT_FALSE(topics(i).text.empty()) << topics(i).title;
        EXPECT_EQ(topics(i).text.find('\n', 0) == std::string::npos || topics(i).text.find("\r\n") != std::string::npos,
                  true);
    }
}

TEST(HelpCompiler, TheToolCompilesAndListsTopics) {
    const std::string dir = ::testing::TempDir();
    const std::string source = dir + "/list-source.txt", out = dir + "/list.ahp";
    { std::ofstream(source, std::ios::binary) << "@chapter Intro\nHi\n@topic Use\nA\nB\n"; }
    ASSERT_EQ(std::system((std::string(PURSELY_HELPC) + " " + source + " " + out).c_str()), 0);
    std::FILE* p = popen((std::string(PURSELY_HELPC) + " --list " + out).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string listing;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) listing += buf;
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(listing, "   1  Intro  (2 bytes)\n   2      Use  (4 bytes)\n");
    // A damaged file is listed as it reads, and said to be damaged.
    const std::string cut = dir + "/cut.ahp";
    { std::ofstream(cut, std::ios::binary) << fileBytes(out).substr(0, 20); }
    EXPECT_NE(std::system((std::string(PURSELY_HELPC) + " --list " + cut + " >/dev/null 2>&1").c_str()), 0);
    // A source it cannot compile fails the run and leaves the old file alone.
    { std::ofstream(source, std::ios::binary) << "@chapter Intro\n\xE4\xB8\xAD\n"; }
    EXPECT_NE(std::system((std::string(PURSELY_HELPC) + " " + source + " " + out + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(fileBytes(out).size(), 34u);
}

}  // namespace
