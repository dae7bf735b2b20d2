// The race card chooser, opened by "出走表" on the prediction sheet: "番組表ファイル" lets the
// user choose the day's race card (BYYMMDD.TXT or bYYMMDD.lzh), ListBox1 then lists the
// stadiums of that day in display order and ListBox2 the races of the chosen one ("１R" ...
// with their kind and betting close time: "１R  予選  締切１０：５９"). "決定" fills the sheet
// from the chosen race (fillSheetFromRaceCard) and leaves; "キャンセル" leaves and changes
// nothing.
#pragma once

#include <optional>
#include <vector>

#include "races/race_card.h"
#include "ui/screens.h"

class QLabel;

namespace kyotei::app {

class ListBox;
class TForm4;

class TRaceCardChooser : public Screen {
    Q_OBJECT
  public:
    // The chooser of `sheet`, owned by it.
    TRaceCardChooser(QWidget* opener, TForm4& sheet);

    void FormCreate();     // the lists start empty until a card was read
    void Button1Click();   // 番組表ファイル: choose a card file and list its stadiums
    void ListBox1Click();  // a stadium chosen: list its races
    void Button2Click();   // 決定: fill the sheet from the chosen race, leave
    void Button3Click();   // キャンセル

  private:
    TForm4& sheet_;
    std::optional<RaceCard> card_;
    std::vector<const CardStadium*> stadiums_;  // of card_, in ListBox1's order
    QLabel* label2_ = nullptr;                  // the card's file and date
    QLabel* label3_ = nullptr;                  // the chosen stadium's meeting
    ListBox* listBox1_ = nullptr;
    ListBox* listBox2_ = nullptr;
};

}  // namespace kyotei::app
