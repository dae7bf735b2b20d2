/*
 * Tests of the main window TForm1 and of startUp: start-up with and without a racer file, the
 * window's controls and menu, its font, and the screens its menu items open or close. Each test
 * makes its own temporary workspace and an AppData pointing at it, so no test sees another's
 * files. Error reports go to a test::ErrorRecorder in the tests that create one. Tests that need
 * what start-up does call startUp; the rest construct TForm1 directly.
 */
#include "app/main_menu_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "download/screens/download_form.h"
#include "races/screens/backtest_form.h"
#include "samples/racer_lines.h"
#include "stadiums/screens/tendency_menu_form.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"

namespace kyotei::app {
namespace {

using test::child;

TEST(MainMenu, StartUpWithoutRacerFileReportsTwiceThenShowsTheMenu) {
    test::TempWorkspace ws;
    // The recorder is created before startUp so that it catches the reports start-up makes.
    test::ErrorRecorder recorder;
    AppData data;
    data.workspace = ws.path();
    auto form1 = startUp(data);
    // Without kdata.txt the same missing-file message is reported twice, and start-up still
    // returns a form.
    EXPECT_EQ(recorder.messages, QStringList({QStringLiteral("ファイルが見つかりません."),
                                              QStringLiteral("ファイルが見つかりません.")}));
    form1->show();
    EXPECT_TRUE(form1->isVisible());
    EXPECT_EQ(form1->windowTitle(), QStringLiteral("競艇予想"));
}

TEST(MainMenu, StartUpLoadsTheRacerTable) {
    test::TempWorkspace ws;
    // One racer line in kdata.txt should give one racer in data.racers and no report at all.
    ws.writeLines("kdata.txt", {samples::racerLine({.number = "4001", .name = "青波　一郎"})});
    test::ErrorRecorder recorder;
    AppData data;
    data.workspace = ws.path();
    auto form1 = startUp(data);
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(data.racers.count(), 1u);
}

TEST(MainMenu, HasTheControlsAndTheMenuItemsInOrder) {
    test::TempWorkspace ws;
    AppData data;
    data.workspace = ws.path();
    TForm1 form1(data);
    auto* label = child<QLabel>(&form1, "Label1");
    EXPECT_EQ(label->text(), QStringLiteral("競艇予想プログラム"));
    EXPECT_EQ(label->pos(), QPoint(64, 24));
    EXPECT_TRUE(QFontInfo(label->font()).bold());
    auto* image = child<QLabel>(&form1, "Image1");
    EXPECT_EQ(image->geometry(), QRect(8, 72, 801, 521));
    // The pixmap is 800×600 while its label is 801×521, so the picture is larger than the area
    // that holds it.
    EXPECT_EQ(image->pixmap().size(), QSize(800, 600));
    EXPECT_EQ(form1.centralWidget()->size(), QSize(823, 603));

    auto* menu = child<QMenu>(&form1, "N1");
    EXPECT_EQ(menu->title(), QStringLiteral("メニュー"));
    QStringList captions;
    QStringList names;
    for (QAction* a : menu->actions()) {
        captions << a->text();
        names << a->objectName();
    }
    EXPECT_EQ(captions, QStringList({QStringLiteral("選手データ更新"),
                                     QStringLiteral("選手データ閲覧"), QStringLiteral("予想"),
                                     QStringLiteral("競艇場別傾向"), QStringLiteral("データ取得"),
                                     QStringLiteral("予想の検証"), QStringLiteral("終了")}));
    // The object names do not follow the captions: N6, the "終了" item, comes after N7 and N8. Tests
    // below rely on this order: the last action is the end item and the fourth is the stadium
    // tendency menu.
    EXPECT_EQ(names, QStringList({QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N4"),
                                  QStringLiteral("N5"), QStringLiteral("N7"), QStringLiteral("N8"),
                                  QStringLiteral("N6")}));
}

TEST(MainMenu, TheLabelRendersWithAJapaneseFont) {
    test::TempWorkspace ws;
    AppData data;
    data.workspace = ws.path();
    TForm1 form1(data);
    const QFontInfo info(child<QLabel>(&form1, "Label1")->font());
    // Either family name passes, since the family that is resolved depends on which Japanese fonts
    // are installed. On failure the resolved family is printed.
    EXPECT_TRUE(info.family().contains(QStringLiteral("IPA")) ||
                info.family().contains(QStringLiteral("Noto")))
        << info.family().toStdString();
    test::saveScreenshot(&form1, QStringLiteral("TForm1"));
}

TEST(MainMenu, EndClosesTheMainWindowAndItsScreens) {
    test::TempWorkspace ws;
    AppData data;
    data.workspace = ws.path();
    auto form1 = std::make_unique<TForm1>(data);
    form1->show();
    // A second top-level window whose parent is form1. The QPointer becomes null when it is
    // deleted.
    QPointer<QWidget> owned = new QWidget(form1.get(), Qt::Window);
    owned->show();
    child<QMenu>(form1.get(), "N1")->actions().last()->trigger();
    // Triggering the end item only hides the main window. Deleting form1 next shows that the
    // screens it owns go with it.
    EXPECT_FALSE(form1->isVisible());
    form1.reset();
    EXPECT_TRUE(owned.isNull());
}

TEST(MainMenu, StadiumTendencyMenuIsCreatedHiddenAtStartAndOpenedAnewByItsItem) {
    test::TempWorkspace ws;
    test::ErrorRecorder recorder;
    AppData data;
    data.workspace = ws.path();
    auto form1 = startUp(data);
    // Start-up creates exactly one tendency menu and leaves it hidden.
    auto menus = form1->findChildren<TForm8*>();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_FALSE(menus[0]->isVisible());
    QAction* item = child<QMenu>(form1.get(), "N1")->actions().at(3);
    item->trigger();
    item->trigger();
    menus = form1->findChildren<TForm8*>();
    // Each trigger creates a new TForm8 rather than reusing the hidden one, so two triggers give
    // three, and both new ones are shown.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_TRUE(menus[1]->isVisible());
    EXPECT_TRUE(menus[2]->isVisible());
}

TEST(MainMenu, DataFetchOpensANewDownloadScreenEachTime) {
    test::TempWorkspace ws;
    AppData data;
    data.workspace = ws.path();
    TForm1 form1(data);
    QAction* item = form1.findChild<QAction*>(QStringLiteral("N7"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    item->trigger();
    const auto screens = form1.findChildren<TDownloadForm*>();
    // Each trigger of N7 adds another TDownloadForm under form1, so two triggers give two screens.
    ASSERT_EQ(screens.size(), 2);
    EXPECT_TRUE(screens[0]->isVisible());
    EXPECT_EQ(screens[1]->windowTitle(), QStringLiteral("データ取得"));
}

TEST(MainMenu, BacktestOpensANewBacktestScreenEachTime) {
    test::TempWorkspace ws;
    AppData data;
    data.workspace = ws.path();
    TForm1 form1(data);
    QAction* item = form1.findChild<QAction*>(QStringLiteral("N8"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    item->trigger();
    const auto screens = form1.findChildren<TBacktestForm*>();
    // N8 behaves like N7: two triggers give two TBacktestForm screens.
    ASSERT_EQ(screens.size(), 2);
    EXPECT_TRUE(screens[0]->isVisible());
    EXPECT_EQ(screens[1]->windowTitle(), QStringLiteral("予想の検証"));
}

}  // namespace
}  // namespace kyotei::app
