// Linked into every test program: a test that skips fails. The tests read the project's own
// fixtures, so on a fresh clone every test runs and none may pass by skipping.
#include <gtest/gtest.h>

namespace {

class SkipIsAFailure : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (info.result()->Skipped()) {
            ADD_FAILURE() << "the test skipped; every test must run";
        }
    }
};

// Appended after the result printer, so its OnTestEnd runs first (end events go in reverse
// order) and the printer shows the failure.
[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipIsAFailure);
    return true;
}();

}  // namespace
