#include "ui/screens.h"

namespace kyotei::app {

void leaveScreen(QWidget* screen) {
    screen->deleteLater();
    if (QWidget* opener = screen->parentWidget()) {
        opener->setEnabled(true);
    }
}

Screen::Screen(QWidget* opener, const QString& objectName) : QWidget(opener, Qt::Window) {
    setObjectName(objectName);
}

}  // namespace kyotei::app
