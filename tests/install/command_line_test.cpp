// The two options the program answers on standard output, with no display at all: proof that they
// open no window. Any other first argument is a budget file, so the program then asks for a display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u PURSELY_SYSTEM_ROOT ";

TEST(CommandLine, VersionAndHelpAnswerWithoutAWindow) {
    const CommandResult version = runCommand(kNoDisplay + shellQuoted(PURSELY_EXE) + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "Pursely 1.11\n");
    const CommandResult cliVersion = runCommand(kNoDisplay + shellQuoted(PURSELY_CLI) + " --version");
    EXPECT_EQ(cliVersion.status, 0);
    EXPECT_EQ(cliVersion.output, version.output);

    const CommandResult help = runCommand(kNoDisplay + shellQuoted(PURSELY_EXE) + " --help extra.bgt");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.output, HasSubstr("usage: pursely [FILE]"));
    // Run from the build tree, the program keeps its data beside itself.
    EXPECT_THAT(help.output, HasSubstr("Data folder of this copy: " PURSELY_BUILD_BIN "/\n"));
}

TEST(CommandLine, AnyOtherFirstArgumentIsTheBudgetFile) {
    for (const char* argument : {"-h", "--versions", "-v", "./--help", "budget.bgt --version"}) {
        const CommandResult r = runCommand(kNoDisplay + shellQuoted(PURSELY_EXE) + " " + argument + " 2>&1");
        EXPECT_EQ(r.status, 1) << argument;
        EXPECT_THAT(r.output, HasSubstr("needs a display")) << argument;
        EXPECT_THAT(r.output, Not(HasSubstr("usage:"))) << argument;
    }
}

// The test seam and the start-up benchmark's hook live in builds only tests and benchmarks link: the
// shipped program holds no tk::testing code, and PURSELY_SYSTEM_ROOT is the one variable of its own.
TEST(CommandLine, TheProgramHoldsNoTestHooks) {
    if (!haveTool("nm") || !haveTool("strings")) GTEST_SKIP() << "binutils is not installed";
    const CommandResult symbols = runCommand("nm -C " + shellQuoted(PURSELY_EXE));
    ASSERT_EQ(symbols.status, 0);
    ASSERT_THAT(symbols.output, HasSubstr("tk::"));
    EXPECT_THAT(symbols.output, Not(HasSubstr("tk::testing::")));
    EXPECT_THAT(symbols.output, Not(HasSubstr("enableScripting")));
    const CommandResult texts = runCommand("strings " + shellQuoted(PURSELY_EXE) + " | grep PURSELY_ | sort -u");
    EXPECT_EQ(texts.output, "PURSELY_SYSTEM_ROOT\n");
}

}  // namespace
