// TForm7, the loader of saved prediction files: "処理開始" lets the user choose a ".kty" file
// and puts it back on the prediction sheet that opened the loader; "キャンセル" leaves.
#pragma once

#include "ui/screens.h"

class QLabel;

namespace kyotei::app {

class TForm4;

class TForm7 : public Screen {
    Q_OBJECT
  public:
    // The loader of `sheet`, owned by it.
    TForm7(QWidget* opener, TForm4& sheet);

    void FormCreate();    // hides the two messages until a file was read
    void Button1Click();  // 処理開始: choose a file, load it into the sheet, leave; a
                          // cancelled dialog leaves at once, the sheet unchanged
    void Button2Click();  // キャンセル

  private:
    TForm4& sheet_;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
};

}  // namespace kyotei::app
