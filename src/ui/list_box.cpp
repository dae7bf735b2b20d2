/*
 * A single-selection list whose entries carry their CP932 bytes under kBytesRole next to the
 * converted text. Its mouse handlers call the screen's callbacks after the list's own handling.
 */
#include "ui/list_box.h"

#include <QMouseEvent>

#include "ui/widgets.h"

namespace kyotei::app {

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int ListBox::selectedIndex() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

void ListBox::addBytesItem(std::string_view cp932) {
    auto* item = new QListWidgetItem(fromCp932(cp932));
    item->setData(kBytesRole, QByteArray(cp932.data(), static_cast<qsizetype>(cp932.size())));
    addItem(item);
}

std::string ListBox::itemBytes(int row) const {
    const QListWidgetItem* entry = item(row);
    // A row with no entry gives empty bytes.
    return entry != nullptr ? entry->data(kBytesRole).toByteArray().toStdString() : std::string();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    // A press on no entry skips the base handler: it only takes focus and accepts the event, so
    // the selection stays.
    if (indexAt(event->position().toPoint()).isValid()) {
        QListWidget::mousePressEvent(event);
    } else {
        setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    // The callbacks are optional and run after either branch.
    if (onMouseDown) {
        onMouseDown();
    }
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (onMouseUp) {
        onMouseUp();
    }
}

}  // namespace kyotei::app
