/*
 * Shows the racer-update notice: two red instructions, a button that opens TForm5 with the shared
 * AppData, and a button that leaves the screen. The window keeps a minimum width but widens to fit
 * the second instruction as the installed font lays it out.
 */
#include "racers/screens/racer_update_form.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "racers/screens/racer_file_chooser_form.h"
#include "ui/error_report.h"
#include "ui/handlers.h"
#include "ui/widgets.h"

namespace kyotei::app {

TForm2::TForm2(QWidget* opener, AppData& data)
    : Screen(opener, QStringLiteral("Form2")), data_(data) {
    setWindowTitle(QStringLiteral("競艇選手データの更新"));
    setFont(screenFont({.pixels = 12}));

    const TextStyle notice{.pixels = 19, .bold = true, .color = colors::red};
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("競艇選手のデータを更新します。"), 16,
              16, notice);
    // The pointer to this label is kept because its right edge decides the window width at the end
    // of the constructor.
    QLabel* label2 = makeLabel(
        this, QStringLiteral("Label2"),
        QStringLiteral("オフシャルWebからダウンロードして、同じディレクトリィに置いて下さい。"), 16,
        56, notice);
    auto* button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("更新開始"), 88, 96,
                               121, 33, {.pixels = 21, .bold = true});
    auto* button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("メニューに戻る"),
                               368, 96, 145, 33, {.pixels = 19, .bold = true});
    onClick(button2, this, &TForm2::Button2Click);
    onClick(button1, this, &TForm2::Button1Click);

    // A 632 x 181 window has a client area of about 624 x 147; widen it when the instruction
    // needs more room in the installed font.
    resize(std::max(624, label2->geometry().right() + 17), 147);
}

void TForm2::Button2Click() {
    // data_ is a reference, so the AppData given at construction must outlive this screen; it is
    // passed on to the file chooser.
    openScreen<TForm5>(this, data_);
}

void TForm2::Button1Click() {
    leaveScreen(this);
}

}  // namespace kyotei::app
