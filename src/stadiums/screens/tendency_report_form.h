// TForm10, the tendency report of one stadium, drawn over the picture "1_800.bmp".
#pragma once

#include <QPixmap>
#include <array>
#include <optional>
#include <string>

#include "stadiums/tendency_report.h"
#include "ui/app_data.h"
#include "ui/screens.h"

class QComboBox;
class QLabel;

namespace kyotei::app {

inline constexpr std::string_view kReportPictureName = "1_800.bmp";

class TForm10 : public Screen {
    Q_OBJECT
  public:
    // stadiumName: the chooser's chosen name (CP932), as typed or chosen.
    TForm10(QWidget* opener, AppData& data, std::string stadiumName);
    void FormCreate();

    void Button1Click();  // 戻る

    // The background picture, while the screen holds it.
    const std::optional<QPixmap>& picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showSection(const ReportSection& section);

    AppData& data_;
    std::string stadiumName_;
    std::optional<QPixmap> picture_;
    QLabel* label1_;
    QLabel* label32_;  // the message for a stadium without a recorded race
    // Per section kind (trifecta, trifecta box, exacta, exacta box): its list and two labels.
    struct SectionControls {
        QComboBox* list;
        QLabel* highestRate;
        QLabel* highestAverage;
    };
    std::array<SectionControls, 4> sections_{};
};

}  // namespace kyotei::app
