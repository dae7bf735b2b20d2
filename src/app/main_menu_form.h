// TForm1, the main menu screen: the main window with the picture and the menu "メニュー".
#pragma once

#include <QMainWindow>

#include "ui/app_data.h"

class QAction;
class QLabel;

namespace kyotei::app {

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(AppData& data);

    void N2Click();  // 選手データ更新
    void N3Click();  // 選手データ閲覧
    void N4Click();  // 予想
    void N5Click();  // 競艇場別傾向
    void N7Click();  // データ取得
    void N8Click();  // 予想の検証
    void N6Click();  // 終了

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    AppData& data_;
};

// The decorative 800 x 600 picture of the main menu: water and six boats in the boat colours.
QImage menuPicture();

// Start-up after the application exists: creates the main window and the screens that start-up
// creates without showing them (their creation loads kdata.txt), then returns the main window,
// not yet shown.
std::unique_ptr<TForm1> startUp(AppData& data);

}  // namespace kyotei::app
