// TForm6, the racer profile: the racer it is opened with (the browser's current racer), shown at
// creation and never changed afterwards.
#pragma once

#include <array>

#include "racers/racer_profile.h"
#include "racers/racer_table.h"
#include "ui/screens.h"

class QLabel;

namespace kyotei::app {

class TForm6 : public Screen {
    Q_OBJECT
  public:
    TForm6(QWidget* opener, RacerRecord racer);

    void FormCreate();
    void Button1Click();  // 戻る

  private:
    RacerRecord racer_;
    std::array<QLabel*, kProfileRowCount> valueLabels_{};
};

}  // namespace kyotei::app
