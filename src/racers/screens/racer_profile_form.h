// TForm6, the racer profile: the current racer of the browser that opened it, set once at
// creation and never changed afterwards.
#pragma once

#include <array>

#include "racers/racer_profile.h"
#include "ui/app_data.h"
#include "ui/screens.h"

class QLabel;

namespace kyotei::app {

class TForm6 : public Screen {
    Q_OBJECT
  public:
    TForm6(QWidget* opener, AppData& data);

    void FormCreate();
    void Button1Click();  // 戻る

  private:
    std::array<QLabel*, kProfileRowCount> valueLabels_{};
};

}  // namespace kyotei::app
