/*
 * Lets the user pick one race from an official race card file and fills the prediction sheet from
 * it. Button1Click reads the card into card_ and rebuilds stadiums_ as pointers into it, in the
 * order ListBox1 shows them. A selection in ListBox1 lists that stadium's races in ListBox2.
 * Button2Click uses both selected rows to find the stadium and race, then passes the card, the
 * stadium and the race number to fillSheetFromRaceCard with the sheet as its view. Every button
 * and list handler runs inside guarded. A race can only be chosen once a card has been read,
 * because the lists stay empty until then.
 */
#include "prediction/screens/race_card_chooser_form.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <filesystem>
#include <string>

#include "common/cp932.h"
#include "common/error.h"
#include "prediction/prediction_sheet.h"
#include "prediction/race_card_fill.h"
#include "prediction/screens/prediction_sheet_form.h"
#include "racers/racer_table.h"
#include "ui/dialogs.h"
#include "ui/list_box.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 470;

const TextStyle kButtonStyle{.pixels = 19, .bold = true};
const TextStyle kListStyle{.pixels = 16, .bold = true, .color = colors::navy};

// The official card files: "B201121.TXT" unpacked, "b201121.lzh" as distributed.
const QString kCardPattern = QStringLiteral("B*.TXT b*.lzh");

// A text of the card without the padding at its end.
std::string trimmed(std::string_view cp932) {
    // Only the padding at the end goes, ASCII and full-width spaces; spaces inside the text stay.
    return std::string(racerNameWithoutPadding(cp932));
}

constexpr std::string_view kCloseMark = "\x92\xF7\x90\xD8";  // 締切

// "１R  予選  締切１０：５９", and "進入固定" for a race with fixed entry (CP932).
std::string raceItemText(const CardRace& race) {
    // Race numbers start at 1, so race 1 takes element 0 of raceTexts.
    std::string text = raceTexts().at(static_cast<std::size_t>(race.number.value - 1));
    text += "  " + trimmed(race.kind) + "  ";
    text += kCloseMark;
    text += race.closeTime;
    if (race.fixedEntry()) {
        // The first byte of the entry note is left off before the padding is trimmed.
        text += "  " + trimmed(race.entryNote.substr(1));
    }
    return text;
}

ListBox* makeList(QWidget* parent, const QString& name, int x, int y, int width, int height) {
    auto* list = new ListBox(parent);
    list->setObjectName(name);
    list->setFont(screenFont(kListStyle));
    list->setGeometry(x, y, width, height);
    return list;
}

}  // namespace

TRaceCardChooser::TRaceCardChooser(QWidget* opener, TForm4& sheet)
    : Screen(opener, QStringLiteral("RaceCardChooser")), sheet_(sheet) {
    setWindowTitle(QStringLiteral("出走表"));
    setFont(screenFont({.pixels = 12}));
    setFixedSize(kWidth, kHeight);

    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("出走表"), 16, 12,
              {.pixels = 24, .bold = true});
    auto* choose = makeButton(this, QStringLiteral("Button1"), QStringLiteral("番組表ファイル"), 16,
                              52, 160, 32, kButtonStyle);
    label2_ = makeLabel(this, QStringLiteral("Label2"), QString(), 188, 60, {.pixels = 16});
    label3_ = makeLabel(this, QStringLiteral("Label3"), QString(), 16, 96,
                        {.pixels = 16, .color = colors::navy});
    listBox1_ = makeList(this, QStringLiteral("ListBox1"), 16, 124, 130, 280);
    listBox2_ = makeList(this, QStringLiteral("ListBox2"), 160, 124, 344, 280);
    auto* decide = makeButton(this, QStringLiteral("Button2"), QStringLiteral("決定"), 244, 420,
                              120, 36, kButtonStyle);
    auto* cancel = makeButton(this, QStringLiteral("Button3"), QStringLiteral("キャンセル"), 384,
                              420, 120, 36, kButtonStyle);

    connect(choose, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(listBox1_, &QListWidget::itemSelectionChanged, this,
            [this] { guarded([this] { ListBox1Click(); }); });
    connect(decide, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { guarded([this] { Button3Click(); }); });
}

void TRaceCardChooser::FormCreate() {
    setLabelText(label2_, QStringLiteral("番組表ファイルを選んでください"));
    setLabelText(label3_, QString());
}

void TRaceCardChooser::Button1Click() {
    const auto chosen = chooseOpenFile(
        this, QString::fromStdString(sheet_.data().workspace.string()), kCardPattern);
    if (!chosen) {
        return;
    }
    // encodeName gives the file name's bytes in the local 8-bit encoding, which is the form
    // std::filesystem::path takes from a std::string.
    const std::filesystem::path file(QFile::encodeName(*chosen).toStdString());
    // Read first: a card that cannot be read leaves the lists as they were.
    RaceCard card = readRaceCard(file);
    card_ = std::move(card);
    // stadiums_ holds pointers into *card_, so it must be rebuilt right after every assignment to
    // card_; the old pointers are left pointing into the card that was replaced.
    stadiums_ = cardStadiumsInDisplayOrder(*card_);

    // Blocking the signals keeps clear() from raising itemSelectionChanged, which would run
    // ListBox1Click while the list is half rebuilt; the blocker lets go at the end of the
    // function.
    const QSignalBlocker block(listBox1_);
    listBox1_->clear();
    listBox2_->clear();
    for (const CardStadium* s : stadiums_) {
        listBox1_->addBytesItem(s->stadium->name);
    }
    setLabelText(label2_, QString::fromStdString(file.filename().string()) + QStringLiteral("  ") +
                              fromCp932(card_->date.text));
    setLabelText(label3_, QString());
}

// Runs on every change of the selection, and also when the selection is cleared, so it empties the
// race list before it checks the row.
void TRaceCardChooser::ListBox1Click() {
    listBox2_->clear();
    const int row = listBox1_->selectedIndex();
    if (row < 0) {
        setLabelText(label3_, QString());
        return;
    }
    // The row indexes stadiums_ directly because ListBox1 was filled from stadiums_ in the same
    // order.
    const CardStadium& s = *stadiums_.at(static_cast<std::size_t>(row));
    for (const CardRace& race : s.races) {
        listBox2_->addBytesItem(raceItemText(race));
    }
    setLabelText(label3_,
                 fromCp932(s.day.text) + QStringLiteral("  ") + fromCp932(trimmed(s.title)));
}

void TRaceCardChooser::Button2Click() {
    // As reading a list's entry while none is selected.
    const int stadiumRow = listBox1_->selectedIndex();
    if (stadiumRow < 0) {
        throw errors::listIndexOutOfRange(stadiumRow);
    }
    const int raceRow = listBox2_->selectedIndex();
    if (raceRow < 0) {
        throw errors::listIndexOutOfRange(raceRow);
    }
    const CardStadium& s = *stadiums_.at(static_cast<std::size_t>(stadiumRow));
    const CardRace& race = s.races.at(static_cast<std::size_t>(raceRow));
    AppData& data = sheet_.data();
    // The sheet is passed as its own RaceCardView, so the fill sets the sheet's lists and boxes
    // and the line naming missing racers through TForm4's setters.
    fillSheetFromRaceCard(sheet_.sheet(), *card_, *s.stadium, race.number.value, data.racers,
                          data.stats, data.workspace, sheet_);
    // The sheet's entries have just changed, so the old result and save message are hidden.
    sheet_.hideResult();
    leaveScreen(this);
}

// card_ and the lists stay as they are; the sheet is not touched.
void TRaceCardChooser::Button3Click() {
    leaveScreen(this);
}

}  // namespace kyotei::app
