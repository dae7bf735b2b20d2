/*
 * Builds the stadium tendency menu: a title, a hidden status label and three buttons wired to the
 * click handlers. "表示" opens the stadium chooser on the same shared AppData. "データ追加" lets the user
 * pick a *.txt file, starting in the workspace, and hands it to the race results import. The
 * import shows its progress through a callback that reveals the status label, and it asks the user
 * before counting an already imported day again. "戻る" leaves the screen.
 */
#include "stadiums/screens/tendency_menu_form.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "races/race_import.h"
#include "stadiums/screens/stadium_chooser_form.h"
#include "ui/dialogs.h"
#include "ui/handlers.h"
#include "ui/widgets.h"

namespace kyotei::app {

TForm8::TForm8(QWidget* opener, AppData& data)
    : Screen(opener, QStringLiteral("Form8")), data_(data) {
    setWindowTitle(QStringLiteral("Form8"));
    setFont(screenFont({.pixels = 12}));
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("競艇場別傾向"), 56, 24,
              {.pixels = 24, .bold = true});
    label2_ = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Label2"), 232, 56,
                        {.pixels = 16, .bold = true, .color = colors::red});
    // Hidden and disabled until the import first reports a status; the status callback below turns
    // both back on.
    label2_->setVisible(false);
    label2_->setEnabled(false);
    const TextStyle buttonStyle{.pixels = 19, .bold = true};
    auto* b1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("表示"), 48, 88, 75, 25,
                          buttonStyle);
    auto* b2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("データ追加"), 160, 88,
                          129, 25, buttonStyle);
    auto* b3 = makeButton(this, QStringLiteral("Button3"), QStringLiteral("戻る"), 344, 88, 75, 25,
                          buttonStyle);
    onClick(b1, this, &TForm8::Button1Click);
    onClick(b2, this, &TForm8::Button2Click);
    onClick(b3, this, &TForm8::Button3Click);
    resize(478, 184);
    move(199, 284);
}

void TForm8::Button1Click() {
    openScreen<TForm9>(this, data_);
}

void TForm8::Button2Click() {
    // Opens in the workspace folder with a *.txt filter; a cancelled dialog gives an empty result
    // and nothing is imported.
    const auto chosen = chooseOpenFile(this, QString::fromStdString(data_.workspace.string()),
                                       QStringLiteral("*.txt"));
    if (!chosen) {
        return;
    }
    // QFile::encodeName gives the local 8-bit bytes of the chosen name, so the path holds the name
    // in the form the file system expects.
    const std::filesystem::path file(QFile::encodeName(*chosen).toStdString());
    BatchOptions options;
    options.status = [this](std::string_view status) {
        setLabelText(label2_, fromCp932(status));
        label2_->setEnabled(true);
        label2_->setVisible(true);
    };
    // A day imported before is counted again only when the user says so.
    options.heldResultsDay = [this](const RaceDate& day) {
        const QString question =
            QString::fromStdString(day.japanese()) +
            QStringLiteral("の競走成績は取り込み済みです。もう一度取り込みますか？");
        return askYesNo(this, question) ? HeldResultsDay::ImportAgain : HeldResultsDay::GiveUp;
    };
    // The import uses the application's file system object and writes into data_.stats, the same
    // record the report screen loads into.
    options.files = data_.files;
    importRaceResults(file, data_.workspace, data_.stats, options);
}

void TForm8::Button3Click() {
    leaveScreen(this);
}

}  // namespace kyotei::app
