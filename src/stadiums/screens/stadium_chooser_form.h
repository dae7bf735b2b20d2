// TForm9, the stadium chooser: the 24 stadiums in display order; "決定" opens a report.
#pragma once

#include <string>

#include "ui/app_data.h"
#include "ui/screens.h"

class QComboBox;

namespace kyotei::app {

class TForm9 : public Screen {
    Q_OBJECT
  public:
    TForm9(QWidget* opener, AppData& data);
    void FormCreate();

    void Button1Click();  // 決定
    void Button2Click();  // 戻る

    // The name stored by the last "決定" (CP932), empty before.
    const std::string& chosenStadiumName() const { return chosenStadiumName_; }

  private:
    AppData& data_;
    QComboBox* comboBox1_;
    std::string chosenStadiumName_;
};

}  // namespace kyotei::app
