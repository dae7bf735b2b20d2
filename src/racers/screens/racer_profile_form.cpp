/*
 * TForm6 is the racer profile. The constructor lays out one caption label and one value label per
 * row of kRows and fills the captions from kProfileCaptions. FormCreate then writes
 * profileTexts(racer_) into the value labels, converting each text from CP932. 直近成績 opens the
 * recent races of this racer, found by registration number in workspace_. The value labels exist
 * only after construction, so FormCreate must follow it.
 */
#include "racers/screens/racer_profile_form.h"

#include <QLabel>
#include <QPushButton>

#include "racers/screens/racer_races_form.h"
#include "races/racer_races.h"
#include "ui/error_report.h"
#include "ui/handlers.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

// The caption and value label of each profile row, in row order.
struct RowLayout {
    // The object names and positions of a row's two labels.
    const char* captionLabel;
    QPoint captionAt;
    const char* valueLabel;
    QPoint valueAt;
};

// Row k here, kProfileCaptions[k], the text k of profileTexts and the ProfileRow value k all
// describe the same row, so the order must match ProfileRow.
constexpr std::array<RowLayout, kProfileRowCount> kRows = {{
    {"Label2", {40, 56}, "Label3", {136, 56}},       // 選手名
    {"Label8", {352, 56}, "Label9", {472, 56}},      // 生年月日
    {"Label4", {136, 96}, "Label5", {256, 96}},      // 性別
    {"Label6", {352, 96}, "Label7", {472, 96}},      // 年齢
    {"Label14", {136, 136}, "Label15", {256, 136}},  // 出身地
    {"Label10", {352, 136}, "Label11", {472, 136}},  // 体重
    {"Label32", {138, 176}, "Label33", {257, 176}},  // 血液型
    {"Label12", {136, 216}, "Label13", {352, 216}},  // クラス
    {"Label20", {136, 256}, "Label21", {352, 256}},  // 勝率
    {"Label34", {138, 296}, "Label35", {350, 296}},  // 今期優出回数
    {"Label36", {138, 337}, "Label37", {352, 337}},  // 今期優勝回数
    {"Label18", {136, 376}, "Label19", {352, 376}},  // 平均スタートタイミング
    {"Label16", {136, 416}, "Label23", {352, 416}},  // １コース複勝率
    {"Label17", {136, 456}, "Label24", {352, 456}},  // ２コース複勝率
    {"Label22", {136, 496}, "Label25", {352, 496}},  // ３コース複勝率
    {"Label26", {136, 536}, "Label29", {352, 536}},  // ４コース複勝率
    {"Label27", {136, 576}, "Label30", {352, 576}},  // ５コース複勝率
    {"Label28", {136, 616}, "Label31", {352, 616}},  // ６コース複勝率
}};

// The two counts of this term are written in the Mincho face.
bool isTermCount(std::size_t row) {
    // The test compares the row index with ProfileRow values, so it picks the right rows only
    // while kRows follows ProfileRow order.
    return row == static_cast<std::size_t>(ProfileRow::FinalsThisTerm) ||
           row == static_cast<std::size_t>(ProfileRow::WinsThisTerm);
}

}  // namespace

TForm6::TForm6(QWidget* opener, RacerRecord racer, std::filesystem::path workspace)
    : Screen(opener, QStringLiteral("Form6")),
      racer_(std::move(racer)),
      workspace_(std::move(workspace)) {
    setWindowTitle(QStringLiteral("選手データ表示"));
    setFont(screenFont({.pixels = 12}));
    setBackground(this, colors::white);
    resize(671, 723);

    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("選手データ表示"), 32, 16,
              {.pixels = 27, .bold = true});
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        const RowLayout& r = kRows[row];
        const char16_t* family = isTermCount(row) ? kMincho : kGothic;
        const QString caption(QString::fromUtf8(
            kProfileCaptions[row].data(), static_cast<qsizetype>(kProfileCaptions[row].size())));
        makeLabel(this, QString::fromLatin1(r.captionLabel), caption, r.captionAt.x(),
                  r.captionAt.y(), {.pixels = 19, .bold = true, .italic = true, .family = family});
        // Until FormCreate runs, each value label shows its own object name.
        valueLabels_[row] =
            makeLabel(this, QString::fromLatin1(r.valueLabel), QString::fromLatin1(r.valueLabel),
                      r.valueAt.x(), r.valueAt.y(),
                      {.pixels = 19, .bold = true, .color = colors::navy, .family = family});
    }
    auto* button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("戻る"), 272, 664,
                               75, 25, {.pixels = 19, .bold = true});
    onClick(button1, this, &TForm6::Button1Click);
    auto* button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("直近成績"), 472,
                               664, 100, 25, {.pixels = 19, .bold = true});
    onClick(button2, this, &TForm6::Button2Click);
}

void TForm6::FormCreate() {
    const ProfileTexts texts = profileTexts(racer_);
    for (std::size_t row = 0; row < texts.size(); ++row) {
        // The profile texts are raw CP932 bytes from the racer line.
        setLabelText(valueLabels_[row], fromCp932(texts[row]));
    }
}

void TForm6::Button1Click() {
    leaveScreen(this);
}

void TForm6::Button2Click() {
    // The registration bytes are passed as cut from the line. A record not found in the table has
    // an empty registration. The recent races are read from the workspace at each click.
    openScreen<TRacerRacesForm>(this, racer_, latestRacesOf(workspace_, racer_.registration));
}

}  // namespace kyotei::app
