// TForm3, the racer browser: the names of the racer table in a sorted list; "表示" opens a
// profile of the racer last picked with the mouse.
#pragma once

#include <string>

#include "racers/racer_table.h"
#include "ui/app_data.h"
#include "ui/screens.h"

class QLabel;
class QPushButton;

namespace kyotei::app {

class ListBox;

class TForm3 : public Screen {
    Q_OBJECT
  public:
    TForm3(QWidget* opener, AppData& data);

    void FormCreate();
    void ListBox1MouseDown();
    void ListBox1MouseUp();
    void Button1Click();  // 表示
    void Button2Click();  // メニューに戻る

    // The name (CP932 bytes, with its padding) last picked with the mouse; empty at first.
    const std::string& selectedName() const { return selectedName_; }
    // The racer of the last "表示", which a profile opened by this browser shows.
    const RacerRecord& currentRacer() const { return currentRacer_; }

  private:
    void takeSelectedName();

    AppData& data_;
    std::string selectedName_;
    RacerRecord currentRacer_;
    ListBox* listBox1_;
};

}  // namespace kyotei::app
