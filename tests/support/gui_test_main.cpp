// main() for GUI tests. A box or dialog that was not scripted, or an answer left over, fails the running test at
// the next reset (a table test resets per row) or at the test's end; windows left open are closed then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

class SeamCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Still inside the test here, so a failure counts against it.
        tk::testing::reset();
        tk::testing::destroyAllWindows();
        tk::testing::reset();
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    tk::initialize(argc, argv);
    tk::testing::enableScripting();
    tk::testing::setProblemReporter([](const std::string& p) { ADD_FAILURE() << "toolkit seam: " << p; });
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeamCheck);
    return RUN_ALL_TESTS();
}
