/*
 * Checks that guarded returns false and passes each thrown error's text to the error sink, returns
 * true when nothing throws, and reports nothing for that call.
 */
#include "ui/error_report.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/ui_helpers.h"

namespace kyotei::app {
namespace {

TEST(ErrorReport, GuardReportsTheMessageWithTheDotRule) {
    test::ErrorRecorder recorder;
    EXPECT_FALSE(guarded([] { throw errors::fileNotFound(); }));
    EXPECT_FALSE(guarded([] { throw errors::io(5); }));
    EXPECT_TRUE(guarded([] {}));
    EXPECT_EQ(recorder.messages, QStringList({QStringLiteral("ファイルが見つかりません."),
                                              QStringLiteral("I/O エラー (5)")}));
}

}  // namespace
}  // namespace kyotei::app
