// The standard error report: a message box captioned "競艇関連プログラム" with an error icon and
// one OK button. Every handler and creation step runs inside `guarded`, so no exception crosses
// the Qt event loop.
#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace kyotei::app {

inline const char16_t* const kApplicationTitle = u"競艇関連プログラム";

// Shows the message (a UTF-8 error text) with the report's "." rule.
void reportError(const std::string& utf8Message);

// Replaces the message box (tests record the texts instead); an empty function restores it.
// The sink receives the text as the box would show it, "." included.
using ErrorSink = std::function<void(const QString& shownText)>;
void setErrorSink(ErrorSink sink);

// Runs f; an exception it throws is reported and swallowed. Returns false when it threw.
bool guarded(const std::function<void()>& f);

}  // namespace kyotei::app
