// Small builders for the controls of the screens: fonts by pixel size, labels that size
// themselves to their text, buttons at fixed places, and the CP932 <-> QString edge.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace kyotei::app {

// The screens' font families; fonts.cpp maps them to the installed Japanese fonts.
inline const char16_t* const kGothic = u"ＭＳ Ｐゴシック";
inline const char16_t* const kMincho = u"ＭＳ Ｐ明朝";

namespace colors {
inline const QColor red{0xFF, 0x00, 0x00};
inline const QColor navy{0x00, 0x00, 0x80};
inline const QColor maroon{0x80, 0x00, 0x00};
inline const QColor blue{0x00, 0x00, 0xFF};
inline const QColor black{0x00, 0x00, 0x00};
inline const QColor skyBlue{0xA6, 0xCA, 0xF0};
inline const QColor white{0xFF, 0xFF, 0xFF};
}  // namespace colors

struct TextStyle {
    int pixels = 12;
    bool bold = false;
    bool italic = false;
    QColor color = colors::black;
    const char16_t* family = kGothic;
};

QFont screenFont(const TextStyle& style);

// A label at (x, y), sized to its text. Its colour is that of an enabled label: disabled, it
// is greyed as the toolkit draws disabled text.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y,
                  const TextStyle& style = {});
// Sets a label's text and resizes it to fit (labels size themselves to their text).
void setLabelText(QLabel* label, const QString& text);

// A button at (x, y) of the given size; a zero size fits the text.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int x, int y,
                        int width, int height, const TextStyle& style = {});

// Sets a widget's background colour.
void setBackground(QWidget* widget, const QColor& color);

// CP932 bytes for display, and typed text back to CP932 bytes.
QString fromCp932(std::string_view bytes);
std::string toCp932(const QString& text);

// A list item's data role holding its CP932 bytes, so that a choice never depends on a round
// trip of the encoding.
inline constexpr int kBytesRole = Qt::UserRole + 1;

// The order in which every list shows names (CP932): a Japanese collation, equal texts in
// their given order. Returns the indexes of the texts in that order.
std::vector<std::size_t> japaneseOrder(const std::vector<std::string>& cp932Texts);

}  // namespace kyotei::app
