// How screens are opened and left. A screen is a QWidget top-level window owned by its opener
// (parent + Qt::Window), so it is destroyed at the latest with the opener. Its creation step
// (FormCreate) runs before it is shown, inside the error guard: a screen whose creation failed
// is still shown in the state reached. The close box only hides a screen (QWidget's default).
#pragma once

#include <QWidget>
#include <utility>

#include "ui/error_report.h"

namespace kyotei::app {

// Creates a screen owned by `opener` and runs its creation step, without showing it.
template <class Screen, class... Args>
Screen* createScreen(QWidget* opener, Args&&... args) {
    auto* screen = new Screen(opener, std::forward<Args>(args)...);
    guarded([screen] { screen->FormCreate(); });
    return screen;
}

// Where a window goes on the screen. `frame` is its size with the window frame, `openerFrame`
// the frame of the window that opens it (empty for none, when it keeps `current`), `available`
// the screen's area for windows. The window is centred over its opener, then moved the least
// to lie inside the area; larger than the area in a direction, it starts at the area's edge.
// Returns the frame's top-left corner.
QPoint placeWindow(const QSize& frame, const QRect& openerFrame, const QPoint& current,
                   const QRect& available);

// Moves a window to its place (placeWindow) on the screen of its opener, or its own: over the
// window that opened it (its parent's window), inside the screen's available area.
void placeOnScreen(QWidget* window);

// Creates a screen owned by `opener`, runs its creation step and shows it modeless, placed
// over its opener inside the screen.
template <class Screen, class... Args>
Screen* openScreen(QWidget* opener, Args&&... args) {
    Screen* screen = createScreen<Screen>(opener, std::forward<Args>(args)...);
    placeOnScreen(screen);
    screen->show();
    return screen;
}

// The leave control of a screen: destroys it once the current event has been handled and
// sets its opener enabled.
void leaveScreen(QWidget* screen);

// Base of the screens: a top-level window owned by its opener.
class Screen : public QWidget {
    Q_OBJECT
  public:
    Screen(QWidget* opener, const QString& objectName);
    // The screen that opened this one (its owner), or nullptr.
    QWidget* opener() const { return parentWidget(); }
};

}  // namespace kyotei::app
