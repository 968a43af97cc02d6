// The Debian package as built in this build: its name and fields, every file it holds with its mode,
// and what desktops read from it, checked by their own validators when those are installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "tests/support/run_command.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Checks the built Debian package from outside, through dpkg-deb and other command line tools.
// SetUpTestSuite() unpacks it once and parses its listing into entries; the tests then compare
// listing, control data and unpacked files with fixed expectations. The static members are shared
// by the tests. Some of these write working folders into the unpacked tree, each under its own
// name, and TearDownTestSuite() removes the whole tree. A tool that is not installed leads to a
// skipped test or check, not a failure.
const std::string kAppId = "com.tamsoria.Pursely";

// Strips blanks and newlines from the end only, so that the output of a command, such as
// "amd64\n", can be compared or put into a file name.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// A missing file gives an empty string, so it shows up as a failed comparison in the test that
// wanted its text.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One line of the package listing. The target stays empty for anything that is not a symbolic
// link.
struct Entry {
    std::string mode, owner, target;
};

class Package : public ::testing::Test {
  protected:
    static std::string deb;                       // the package file
    static std::string unpacked;                  // its files, unpacked
    static std::map<std::string, Entry> entries;  // "./usr/bin/pursely" -> mode, owner, link target

    static void SetUpTestSuite() {
        // Returning here leaves all three members empty. SetUp() looks for the tool again and
        // skips each test, because a skip belongs to a single test.
        if (!haveTool("dpkg-deb")) return;
        const std::string arch = trimmed(runCommand("dpkg --print-architecture").output);
        // The file name includes the architecture of this machine, for example
        // pursely_1.11_amd64.deb, so only a package built for it is found.
        deb = std::string(PURSELY_PACKAGE_DIR) + "/pursely_1.11_" + arch + ".deb";
        char pattern[] = "/tmp/pursely-deb-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        unpacked = pattern;
        runCommand("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(unpacked));
        std::istringstream listing(runCommand("dpkg-deb -c " + shellQuoted(deb)).output);
        // Five words come first, then the rest of the line is the path, read whole so that blanks
        // in it survive. For "./usr/bin/pursely -> /opt/Tamsoria/Pursely/pursely" the part after
        // the four characters " -> " becomes the target, and the path is cut back to
        // "./usr/bin/pursely". Folders keep their final slash in the key.
        for (std::string line; std::getline(listing, line);) {
            // drwxr-xr-x root/root 0 2026-01-01 00:00 ./opt/   or   ... ./usr/bin/x -> /opt/...
            std::istringstream fields(line);
            Entry e;
            std::string size, day, time;
            fields >> e.mode >> e.owner >> size >> day >> time;
            std::string path;
            std::getline(fields >> std::ws, path);
            const std::size_t arrow = path.find(" -> ");
            if (arrow != std::string::npos) {
                e.target = path.substr(arrow + 4);
                path.resize(arrow);
            }
            entries[path] = e;
        }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The folder name is empty if setup stopped early. The error_code form reports a failed
        // removal through ec instead of throwing.
        if (!unpacked.empty()) fs::remove_all(unpacked, ec);
    }
    void SetUp() override {
        if (!haveTool("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
        // A fatal failure in SetUp() keeps the test body from running, so the tests may rely on
        // the package being there.
        ASSERT_TRUE(fs::exists(deb)) << deb << " was not built";
    }
    // Takes the path as installed, with its leading slash, and gives the place of the unpacked
    // copy.
    std::string file(const std::string& path) const { return unpacked + path; }
};
std::string Package::deb;
std::string Package::unpacked;
std::map<std::string, Entry> Package::entries;

TEST_F(Package, FieldsAndComputedDependencies) {
    const std::string fields = runCommand("dpkg-deb -f " + shellQuoted(deb) + " Package Version Depends").output;
    EXPECT_THAT(fields, HasSubstr("Package: pursely\n"));
    EXPECT_THAT(fields, HasSubstr("Version: 1.11\n"));
    // The libraries come from the binaries themselves (shlibdeps), the faces from the fixed list.
    if (haveTool("dpkg-shlibdeps")) {
        // The open bracket means that each dependency carries a version condition, and it keeps a
        // longer package name from matching.
        for (const char* library : {"libc6 (", "libstdc++6 (", "libqt6widgets6 (", "libqt6core6 ("})
            EXPECT_THAT(fields, HasSubstr(library));
    }
    EXPECT_THAT(fields, HasSubstr("fonts-liberation2"));
    EXPECT_THAT(fields, HasSubstr("fonts-dejavu-core"));
}

TEST_F(Package, HoldsEveryFileWithItsMode) {
    const std::string exe = "-rwxr-xr-x", data = "-rw-r--r--", link = "lrwxrwxrwx";
    struct Expected {
        std::string path, mode, target;
    };
    // The relative link climbs four folders from /var/opt/Tamsoria/Pursely to the root and goes
    // down into etc, so it also resolves inside an unpacked tree. An absolute one would lead to
    // the real /etc.
    std::vector<Expected> expected = {
        {"./opt/Tamsoria/Pursely/pursely", exe, ""},
        {"./opt/Tamsoria/Pursely/pursely-cli", exe, ""},
        {"./opt/Tamsoria/Pursely/pursely-report", exe, ""},
        {"./usr/bin/pursely", link, "/opt/Tamsoria/Pursely/pursely"},
        {"./usr/bin/pursely-cli", link, "/opt/Tamsoria/Pursely/pursely-cli"},
        {"./usr/bin/pursely-report", link, "/opt/Tamsoria/Pursely/pursely-report"},
        {"./var/opt/Tamsoria/Pursely/", "drwxrwxrwt", ""},  // every user saves here, removes only their own
        // The template is a conffile; the data folder's name for it a link the staged install can follow.
        {"./etc/opt/Tamsoria/Pursely/Pursely.ini", data, ""},
        {"./var/opt/Tamsoria/Pursely/Pursely.ini", link, "../../../../etc/opt/Tamsoria/Pursely/Pursely.ini"},
        {"./usr/share/doc/pursely/copyright", data, ""},
        {"./usr/share/doc/pursely/changelog.gz", data, ""},
        {"./usr/share/lintian/overrides/pursely", data, ""},
        {"./usr/share/applications/" + kAppId + ".desktop", data, ""},
        {"./usr/share/mime/packages/" + kAppId + ".xml", data, ""},
        {"./usr/share/metainfo/" + kAppId + ".metainfo.xml", data, ""},
        {"./usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg", data, ""},
        {"./usr/share/man/man1/pursely.1.gz", data, ""},
        {"./usr/share/man/man1/pursely-cli.1.gz", data, ""},
        {"./usr/share/man/man1/pursely-report.1.gz", data, ""},
    };
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        expected.push_back({"./usr/share/icons/hicolor/" + folder + "/apps/" + kAppId + ".png", data, ""});
    }
    // Whatever data the build puts beside the program belongs in the data folder too.
    if (fs::exists(PURSELY_BUILD_BIN "/Pursely.ahp"))
        expected.push_back({"./var/opt/Tamsoria/Pursely/Pursely.ahp", data, ""});

    // Collects the expected paths, so that the second loop can pick out the entries nobody asked
    // for.
    std::set<std::string> listed;
    for (const Expected& x : expected) {
        listed.insert(x.path);
        const auto found = entries.find(x.path);
        if (found == entries.end()) {
            // Not fatal, so one run reports all the missing files. The continue is needed because
            // found points at no entry here.
            ADD_FAILURE() << x.path << " is not in the package";
            continue;
        }
        EXPECT_EQ(found->second.mode, x.mode) << x.path;
        EXPECT_EQ(found->second.owner, "root/root") << x.path;
        EXPECT_EQ(found->second.target, x.target) << x.path;
    }
    // Nothing else: every other entry is a plain folder on the way to one of those.
    for (const auto& [path, e] : entries) {
        if (listed.count(path)) continue;
        // An unexpected file has "-" as the first character of its mode and an unexpected link has
        // "l", so either fails against the mode of a plain folder.
        EXPECT_EQ(e.mode, "drwxr-xr-x") << path << " is in the package but not expected";
        EXPECT_EQ(e.owner, "root/root") << path;
    }
}

// dpkg drops an empty folder with the last package that lists it; /opt, /etc/opt and /var/opt are the
// system's.
TEST_F(Package, RemovalPutsBackTheSystemFoldersItEmptied) {
    // Unpacks the maintainer scripts so that postrm can be run directly. DPKG_ROOT points the
    // script at a scratch folder instead of the real system folders.
    const std::string control = unpacked + "/control";
    ASSERT_EQ(runCommand("dpkg-deb -e " + shellQuoted(deb) + " " + shellQuoted(control)).status, 0);
    struct Case {
        std::string action;
        bool restores;
    };
    const Case cases[] = {{"remove", true}, {"purge", true}, {"upgrade", false}};
    for (const Case& c : cases) {
        // Each action gets its own empty root; otherwise folders created for "remove" would still
        // be there when "purge" and "upgrade" are checked.
        const std::string root = unpacked + "/root-" + c.action;
        fs::create_directories(root);
        const CommandResult r = runCommand("DPKG_ROOT=" + shellQuoted(root) + " " + shellQuoted(control + "/postrm") +
                                           " " + c.action + " 2>&1");
        EXPECT_EQ(r.status, 0) << c.action << ": " << r.output;
        for (const char* folder : {"/opt", "/etc/opt", "/var/opt"}) {
            struct stat st {};
            const bool there = ::stat((root + folder).c_str(), &st) == 0;
            EXPECT_EQ(there, c.restores) << c.action << " " << folder;
            if (there) {
                // The mask drops the file type and keeps the permission, setuid, setgid and sticky
                // bits: 040755 becomes 0755.
                EXPECT_EQ(st.st_mode & 07777, 0755u) << folder;
            }
        }
    }
}

// What Debian asks of a package: lintian finds nothing but the tags the layout needs, each overridden
// with its reason.
TEST_F(Package, LintianFindsNothingButReasonedOverrides) {
    std::istringstream overrides(slurp(file("/usr/share/lintian/overrides/pursely")));
    // Stays set once a comment line has been seen, so one reason covers the tags listed under it.
    bool reason = false;
    int tags = 0;
    for (std::string line; std::getline(overrides, line);) {
        if (line.rfind("# ", 0) == 0) {
            reason = true;
        } else if (!line.empty()) {
            EXPECT_TRUE(reason) << "no reason above: " << line;
            ++tags;
        }
    }
    // Without this, a missing or empty overrides file would pass, as the loop would have nothing
    // to check.
    EXPECT_GT(tags, 0);
    // Comes after the checks of the overrides file, so those run even where lintian is missing.
    if (!haveTool("lintian")) GTEST_SKIP() << "lintian is not installed (scripts/setup installs it)";
    // The status of a pipeline is that of its last command, and grep -v ends with 1 when no line
    // is left. Success is therefore judged by empty output and not by the status.
    const CommandResult r =
        runCommand("lintian " + shellQuoted(deb) + " 2>&1 | grep -v 'running with root privileges'");
    EXPECT_EQ(r.output, "");
}

TEST_F(Package, LicenceChangelogConffileAndDescription) {
    const std::string copyright = slurp(file("/usr/share/doc/pursely/copyright"));
    EXPECT_THAT(copyright, HasSubstr("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    EXPECT_THAT(copyright, HasSubstr("\nLicense: Expat\nComment: The MIT licence, as in the file LICENSE"));
    // The licence text of the source, line by line, indented as the copyright format wants it.
    std::istringstream licence(slurp(PURSELY_SOURCE "/LICENSE"));
    std::string line;
    int licenceLines = 0;
    bool inText = false;  // from "Permission" on: the title and the copyright line are the header's
    while (std::getline(licence, line)) {
        inText = inText || line.rfind("Permission is hereby granted", 0) == 0;
        if (!inText || line.empty()) continue;
        // Looks for the line between two newlines and behind exactly one blank, so a partial line
        // or another indent does not match.
        EXPECT_THAT(copyright, HasSubstr("\n " + line + "\n"));
        ++licenceLines;
    }
    // Guards the loop above: if LICENSE could not be read or its opening words changed, no line
    // would have been compared.
    EXPECT_GT(licenceLines, 10);
    EXPECT_THAT(slurp(file("/usr/share/metainfo/" + kAppId + ".metainfo.xml")),
                HasSubstr("<project_license>MIT</project_license>"));

    if (haveTool("dpkg-parsechangelog")) {
        const CommandResult changes =
            runCommand("gzip -dc " + shellQuoted(file("/usr/share/doc/pursely/changelog.gz")) +
                       " | dpkg-parsechangelog -l - -S Version");
        EXPECT_EQ(changes.status, 0);
        EXPECT_EQ(trimmed(changes.output), "1.11");
    }
    // A folder name of its own, since the removal test unpacks the same control data into
    // "control".
    const std::string control = unpacked + "/control-files";
    ASSERT_EQ(runCommand("dpkg-deb -e " + shellQuoted(deb) + " " + shellQuoted(control)).status, 0);
    // Compares the whole file, so this template must be the only conffile.
    EXPECT_EQ(slurp(control + "/conffiles"), "/etc/opt/Tamsoria/Pursely/Pursely.ini\n");

    std::istringstream description(runCommand("dpkg-deb -f " + shellQuoted(deb) + " Description").output);
    int lines = 0;
    // Asked for a single field, dpkg-deb prints its value without the name. The first line
    // therefore counts 13 more for "Description: ", which leaves it 67 characters of the 80.
    for (; std::getline(description, line); ++lines) EXPECT_LE(line.size() + (lines > 0 ? 0 : 13), 80u) << line;
    EXPECT_GT(lines, 2);
}

// Fortified C library calls, relocations read-only and bound at start, position-independent.
TEST_F(Package, ProgramsAreHardened) {
    if (!haveTool("readelf")) GTEST_SKIP() << "readelf is not installed";
    for (const char* program : {"pursely", "pursely-cli", "pursely-report"}) {
        const std::string elf = shellQuoted(file(std::string("/opt/Tamsoria/Pursely/") + program));
        // A shared library is of type DYN too; the words in brackets tell that this is an
        // executable.
        EXPECT_THAT(runCommand("readelf -h " + elf).output, HasSubstr("DYN (Position-Independent Executable"))
            << program;
        // GNU_RELRO is a program header, and BIND_NOW is an entry of the dynamic section. With
        // both, all symbols are bound at start and the relocated tables can then be made
        // read-only.
        EXPECT_THAT(runCommand("readelf -lW " + elf).output, HasSubstr("GNU_RELRO")) << program;
        EXPECT_THAT(runCommand("readelf -dW " + elf).output, HasSubstr("BIND_NOW")) << program;
#ifdef __OPTIMIZE__
        // Fortified calls exist only in an optimised build (the sanitizer build is not one).
        EXPECT_THAT(runCommand("readelf --dyn-syms -W " + elf).output, HasSubstr("_chk@")) << program;
#endif
    }
}

TEST_F(Package, DesktopFilesPassTheirValidators) {
    // Set when at least one validator has run. The skip stands at the end, so the text checks on
    // the desktop entry run in any case.
    bool ran = false;
    if (haveTool("desktop-file-validate")) {
        ran = true;
        const CommandResult r = runCommand(
            "desktop-file-validate " + shellQuoted(file("/usr/share/applications/" + kAppId + ".desktop")) + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        // The validator can print warnings and still end with 0, so its output has to be empty as
        // well.
        EXPECT_EQ(r.output, "");
    }
    if (haveTool("appstreamcli")) {
        ran = true;
        const CommandResult r =
            runCommand("appstreamcli validate --no-net " +
                       shellQuoted(file("/usr/share/metainfo/" + kAppId + ".metainfo.xml")) + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
    }
    const std::string entry = slurp(file("/usr/share/applications/" + kAppId + ".desktop"));
    EXPECT_THAT(entry, HasSubstr("\nExec=/opt/Tamsoria/Pursely/pursely %f\n"));
    EXPECT_THAT(entry, HasSubstr("\nMimeType=application/x-pursely-budget;\n"));
    EXPECT_THAT(entry, HasSubstr("\nCategories=Office;Finance;\n"));
    if (!ran) GTEST_SKIP() << "neither desktop-file-validate nor appstreamcli is installed";
}

// A file the program saved gets the budget type by its name and, named otherwise, by its first line.
TEST_F(Package, BudgetFilesGetTheirType) {
    if (!haveTool("update-mime-database") || !haveTool("xdg-mime") || !haveTool("mimetype"))
        GTEST_SKIP() << "shared-mime-info, xdg-utils or libfile-mimeinfo-perl is not installed";
    // Builds a MIME database holding only the type file of this package. The file must be copied
    // in before update-mime-database runs, because the lookups read what that command generates.
    const std::string root = unpacked + "/lookup";
    fs::create_directories(root + "/share/mime/packages");
    fs::create_directories(root + "/home");
    fs::copy_file(file("/usr/share/mime/packages/" + kAppId + ".xml"), root + "/share/mime/packages/pursely.xml");
    const CommandResult update = runCommand("update-mime-database " + shellQuoted(root + "/share/mime") + " 2>&1");
    ASSERT_EQ(update.status, 0) << update.output;

    LedgerState st;
    fillPaymentNames(st);
    ASSERT_TRUE(writeBudgetFile(st, root + "/saved.bgt").ok);
    fs::copy_file(root + "/saved.bgt", root + "/saved-without-extension");
    // A counterexample for the lookup by content: the file begins with a quoted number on its
    // first line and must still be plain text.
    std::ofstream(root + "/notes.txt") << "\"1.10\"\r\nnot a budget\r\n";
    struct Case {
        std::string name, type;
    };
    const Case cases[] = {
        {"saved.bgt", "application/x-pursely-budget"},
        {"saved-without-extension", "application/x-pursely-budget"},
        {"notes.txt", "text/plain"},
    };
    // Without the desktop variables xdg-mime uses its generic lookup and not the tool of the
    // running desktop. The two XDG folders keep the types of the user and the system out of the
    // answer.
    const std::string env =
        "env -u XDG_CURRENT_DESKTOP -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u "
        "DESKTOP_SESSION XDG_DATA_HOME=" +
        shellQuoted(root + "/home") + " XDG_DATA_DIRS=" + shellQuoted(root + "/share") + " ";
    for (const Case& c : cases) {
        const CommandResult r = runCommand(env + "xdg-mime query filetype " + shellQuoted(root + "/" + c.name));
        EXPECT_EQ(trimmed(r.output), c.type) << c.name;
    }
}

TEST_F(Package, IconsHaveTheSizeOfTheirFolder) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = slurp(file("/usr/share/icons/hicolor/" + folder + "/apps/" + kAppId + ".png"));
        // Width and height are the two 32-bit numbers at bytes 16 and 20 of a PNG, so 24 bytes
        // must be there before they are read.
        ASSERT_GE(png.size(), 24u) << folder;
        ASSERT_EQ(png.substr(1, 3), "PNG") << folder;
        // The casts stop a byte above 127 from becoming negative and spoiling the sum. The bytes
        // 00 00 01 00 give 256.
        auto bigEndian = [&](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(bigEndian(16), size) << folder << " width";
        EXPECT_EQ(bigEndian(20), size) << folder << " height";
    }
    EXPECT_THAT(slurp(file("/usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg")), HasSubstr("<svg "));
}

TEST_F(Package, ManualPagesRenderCleanlyAndNameEveryCommand) {
    if (!haveTool("groff")) GTEST_SKIP() << "groff is not installed";
    // The commands pursely-cli lists in its help: the word after two blanks at the start of a line.
    std::vector<std::string> commands;
    // For "  import FILE" the blank is found at 8, and 8 - 2 gives the six letters of "import".
    // Lines indented further are skipped as continuation text. A command alone on its line works
    // too, as substr() stops at the end of the string.
    std::istringstream help(runCommand(shellQuoted(PURSELY_CLI) + " --help").output);
    for (std::string line; std::getline(help, line);)
        if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ')
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    // Keeps the manual check from passing with an empty list if the help could not be read.
    ASSERT_GE(commands.size(), 5u);
    struct Page {
        std::string name;
        std::vector<std::string> mustName;
    };
    const Page pages[] = {{"pursely", {"--help", "--version", "/opt/Tamsoria/Pursely/", "/var/opt/Tamsoria/Pursely/"}},
                          {"pursely-cli", commands}};
    for (const Page& page : pages) {
        const std::string gz = shellQuoted(file("/usr/share/man/man1/" + page.name + ".1.gz"));
        // -ww turns on all warnings and -z suppresses the formatted page, so whatever is printed
        // is a complaint.
        const CommandResult lint = runCommand("gzip -dc " + gz + " | groff -man -Tutf8 -ww -z 2>&1");
        EXPECT_EQ(lint.status, 0) << page.name;
        EXPECT_EQ(lint.output, "") << page.name;
        // Plain text without overstriking, very long lines and no hyphenation, so that a command
        // name is neither broken nor mixed with control characters.
        const std::string text =
            runCommand("gzip -dc " + gz + " | groff -man -Tascii -P-cbou -rLL=300n -rHY=0 2>/dev/null").output;
        // Each as the tag of its own paragraph (rendered at the start of an indented line).
        for (const std::string& word : page.mustName) EXPECT_THAT(text, HasSubstr("\n       " + word)) << page.name;
    }
}

}  // namespace
