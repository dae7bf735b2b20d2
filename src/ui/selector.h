// Editable lists (combo boxes) of CP932 texts. An item keeps the bytes it was made from as its
// data, so that choosing it never depends on a round trip of the encoding. A list's change
// handler runs on the user's choice (textActivated) and on typing (the line edit's textEdited),
// never when code sets its text.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <string>
#include <string_view>

#include "ui/handlers.h"
#include "ui/widgets.h"

namespace kyotei::app {

struct SelectorStyle {
    TextStyle text{};  // the font; its colour is the text's colour when colourText is set
    bool colourText = false;
    // When false, typed text is never completed and the list keeps its width however long its
    // items: the handler sees what was typed, keystroke by keystroke.
    bool completes = true;
};

// An editable list at (x, y) of the given width and the height its font needs; typed text is
// never added to the list.
QComboBox* makeSelector(QWidget* parent, const QString& name, int x, int y, int width,
                        const SelectorStyle& style);

// Adds an item showing `text` (or the CP932 bytes converted) that keeps the CP932 bytes.
void addBytesItem(QComboBox* combo, const QString& text, std::string_view cp932);
void addBytesItem(QComboBox* combo, std::string_view cp932);

// Sets a list's text from code without running its change handler: selects the item of that
// text, or shows the text with no item selected when no item has it (or it is empty).
void setSelectorText(QComboBox* combo, const QString& text);

// The CP932 bytes of a list's text: the selected item's own bytes when the text is that item's,
// otherwise the shown text converted to CP932.
std::string selectorBytes(const QComboBox* combo);

// Runs `method` of `screen`, guarded, on the user's choice from the list and on each keystroke.
template <class Screen>
void onSelectorChange(QComboBox* combo, Screen* screen, void (Screen::*method)()) {
    connectHandler(combo, &QComboBox::textActivated, screen, method);
    connectHandler(combo->lineEdit(), &QLineEdit::textEdited, screen, method);
}

}  // namespace kyotei::app
