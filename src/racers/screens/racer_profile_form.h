// TForm6, the racer profile: the current racer of the browser that opened it, set once at
// creation and never changed afterwards.
#pragma once

#include <array>
#include <filesystem>

#include "racers/racer_profile.h"
#include "racers/racer_table.h"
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
    void Button2Click();  // 直近成績: the racer's latest races from the race database

  private:
    std::filesystem::path workspace_;
    RacerRecord racer_;
    std::array<QLabel*, kProfileRowCount> valueLabels_{};
};

}  // namespace kyotei::app
