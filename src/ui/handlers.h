// The one way a screen's handler is run from a control: inside the error report's guard, so that
// no exception crosses the Qt event loop.
#pragma once

#include <QObject>
#include <functional>

#include "ui/error_report.h"

namespace kyotei::app {

// The handler `method` of `screen` as a function that runs it guarded.
template <class Screen>
std::function<void()> guardedHandler(Screen* screen, void (Screen::*method)()) {
    return [screen, method] { guarded([screen, method] { (screen->*method)(); }); };
}

// Runs `method` of `screen`, guarded, whenever `sender` emits `signal` (whatever the signal
// carries is not passed on). The connection ends with either object.
template <class Sender, class Signal, class Screen>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Screen* screen,
                                       void (Screen::*method)()) {
    return QObject::connect(sender, signal, screen, guardedHandler(screen, method));
}

// The usual case: a button's click runs its handler.
template <class Button, class Screen>
QMetaObject::Connection onClick(Button* button, Screen* screen, void (Screen::*method)()) {
    return connectHandler(button, &Button::clicked, screen, method);
}

}  // namespace kyotei::app
