/*
 * Small widget factories that apply the screens' fonts and colours, an ordering of CP932 texts by
 * Japanese collation, and conversion between CP932 bytes and QString through UTF-8. Labels and
 * buttons are placed at absolute positions and sized to their contents after their text and font
 * are set.
 */
#include "ui/widgets.h"

#include <QCollator>
#include <QLocale>
#include <QPalette>
#include <algorithm>
#include <numeric>

#include "common/cp932.h"

namespace kyotei::app {

QFont screenFont(const TextStyle& style) {
    QFont font(QString::fromUtf16(style.family));
    // The size is set in pixels, not points.
    font.setPixelSize(style.pixels);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y,
                  const TextStyle& style) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(screenFont(style));
    // The colour of an enabled label only: a disabled one draws in the toolkit's disabled
    // colour, greyed.
    QPalette p = label->palette();
    p.setColor(QPalette::Active, QPalette::WindowText, style.color);
    p.setColor(QPalette::Inactive, QPalette::WindowText, style.color);
    label->setPalette(p);
    label->move(x, y);
    // Sized after the font and text are set, so the label fits both.
    label->adjustSize();
    return label;
}

void setLabelText(QLabel* label, const QString& text) {
    // The label is resized to the new text, because its size was fixed by the old one.
    label->setText(text);
    label->adjustSize();
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int x, int y,
                        int width, int height, const TextStyle& style) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(screenFont(style));
    button->move(x, y);
    // A zero or negative width or height gives the button its natural size. A given 60x20 with a
    // 75x23 hint becomes 75x23, while 100x30 stays as it is.
    if (width > 0 && height > 0) {
        button->resize(width, height);
        const QSize fit = button->sizeHint();
        // Never clip the caption: grow past the given size when the font needs it.
        button->resize(std::max(width, fit.width()), std::max(height, fit.height()));
    } else {
        button->adjustSize();
    }
    return button;
}

void setBackground(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    // Without auto-fill, the Window colour would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

std::vector<std::size_t> japaneseOrder(const std::vector<std::string>& cp932Texts) {
    std::vector<QString> shown;
    shown.reserve(cp932Texts.size());
    for (const std::string& text : cp932Texts) {
        shown.push_back(fromCp932(text));
    }
    std::vector<std::size_t> order(cp932Texts.size());
    // Indices are sorted, not the texts, so callers can reorder their parallel data. stable_sort
    // keeps texts the collator rates equal in their input order.
    std::iota(order.begin(), order.end(), std::size_t{0});
    const QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return collator.compare(shown[a], shown[b]) < 0;
    });
    return order;
}

QString fromCp932(std::string_view bytes) {
    // Both conversions pass through a UTF-8 std::string, the encoding fromStdString and
    // toStdString use.
    return QString::fromStdString(cp932ToUtf8(bytes));
}

std::string toCp932(const QString& text) {
    return utf8ToCp932(text.toStdString());
}

}  // namespace kyotei::app
