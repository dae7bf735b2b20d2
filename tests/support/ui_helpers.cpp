/*
 * Drives Qt widgets from tests. ErrorRecorder swaps the error report's sink for one that collects
 * the texts, and the input helpers send synthetic key and mouse events. onNextModalDialog polls
 * with a timer because the dialog it waits for runs in a modal loop that the test's own call has
 * not yet returned from.
 */
#include "support/ui_helpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ui/error_report.h"

namespace kyotei::test {

ErrorRecorder::ErrorRecorder() {
    // The lambda captures this, so the recorder must outlive every report made while its sink is
    // set; the destructor puts an empty sink back.
    app::setErrorSink([this](const QString& text) { messages.push_back(text); });
}

ErrorRecorder::~ErrorRecorder() {
    app::setErrorSink({});
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // Key_unknown carrying the character as its text lets any character through, one key click
        // each, so a change handler runs once per character.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

void processEvents() {
    // Deferred deletions are sent explicitly before and after the event pass, so objects given to
    // deleteLater are gone when this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void onNextModalDialog(const std::function<void(QDialog*)>& act) {
    // Parented to the application so it lives on until it deletes itself; it checks every 10 ms.
    auto* timer = new QTimer(QCoreApplication::instance());
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            // After five seconds with no visible modal dialog, the timer stops, schedules its own
            // deletion and fails the test.
            if (waited->elapsed() > 5000) {
                timer->deleteLater();
                timer->stop();
                ADD_FAILURE() << "no modal dialog was shown";
            }
            return;
        }
        // Stopped before act runs, so the timer cannot fire again while act closes the dialog.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start(10);
}

void saveScreenshot(QWidget* window, const QString& name) {
    QDir().mkpath(QString::fromUtf8(KYOTEI_SCREENSHOT_DIR));
    window->show();
    QApplication::processEvents();
    const QPixmap shot = window->grab();
    EXPECT_TRUE(
        shot.save(QString::fromUtf8(KYOTEI_SCREENSHOT_DIR) + u'/' + name + QStringLiteral(".png")));
}

}  // namespace kyotei::test
