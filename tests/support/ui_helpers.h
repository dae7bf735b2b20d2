// Helpers of the screen tests: record the error report, find controls by their names, type
// Japanese text, and write screenshots for review.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kyotei::test {

// Replaces the error report's message box while it lives; `messages` holds the shown texts.
class ErrorRecorder {
  public:
    ErrorRecorder();
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;
    ~ErrorRecorder();
    QStringList messages;
};

// The child named `name`; fails the test when there is none.
template <class T>
T* child(const QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << "no control " << name;
    if (w == nullptr) {
        throw std::runtime_error(std::string("no control ") + name);
    }
    return w;
}

// Types text into the widget with key events that carry it (works for Japanese text).
void typeText(QWidget* widget, const QString& text);
// Clicks a widget with the left mouse button.
void click(QWidget* widget);
// Runs pending events, deferred deletions included.
void processEvents();
// Runs `act` on the next modal dialog once it is shown (polling for up to five seconds), for a
// test that opens a real dialog; `act` must close it. A dialog that never comes fails the test.
void onNextModalDialog(const std::function<void(QDialog*)>& act);
// Grabs the window and writes it as screenshots/<name>.png in the build tree.
void saveScreenshot(QWidget* window, const QString& name);

}  // namespace kyotei::test
