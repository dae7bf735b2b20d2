/*
 * Builds a stadium chooser screen with one combo box and two buttons. FormCreate fills the combo
 * box with the stadium names in display order. Button1Click takes the chosen name's bytes and
 * opens TForm10 with them, and Button2Click leaves the screen.
 */
#include "stadiums/screens/stadium_chooser_form.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "stadiums/screens/tendency_report_form.h"
#include "stadiums/stadium_table.h"
#include "ui/handlers.h"
#include "ui/selector.h"
#include "ui/widgets.h"

namespace kyotei::app {

TForm9::TForm9(QWidget* opener, AppData& data)
    : Screen(opener, QStringLiteral("Form9")), data_(data) {
    setWindowTitle(QStringLiteral("Form9"));
    setFont(screenFont({.pixels = 12}));
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("競艇場選択"), 48, 32,
              {.pixels = 24, .bold = true});
    auto* label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Label2"), 64, 192);
    label2->setVisible(false);
    label2->setEnabled(false);
    comboBox1_ = makeSelector(this, QStringLiteral("ComboBox1"), 56, 96, 145,
                              {.text = {.pixels = 19, .bold = true}});
    comboBox1_->setEditText(QStringLiteral("桐生"));
    const TextStyle buttonStyle{.pixels = 19, .bold = true};
    auto* b1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("決定"), 256, 136, 75, 25,
                          buttonStyle);
    auto* b2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("戻る"), 256, 184, 75, 25,
                          buttonStyle);
    onClick(b1, this, &TForm9::Button1Click);
    onClick(b2, this, &TForm9::Button2Click);
    resize(382, 275);
    move(197, 286);
}

void TForm9::FormCreate() {
    // Signals are blocked so that adding items fires no change handlers. The text shown before
    // filling is saved, then restored after setCurrentIndex(-1) clears the selection, so the text
    // set in the constructor stays visible.
    const QSignalBlocker blocker(comboBox1_);
    const QString shown = comboBox1_->currentText();
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        addBytesItem(comboBox1_, s.name);
    }
    comboBox1_->setCurrentIndex(-1);
    comboBox1_->setEditText(shown);
}

void TForm9::Button1Click() {
    // The name is stored in a member before the next screen opens; that screen receives it along
    // with the shared data.
    chosenStadiumName_ = selectorBytes(comboBox1_);
    openScreen<TForm10>(this, data_, chosenStadiumName_);
}

void TForm9::Button2Click() {
    leaveScreen(this);
}

}  // namespace kyotei::app
