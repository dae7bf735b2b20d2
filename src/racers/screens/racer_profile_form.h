// TForm6, the racer profile: the racer it is opened with (the browser's current racer), shown at
// creation and never changed afterwards; "直近成績" lists his latest races from the workspace's
// race database.
#pragma once

#include <array>
#include <filesystem>

#include "racers/racer_profile.h"
#include "racers/racer_table.h"
#include "ui/screens.h"

class QLabel;

namespace kyotei::app {

class TForm6 : public Screen {
    Q_OBJECT
  public:
    TForm6(QWidget* opener, RacerRecord racer, std::filesystem::path workspace);

    void FormCreate();
    void Button1Click();  // 戻る
    void Button2Click();  // 直近成績: the racer's latest races from the race database

  private:
    RacerRecord racer_;
    std::filesystem::path workspace_;  // whose kyotei.db 直近成績 reads
    std::array<QLabel*, kProfileRowCount> valueLabels_{};
};

}  // namespace kyotei::app
