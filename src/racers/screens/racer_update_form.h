// TForm2, the racer data update: tells the user to download the racer data into the working
// folder; "更新開始" opens a chooser of the file to make the new kdata.txt.
#pragma once

#include "ui/app_data.h"
#include "ui/screens.h"

namespace kyotei::app {

class TForm2 : public Screen {
    Q_OBJECT
  public:
    TForm2(QWidget* opener, AppData& data);

    void FormCreate() {}  // nothing to prepare
    void Button2Click();  // 更新開始
    void Button1Click();  // メニューに戻る

  private:
    AppData& data_;
};

}  // namespace kyotei::app
