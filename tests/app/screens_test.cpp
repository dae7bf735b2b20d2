// Where screens open: over the window that opened them, inside the screen's available area.
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "prediction/screens/prediction_sheet_form.h"
#include "racers/screens/racer_browser_form.h"
#include "racers/screens/racer_update_form.h"
#include "samples/racer_lines.h"
#include "stadiums/screens/tendency_menu_form.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"

// Points in the test's messages.
void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace kyotei::app {
namespace {

// Each case gives the frame size, the opener's frame (empty when there is none), the current
// position and the available area, and expects the top-left corner that placeWindow returns. The
// frame is centred on the opener and then pushed inside the area. For example, 400×200 over an
// opener at (100, 100) sized 800×600 gives (100 + 200, 100 + 200) = (300, 300).
TEST(ScreenPlacement, OverTheOpenerInsideTheAvailableArea) {
    const QRect screen(0, 0, 1400, 1000);
    const QRect belowATopBar(0, 40, 1400, 960);
    struct Case {
        const char* what;
        QSize frame;
        QRect opener;  // empty: none
        QPoint current;
        QRect available;
        QPoint expected;
    };
    // Low opener: centring 843×670 on (500, 700, 600, 250) gives y = 490, but 490 + 670 passes
    // 1000, so y becomes 1000 − 670 = 330. Right edge: x = 1000 would end at 1600, so it becomes
    // 1400 − 600 = 800.
    const Case cases[] = {
        {"centred over its opener", {400, 200}, {100, 100, 800, 600}, {}, screen, {300, 300}},
        {"the sheet over the main menu", {836, 640}, {6, 28, 825, 650}, {}, screen, {1, 33}},
        {"an opener low on the screen", {843, 670}, {500, 700, 600, 250}, {}, screen, {379, 330}},
        {"an opener at the right edge", {600, 300}, {1200, 100, 200, 200}, {}, screen, {800, 50}},
        {"an opener partly off the screen", {400, 300}, {-300, -200, 400, 300}, {}, screen, {0, 0}},
        {"below a bar at the top", {400, 300}, {0, 0, 200, 100}, {}, belowATopBar, {0, 40}},
        {"wider and taller than the screen",
         {1500, 1100},
         {100, 100, 400, 300},
         {},
         screen,
         {0, 0}},
        {"wider only", {1500, 300}, {100, 100, 400, 300}, {}, screen, {0, 100}},
        {"no opener keeps its place", {830, 650}, {}, {6, 28}, screen, {6, 28}},
        {"no opener, off the bottom", {830, 650}, {}, {6, 500}, screen, {6, 350}},
    };
    // With no opener the current position is kept unless the frame would cross the bottom, as in
    // 500 + 650 > 1000, which moves it up to 350.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = placeWindow(c.frame, c.opener, c.current, c.available);
        EXPECT_EQ(at, c.expected);
        // Containment is checked only when the frame fits. A larger frame is pinned to the area's
        // left or top, as in "wider only", which gives (0, 100).
        if (c.frame.width() <= c.available.width() && c.frame.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(QRect(at, c.frame)));
        }
    }
}

// Real screens on the test's screen: wherever the window that opens them is, even partly off
// the screen, they open inside the available area and over it.
TEST(ScreenPlacement, ScreensOpenOverTheirOpenerInsideTheScreen) {
    test::TempWorkspace ws;
    ws.writeLines("kdata.txt", {samples::racerLine({.number = "4001", .name = "青波　一郎"})});
    AppData data;
    data.workspace = ws.path();
    test::ErrorRecorder errors;  // no stadium files: the screens open all the same
    QWidget opener;
    opener.resize(300, 200);
    // The available area of the screen the opener is on, so the expected places hold on whatever
    // screen the test runs.
    const QRect available = opener.screen()->availableGeometry();
    // Four opener places: near the top-left, near the bottom-right, partly off the left edge, and
    // centred.
    const QPoint places[] = {available.topLeft() + QPoint(10, 10),
                             available.bottomRight() - QPoint(150, 80),
                             QPoint(available.left() - 100, available.bottom() - 120),
                             available.center() - QPoint(150, 100)};
    for (const QPoint& place : places) {
        opener.move(place);
        opener.show();
        const QRect openerFrame = opener.frameGeometry();
        const std::vector<QWidget*> opened = {
            openScreen<TForm2>(&opener, data), openScreen<TForm3>(&opener, data),
            openScreen<TForm8>(&opener, data), openScreen<TForm4>(&opener, data)};
        for (QWidget* w : opened) {
            const QRect frame = w->frameGeometry();
            SCOPED_TRACE(w->objectName().toStdString() + " opened from " +
                         std::to_string(place.x()) + "," + std::to_string(place.y()) + " at " +
                         std::to_string(frame.x()) + "," + std::to_string(frame.y()));
            // Every screen must overlap its opener's frame, whatever the opener's place.
            EXPECT_TRUE(frame.intersects(openerFrame));
            if (frame.width() <= available.width() && frame.height() <= available.height()) {
                EXPECT_TRUE(available.contains(frame));
            } else {
                // A screen larger than the area cannot fit, so only its left edge is checked
                // against the area's left.
                EXPECT_EQ(frame.left(), available.left());
            }
            // Each screen is deleted after its check, so screens from one place do not remain for
            // the next.
            delete w;
        }
    }
}

}  // namespace
}  // namespace kyotei::app
