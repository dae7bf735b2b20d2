#include "support/ui_helpers.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>

#include "ui/error_report.h"

namespace kyotei::test {

ErrorRecorder::ErrorRecorder() {
    app::setErrorSink([this](const QString& text) { messages.push_back(text); });
}

ErrorRecorder::~ErrorRecorder() {
    app::setErrorSink({});
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

void processEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
