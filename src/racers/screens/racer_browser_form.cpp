#include "racers/screens/racer_browser_form.h"

#include "common/error.h"
#include "racers/screens/racer_profile_form.h"
#include "ui/error_report.h"
#include "ui/handlers.h"
#include "ui/list_box.h"
#include "ui/widgets.h"

namespace kyotei::app {

TForm3::TForm3(QWidget* opener, AppData& data)
    : Screen(opener, QStringLiteral("Form3")), data_(data) {
    setWindowTitle(QStringLiteral("競艇選手データの閲覧"));
    setFont(screenFont({.pixels = 12}));
    resize(380, 282);

    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("競艇選手の名前を選んでください"), 16,
              16, {.pixels = 24, .bold = true});
    makeLabel(this, QStringLiteral("Label2"), QStringLiteral("選手名"), 40, 80,
              {.pixels = 19, .bold = true});
    listBox1_ = new ListBox(this);
    listBox1_->setObjectName(QStringLiteral("ListBox1"));
    listBox1_->setGeometry(112, 64, 145, 145);
    listBox1_->onMouseDown = guardedHandler(this, &TForm3::ListBox1MouseDown);
    listBox1_->onMouseUp = guardedHandler(this, &TForm3::ListBox1MouseUp);

    auto* button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("表示"), 56, 240, 75,
                               25, {.pixels = 19, .bold = true});
    auto* button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("メニューに戻る"),
                               168, 240, 75, 25, {.pixels = 19, .bold = true});
    onClick(button1, this, &TForm3::Button1Click);
    onClick(button2, this, &TForm3::Button2Click);
}

void TForm3::FormCreate() {
    data_.racers.clear();
    loadRacerTable(data_.racers, data_.workspace);
    for (const std::string& name : data_.racers.names) {
        listBox1_->addBytesItem(name);
    }
    listBox1_->sortItems(Qt::AscendingOrder);
}

void TForm3::takeSelectedName() {
    const int index = listBox1_->selectedIndex();
    if (index < 0) {
        throw errors::listIndexOutOfRange(index);
    }
    selectedName_ = listBox1_->itemBytes(index);
}

void TForm3::ListBox1MouseDown() {
    takeSelectedName();
}

void TForm3::ListBox1MouseUp() {
    takeSelectedName();
}

void TForm3::Button1Click() {
    currentRacer_ = decodeRacerRecord(findRacerByName(data_.racers, selectedName_));
    openScreen<TForm6>(this, currentRacer_);
}

void TForm3::Button2Click() {
    leaveScreen(this);
}

}  // namespace kyotei::app
