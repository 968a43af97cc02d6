// The template and the help file in a folder others can write are read only when they, and the link
// that names them, belong to root or to the user. Needs root: the other users are forked children.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "help/help_file.h"
#include "ledger/template_file.h"
#include "tests/support/files.h"
#include "tests/support/other_user.h"

namespace {

const std::string kTemplate = "1,0\r\n\"Food\"\r\n";
const std::string kHelp = std::string("\x01\x00\x00\x00\x02\x00Hi\x02\x00T1\x00\x00\x00\x00", 16);

// As user A: "<categories>/<topics>" read from the folder.
std::string readAsUserA(const std::string& folder) {
    const ChildRun r = runAsUser(kUserA, [&](std::string& out) {
        LedgerState st;
        st.templatePath = folder + "/Pursely.ini";
        const ReadReport report = readCategoryTemplate(st);
        Array1<HelpTopic> topics;
        std::int32_t count = 0;
        HelpFileNotes notes;
        readHelpFile(folder + "/Pursely.ahp", topics, count, nullptr, &notes);
        out =
            std::to_string(st.expenseCount) + "/" + std::to_string(count) + "\n" + report.error + "\n" + notes.refused;
        return 0;
    });
    return r.ran ? r.text : "did not run";
}

// Writes both files into the folder as `uid` (0: as root, here).
void plant(uid_t uid, const std::string& folder) {
    if (uid == 0) {
        writeFile(folder + "/Pursely.ini", kTemplate);
        writeFile(folder + "/Pursely.ahp", kHelp);
        return;
    }
    runAsUser(uid, [&](std::string&) {
        writeFile(folder + "/Pursely.ini", kTemplate);
        writeFile(folder + "/Pursely.ahp", kHelp);
        return 0;
    });
}

class PlantedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
        ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    }
    ScratchFolder scratch{"pursely-planted"};
    const std::string shared = scratch.path("shared");
};

TEST_F(PlantedFiles, OnlyRootsOrTheUsersOwnAreRead) {
    struct Case {
        const char* what;
        uid_t owner;
        std::string read;  // "<categories>/<topics>"
    };
    const Case cases[] = {{"root's", 0, "1/1"}, {"the user's own", kUserA, "1/1"}, {"another user's", kUserB, "0/0"}};
    for (const Case& c : cases) {
        ::unlink((shared + "/Pursely.ini").c_str());
        ::unlink((shared + "/Pursely.ahp").c_str());
        plant(c.owner, shared);
        const std::string got = readAsUserA(shared);
        EXPECT_EQ(got.substr(0, got.find('\n')), c.read) << c.what << "\n" << got;
        if (c.owner == kUserB) {
            EXPECT_NE(got.find("The category template " + shared +
                               "/Pursely.ini belongs to user 42302, not to you "
                               "or root, and others may write into its folder, so it was not read."),
                      std::string::npos)
                << got;
            EXPECT_NE(got.find("The help file " + shared + "/Pursely.ahp belongs to user 42302"), std::string::npos)
                << got;
        }
    }
}

// A link another user planted is refused even when it leads to a file of root's; root's link is followed.
TEST_F(PlantedFiles, ALinkCountsAsWellAsItsFile) {
    const std::string real = scratch.path("real");
    ASSERT_EQ(::mkdir(real.c_str(), 0755), 0);
    plant(0, real);
    runAsUser(kUserB, [&](std::string&) {
        return ::symlink((real + "/Pursely.ini").c_str(), (shared + "/Pursely.ini").c_str()) == 0 &&
                       ::symlink((real + "/Pursely.ahp").c_str(), (shared + "/Pursely.ahp").c_str()) == 0
                   ? 0
                   : 1;
    });
    std::string got = readAsUserA(shared);
    EXPECT_EQ(got.substr(0, got.find('\n')), "0/0") << got;
    EXPECT_NE(got.find("is a link that belongs to user 42302"), std::string::npos) << got;

    ::unlink((shared + "/Pursely.ini").c_str());
    ::unlink((shared + "/Pursely.ahp").c_str());
    ASSERT_EQ(::symlink((real + "/Pursely.ini").c_str(), (shared + "/Pursely.ini").c_str()), 0);
    ASSERT_EQ(::symlink((real + "/Pursely.ahp").c_str(), (shared + "/Pursely.ahp").c_str()), 0);
    got = readAsUserA(shared);
    EXPECT_EQ(got.substr(0, got.find('\n')), "1/1") << got;
}

// In a folder only the user may write, whoever the files belong to, nobody else put them there.
TEST_F(PlantedFiles, AFolderOthersCannotWriteIsTrusted) {
    const std::string own = scratch.path("own");
    ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
    plant(0, own);
    ASSERT_EQ(::chown((own + "/Pursely.ini").c_str(), kUserB, kUserB), 0);
    ASSERT_EQ(::chown((own + "/Pursely.ahp").c_str(), kUserB, kUserB), 0);
    ASSERT_EQ(::chown(own.c_str(), kUserA, kUserA), 0);
    const std::string got = readAsUserA(own);
    EXPECT_EQ(got.substr(0, got.find('\n')), "1/1") << got;
}

}  // namespace
