/*
 * Sends every error text to one place: the sink when one is set, otherwise a modal critical box
 * over the active window. guarded turns exceptions into such reports.
 */
#include "ui/error_report.h"

#include <QApplication>
#include <QMessageBox>

#include "common/error.h"

namespace kyotei::app {
namespace {

ErrorSink& sink() {
    static ErrorSink s;
    return s;
}

}  // namespace

void reportError(const std::string& utf8Message) {
    // The "." rule is applied before the text reaches either the sink or the box.
    const QString shown = QString::fromStdString(withReportDot(utf8Message));
    if (sink()) {
        sink()(shown);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromUtf16(kApplicationTitle), shown,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void setErrorSink(ErrorSink s) {
    sink() = std::move(s);
}

bool guarded(const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        reportError(e.what());
    } catch (...) {
        reportError("unknown error");
    }
    return false;
}

}  // namespace kyotei::app
