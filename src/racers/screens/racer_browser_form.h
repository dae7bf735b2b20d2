// TForm3, the racer browser: the names of the racer table in the lists' Japanese order, a
// search box above them that filters the list by a part of the name or the registration
// number, and "表示" (or a double-click, or Enter) opening a profile of the highlighted racer.
#pragma once

#include <string>

#include "racers/racer_table.h"
#include "ui/app_data.h"
#include "ui/screens.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kyotei::app {

class ListBox;

class TForm3 : public Screen {
    Q_OBJECT
  public:
    TForm3(QWidget* opener, AppData& data);
    ~TForm3() override;

    void FormCreate();
    void Edit1Change();  // the search box: shows only the racers it finds
    void ListBox1MouseDown();
    void ListBox1MouseUp();
    void ListBox1Click();     // the highlight moved, by mouse, keyboard or the search
    void ListBox1DblClick();  // a double-click or Enter on an entry: as 表示
    void Button1Click();      // 表示
    void Button2Click();      // メニューに戻る

    // The name (CP932 bytes, with its padding) of the highlighted racer, however it was
    // highlighted; empty at first and when the search leaves no racer.
    const std::string& selectedName() const { return selectedName_; }
    // The racer of the last "表示", which a profile opened by this browser shows.
    const RacerRecord& currentRacer() const { return currentRacer_; }

  private:
    void takeSelectedName();

    AppData& data_;
    std::string selectedName_;
    RacerRecord currentRacer_;
    QLineEdit* edit1_;
    ListBox* listBox1_;
};

}  // namespace kyotei::app
