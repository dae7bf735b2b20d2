/*
 * Builds editable combo boxes whose items keep their CP932 bytes in kBytesRole, and reads those
 * bytes back. selectorBytes returns an item's stored bytes while the shown text still matches that
 * item, and otherwise converts the text. setSelectorText blocks signals, so text set by code runs
 * no handler.
 */
#include "ui/selector.h"

#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>

namespace kyotei::app {
namespace {

void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    // Both roles are set, so the edit line's text and the text drawn on the button both take the
    // colour.
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    w->setPalette(p);
}

}  // namespace

QComboBox* makeSelector(QWidget* parent, const QString& name, int x, int y, int width,
                        const SelectorStyle& style) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (!style.completes) {
        combo->setCompleter(nullptr);
        // The width then follows a minimum contents length instead of the longest item.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    combo->setFont(screenFont(style.text));
    if (style.colourText) {
        setTextColor(combo, style.text.color);
        setTextColor(combo->lineEdit(), style.text.color);
    }
    // The height comes from the size hint after the font is set, so it fits that font.
    combo->setGeometry(x, y, width, combo->sizeHint().height());
    return combo;
}

void addBytesItem(QComboBox* combo, const QString& text, std::string_view cp932) {
    combo->addItem(text);
    combo->setItemData(combo->count() - 1,
                       QByteArray(cp932.data(), static_cast<qsizetype>(cp932.size())), kBytesRole);
}

void addBytesItem(QComboBox* combo, std::string_view cp932) {
    addBytesItem(combo, fromCp932(cp932), cp932);
}

void setSelectorText(QComboBox* combo, const QString& text) {
    const QSignalBlocker block(combo);
    // Empty text never matches an item: index -1 with an empty edit line.
    const int index =
        text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    // Setting index -1 clears the selection; setting the edit text afterwards keeps the unmatched
    // text shown.
    if (index < 0) {
        combo->setEditText(text);
    }
}

std::string selectorBytes(const QComboBox* combo) {
    const QString text = combo->currentText();
    const int index = combo->currentIndex();
    // The text comparison catches typing after a choice: currentText can change while currentIndex
    // still points at the item.
    if (index >= 0 && combo->itemText(index) == text) {
        const QVariant bytes = combo->itemData(index, kBytesRole);
        // An item added without bytes falls through to conversion.
        if (bytes.isValid()) {
            const QByteArray b = bytes.toByteArray();
            return std::string(b.constData(), static_cast<std::size_t>(b.size()));
        }
    }
    return toCp932(text);
}

}  // namespace kyotei::app
