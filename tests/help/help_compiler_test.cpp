// The help compiler: the source format, its errors, and the program's own help compiled by the build.
#include <gtest/gtest.h>

#include <string>

#include "help/help_file.h"
#include "help_example.h"
#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tools/help_source.h"

namespace {

// Checks compileHelpSource, which turns marked-up UTF-8 text into the bytes of a help file, or
// into an error that names file and line. Good sources are compared with known bytes or read back
// through the help file reader, so compiler and reader must agree on the layout. Bad sources must
// give the expected message and no bytes. The last two tests turn to what the build made: the
// program's own help file, and the command-line tool, run as a separate process.
TEST(HelpCompiler, CompilesTheExampleToItsExactBytes) {
    const HelpCompileResult r = compileHelpSource(kExampleSource, "example.txt");
    ASSERT_TRUE(r.ok) << r.error;
    // The 34 bytes are 4 for the count, 10 for the two bodies with their lengths, 12 for the
    // titles with theirs and 8 for the levels.
    EXPECT_EQ(r.bytes, kExample);
    // CR LF lines, blank lines around sections, comments and a byte-order mark change nothing.
    const HelpCompileResult again = compileHelpSource(
        "\xEF\xBB\xBF@# comment\r\n\r\n@chapter   Intro  \r\n\r\nHi\r\n\r\n@topic Use\r\nA\r\n@# inside\r\nB\r\n\r\n",
        "example.txt");
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.bytes, kExample);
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
    // A doubled @ at the start of a line stands for one plain @. Lines are joined with CR LF, the
    // blank line inside the body stays, and the last line's own break is dropped.
    EXPECT_EQ(topics(1).text, "@home\r\n\tindented \x93quoted\x94\r\n\r\nlast");
}

TEST(HelpCompiler, RefusesWhatItCannotCompileWithFileAndLine) {
    const std::string longLine(65536, 'x');
    std::string manyTopics, bigBodies;
    for (int i = 0; i <= kMaxHelpTopics; ++i) manyTopics += "@topic T\n";
    for (int i = 0; i < 130; ++i) bigBodies += "@chapter C\n" + std::string(65000, 'w') + "\n";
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
        {"@chapter A\n" + manyTopics, "s.txt:10001: more than 10000 topics, the most the help window shows"},
        {bigBodies, "s.txt:260: the help file would be larger than 8 MB, the most the help window reads"},
    };
    for (const auto& c : cases) {
        const HelpCompileResult r = compileHelpSource(c.source, "s.txt");
        EXPECT_FALSE(r.ok) << c.error;
        // Only as much of the message as the case gives is compared, so further text after it does
        // not fail the test.
        EXPECT_EQ(r.error.substr(0, c.error.size()), c.error);
        EXPECT_TRUE(r.bytes.empty());
    }
    // Exactly at the limits compiles.
    EXPECT_TRUE(compileHelpSource("@chapter " + std::string(65535, 't') + "\n" + std::string(65535, 'b'), "s.txt").ok);
}

TEST(HelpCompiler, TheProgramsHelpIsBuiltBesideTheProgramAndReadsBack) {
    const HelpCompileResult r = compileHelpSource(readFile(PURSELY_HELP_SOURCE), "help.txt");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(readFile(PURSELY_HELP_FILE), r.bytes);
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    ASSERT_TRUE(readHelpFile(PURSELY_HELP_FILE, topics, count));
    ASSERT_GE(count, 1);
    EXPECT_EQ(topics(1).level, 0);
    EXPECT_FALSE(topics(1).text.empty());
    for (int i = 1; i <= count; ++i) {
        EXPECT_FALSE(topics(i).title.empty()) << i;
        EXPECT_FALSE(topics(i).text.empty()) << topics(i).title;
        // A text with a line feed needs at least one CR LF pair to pass; a text without one passes
        // as it is.
        EXPECT_EQ(topics(i).text.find('\n', 0) == std::string::npos || topics(i).text.find("\r\n") != std::string::npos,
                  true);
    }
}

TEST(HelpCompiler, TheToolCompilesAndListsTopics) {
    const ScratchFolder dir("pursely-helpc");
    const std::string helpc = shellQuoted(PURSELY_HELPC);
    const std::string source = dir.write("list-source.txt", kExampleSource), out = dir.path("list.ahp");
    ASSERT_EQ(runCommand(helpc + " " + source + " " + out).status, 0);
    const CommandResult listing = runCommand(helpc + " --list " + out);
    EXPECT_EQ(listing.status, 0);
    // The sizes are those of the bodies, A CR LF B being 4, and a sub-topic is indented four
    // blanks further than a chapter.
    EXPECT_EQ(listing.output, "   1  Intro  (2 bytes)\n   2      Use  (4 bytes)\n");
    // A damaged file is listed as it reads, and said to be damaged.
    const std::string cut = dir.write("cut.ahp", readFile(out).substr(0, 20));
    // The 20 bytes end inside the first title: 4 for the count, 10 for the bodies, 2 for the
    // title's length, then "Intr". Only the exit status is checked, as both outputs are discarded.
    EXPECT_NE(runCommand(helpc + " --list " + cut + " >/dev/null 2>&1").status, 0);
    // A source it cannot compile fails the run and leaves the old file alone.
    writeFile(source, "@chapter Intro\n\xE4\xB8\xAD\n");
    EXPECT_NE(runCommand(helpc + " " + source + " " + out + " 2>/dev/null").status, 0);
    // The failed run was given the same output path as the first one, so the bytes found here are
    // those the first run wrote.
    EXPECT_EQ(readFile(out), kExample);
}

}  // namespace
