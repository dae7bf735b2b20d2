// main() of the screen tests: an offscreen QApplication with the screens' fonts, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ui/error_report.h"
#include "ui/fonts.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(kyotei::app::kApplicationTitle));
    kyotei::app::installFontSubstitutions();
    kyotei::app::installToolkitTranslations();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
