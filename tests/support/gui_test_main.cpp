// main() for GUI tests. After each test: a box or dialog that was not scripted, or an answer left over,
// fails that test; windows the test left open are closed and the seam is reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

class SeamCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Still inside the test here, so a failure counts against it.
        for (const std::string& p : tk::testing::problems()) ADD_FAILURE() << "toolkit seam: " << p;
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
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeamCheck);
    return RUN_ALL_TESTS();
}
