#include "ui/screens.h"

#include <QScreen>
#include <algorithm>

namespace kyotei::app {
namespace {

// The position along one direction: `wanted`, moved the least to keep [pos, pos + length)
// inside [first, first + room); at `first` when it cannot fit.
int keepInside(int wanted, int length, int first, int room) {
    if (length >= room) {
        return first;
    }
    return std::clamp(wanted, first, first + room - length);
}

}  // namespace

QPoint placeWindow(const QSize& frame, const QRect& openerFrame, const QPoint& current,
                   const QRect& available) {
    QPoint wanted = current;
    if (!openerFrame.isEmpty()) {
        // Centred over the opener (rounding toward its top-left).
        wanted = QPoint(openerFrame.x() + (openerFrame.width() - frame.width()) / 2,
                        openerFrame.y() + (openerFrame.height() - frame.height()) / 2);
    }
    return {keepInside(wanted.x(), frame.width(), available.x(), available.width()),
            keepInside(wanted.y(), frame.height(), available.y(), available.height())};
}

void placeOnScreen(QWidget* window) {
    const QWidget* opener = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* screen = opener ? opener->screen() : window->screen();
    if (screen == nullptr) {
        return;
    }
    // The frame of a window not shown yet is not known: take its opener's (the same window
    // system draws both), or its own once it has one.
    const QWidget* framed = window->isVisible() || opener == nullptr ? window : opener;
    const QSize margins = framed->frameGeometry().size() - framed->geometry().size();
    const QSize frame = window->size() + margins;
    const QRect openerFrame = opener ? opener->frameGeometry() : QRect();
    window->move(placeWindow(frame, openerFrame, window->pos(), screen->availableGeometry()));
}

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
