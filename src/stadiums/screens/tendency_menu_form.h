// TForm8, the stadium tendency menu: opens the stadium chooser and imports race results files.
#pragma once

#include "ui/app_data.h"
#include "ui/screens.h"

class QLabel;
class QPushButton;

namespace kyotei::app {

class TForm8 : public Screen {
    Q_OBJECT
  public:
    TForm8(QWidget* opener, AppData& data);
    void FormCreate() {}

    void Button1Click();  // 表示: open a stadium chooser
    void Button2Click();  // データ追加: import a race results file (or a race card)
    void Button3Click();  // 戻る

  private:
    AppData& data_;
    QLabel* label2_;
};

}  // namespace kyotei::app
