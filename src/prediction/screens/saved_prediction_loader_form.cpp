/*
 * A small screen that loads a saved ".kty" prediction back into the TForm4 that opened it. The
 * constructor builds a centred title, two red message labels and two buttons. FormCreate hides and
 * disables the messages. Button1Click asks for a file in the workspace and passes it to
 * loadSavedPrediction with the app's racers, stats and workspace, the sheet as view, and a
 * callback that fills in and shows the two messages. After that it leaves.
 */
#include "prediction/screens/saved_prediction_loader_form.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "prediction/saved_prediction.h"
#include "prediction/screens/prediction_sheet_form.h"
#include "ui/dialogs.h"
#include "ui/handlers.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

constexpr int kWidth = 363;
constexpr int kHeight = 213;

const TextStyle kMessageStyle{.pixels = 19, .bold = true, .color = colors::red};
const TextStyle kButtonStyle{.pixels = 19, .bold = true};

}  // namespace

TForm7::TForm7(QWidget* opener, TForm4& sheet)
    : Screen(opener, QStringLiteral("Form7")), sheet_(sheet) {
    setWindowTitle(QStringLiteral("Form7"));
    setFont(screenFont({.pixels = 12}));
    resize(kWidth, kHeight);

    QLabel* title =
        makeLabel(this, QStringLiteral("Label1"), QStringLiteral("競艇データファイル処理"), 0, 18,
                  {.pixels = 24, .bold = true});
    // Centres the title from its own width: a width of 263 gives x = (363 − 263) / 2 = 50.
    title->move((kWidth - title->width()) / 2, title->y());
    label2_ =
        makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Label2"), 40, 64, kMessageStyle);
    label3_ =
        makeLabel(this, QStringLiteral("Label3"), QStringLiteral("Label3"), 40, 94, kMessageStyle);
    auto* start = makeButton(this, QStringLiteral("Button1"), QStringLiteral("処理開始"), 40, 146,
                             120, 36, kButtonStyle);
    auto* cancel = makeButton(this, QStringLiteral("Button2"), QStringLiteral("キャンセル"), 203,
                              146, 120, 36, kButtonStyle);
    onClick(start, this, &TForm7::Button1Click);
    onClick(cancel, this, &TForm7::Button2Click);
}

// The labels start out showing their placeholder names from the constructor, so they stay hidden
// and disabled until the load callback shows them.
void TForm7::FormCreate() {
    for (QLabel* label : {label2_, label3_}) {
        label->hide();
        label->setEnabled(false);
    }
}

void TForm7::Button1Click() {
    AppData& data = sheet_.data();
    const auto chosen = chooseOpenFile(this, QString::fromStdString(data.workspace.string()),
                                       QStringLiteral("*.kty"));
    if (!chosen) {
        // The user changed their mind: the sheet keeps every entry, and the loader closes.
        leaveScreen(this);
        return;
    }
    // If loadSavedPrediction throws, the leaveScreen below is never reached and the loader stays
    // open.
    loadSavedPrediction(sheet_.sheet(),
                        std::filesystem::path(QFile::encodeName(*chosen).toStdString()),
                        data.racers, data.stats, data.workspace, sheet_, [this] {
                            setLabelText(label2_, QStringLiteral("処理が終わりました。"));
                            setLabelText(label3_, QStringLiteral("予測プログラムに移行します。"));
                            for (QLabel* label : {label2_, label3_}) {
                                label->setEnabled(true);
                                label->show();
                            }
                        });
    leaveScreen(this);
}

void TForm7::Button2Click() {
    leaveScreen(this);
}

}  // namespace kyotei::app
