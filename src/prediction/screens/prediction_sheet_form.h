// TForm4, the prediction sheet: stadium, race and wind lists, six rows of boats (racer list,
// course list, motor and boat figure boxes, correction slider), the buttons and the result
// labels. The handlers read their control, call the sheet's rules and show the result.
//
// List handlers run on the user's choice (textActivated) and on typing (the line edit's
// textEdited), never when code sets a list's text (setSelectorText). Choosing a racer from the
// completion popup of a racer list counts as choosing it from the list. Edit box handlers run on
// every change of the text, also from code (textChanged). ComboBox7Enter runs when the stadium
// list receives the focus from the user (click or Tab key).
//
// The sheet is also the view the saved-sheet loader (TForm7) and the race card chooser fill: they
// set the lists' texts without running their handlers and the figure boxes' texts with theirs;
// the chooser also sets the red line (Label33) naming the card's racers missing from kdata.txt.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "prediction/prediction_sheet.h"
#include "prediction/race_card_fill.h"
#include "prediction/saved_prediction.h"
#include "racers/racer_table.h"
#include "ui/app_data.h"
#include "ui/screens.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSlider;
class QStandardItemModel;

namespace kyotei::app {

class TForm4 : public Screen, public RaceCardView {
    Q_OBJECT
  public:
    TForm4(QWidget* opener, AppData& data);
    ~TForm4() override;

    // Creation step: loads kdata.txt and gives the sheet its defaults, then fills the lists.
    // Without kdata.txt it throws before anything changed: the lists stay empty (the wind and
    // course lists still show their texts) and the sheet stays zeroed.
    void FormCreate();

    void ComboBox1Change();  // racer lists of boats 1 to 6
    void ComboBox2Change();
    void ComboBox3Change();
    void ComboBox4Change();
    void ComboBox5Change();
    void ComboBox6Change();
    void ComboBox7Change();  // stadium list: recomputes the course factors
    void ComboBox7Enter();
    void ComboBox8Change();   // race
    void ComboBox9Change();   // wind
    void ComboBox10Change();  // course lists of boats 1 to 6
    void ComboBox11Change();
    void ComboBox12Change();
    void ComboBox13Change();
    void ComboBox14Change();
    void ComboBox15Change();
    void Edit1Change();  // motor figures of boats 1 to 6
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Edit5Change();
    void Edit6Change();
    void Edit7Change();  // boat figures of boats 1 to 6
    void Edit8Change();
    void Edit9Change();
    void Edit10Change();
    void Edit11Change();
    void Edit12Change();
    void TrackBar1Change();  // corrections of boats 1 to 6
    void TrackBar2Change();
    void TrackBar3Change();
    void TrackBar4Change();
    void TrackBar5Change();
    void TrackBar6Change();
    void Button1Click();  // 予想開始
    void Button2Click();  // メニューに戻る
    void Button3Click();  // 保存: writes the sheet to stadium + race + ".kty"
    void Button4Click();  // ファイル入力: hides the result and the save message, opens a loader
    void Button6Click();  // 出走表: opens a race card chooser

    // Hides and disables the result (Label15, Label16) and the save message (Label29).
    void hideResult();

    PredictionSheet& sheet() { return sheet_; }
    const PredictionSheet& sheet() const { return sheet_; }
    AppData& data() { return data_; }

    // SavedPredictionView: the loader's texts (CP932) on the lists and boxes.
    void setRaceText(std::string_view text) override;
    void setRacerText(int boat, std::string_view text) override;
    void setStadiumText(std::string_view text) override;
    void setCourseText(int boat, std::string_view text) override;
    void setFigureText(int box, std::string_view text) override;
    // RaceCardView: the red line under the result; empty text hides it.
    void setMissingRacersText(std::string_view text) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The controls of one boat's row.
    struct BoatRow {
        QComboBox* racer = nullptr;     // ComboBox1 to ComboBox6
        QComboBox* course = nullptr;    // ComboBox10 to ComboBox15
        QLineEdit* motor = nullptr;     // Edit1 to Edit6
        QLineEdit* boat = nullptr;      // Edit7 to Edit12
        QSlider* correction = nullptr;  // TrackBar1 to TrackBar6
    };

    QComboBox* makeList(const QString& name, int x, int y, int width);
    QLineEdit* makeEdit(const QString& name, int x, int y);
    const BoatRow& row(int boat) const { return rows_.at(static_cast<std::size_t>(boat - 1)); }
    void connectHandlers();
    void fillLists();
    SheetListTexts listTexts() const;

    // The racer lists complete what is typed: a popup of the racers it finds (by a part of
    // the name or the registration number); choosing one sets the list as choosing it there.
    void attachRacerCompleter(int boat);
    void offerRacers(QStandardItemModel& matches, const QString& typed);
    void racerCompleted(int boat, const QModelIndex& chosen);

    void racerChanged(int boat);
    void courseChanged(int boat);
    void motorChanged(int boat);
    void boatFigureChanged(int boat);
    void sliderMoved(int boat);

    AppData& data_;
    PredictionSheet sheet_;
    RacerTable listedRacers_;                 // the racers of the racer lists, in their order
    std::array<BoatRow, kBoatCount> rows_{};  // by boat
    QComboBox* stadiumList_ = nullptr;        // ComboBox7
    QComboBox* raceList_ = nullptr;           // ComboBox8
    QComboBox* windList_ = nullptr;           // ComboBox9
    QPushButton* predictButton_ = nullptr;    // Button1
    QPushButton* backButton_ = nullptr;       // Button2
    QPushButton* saveButton_ = nullptr;       // Button3
    QPushButton* loadButton_ = nullptr;       // Button4
    QPushButton* printButton_ = nullptr;      // Button5
    QPushButton* cardButton_ = nullptr;       // Button6 出走表
    QLabel* label15_ = nullptr;
    QLabel* label16_ = nullptr;
    QLabel* label29_ = nullptr;
    QLabel* label33_ = nullptr;  // racers of the card missing from kdata.txt
};

}  // namespace kyotei::app
