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

// Creates a screen owned by `opener`, runs its creation step and shows it modeless.
template <class Screen, class... Args>
Screen* openScreen(QWidget* opener, Args&&... args) {
    Screen* screen = createScreen<Screen>(opener, std::forward<Args>(args)...);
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
