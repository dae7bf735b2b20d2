// The racer's latest races ("直近成績"), opened from the racer profile: the list that
// `kyotei-cli racer NUMBER --races` prints, from the race database, latest first.
#pragma once

#include <vector>

#include "racers/racer_table.h"
#include "races/race_database.h"
#include "ui/screens.h"

class QLabel;
class QTableWidget;

namespace kyotei::app {

class TRacerRacesForm : public Screen {
    Q_OBJECT
  public:
    // The racer and the races read for him (latestRacesOf).
    TRacerRacesForm(QWidget* opener, const RacerRecord& racer,
                    const std::vector<RacerRaceRow>& races);

    void FormCreate() {}
    void Button1Click();  // 戻る
};

}  // namespace kyotei::app
