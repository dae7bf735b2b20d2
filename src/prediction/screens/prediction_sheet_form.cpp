/*
 * The prediction screen: stadium, race and wind lists above six boat rows, each with a racer list,
 * a course list, motor and boat figure boxes and a correction slider. Each control's change
 * handler passes the control's shown CP932 bytes to the sheet rule for that control, so sheet_
 * follows the screen as it is edited. FormCreate must run after construction to prepare the sheet
 * and fill the lists. fillLists keeps listedRacers_ in the same order as the racer list items
 * after "欠場", and the racer completers rely on that order. The setXText methods are how a load
 * puts saved texts on the controls.
 */
#include "prediction/screens/prediction_sheet_form.h"

#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "common/byte_text.h"
#include "prediction/course_factors.h"
#include "prediction/scoring.h"
#include "prediction/screens/race_card_chooser_form.h"
#include "prediction/screens/saved_prediction_loader_form.h"
#include "racers/racer_search.h"
#include "ui/error_report.h"
#include "ui/handlers.h"
#include "ui/selector.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

// Placement: the selectors above the boats, six boat rows 48 pixels apart, the buttons and the
// result below them.
constexpr int kClientWidth = 834;
constexpr int kClientHeight = 611;
constexpr int kSelectorY = 52;
constexpr int kHeadY = 100;
constexpr int kFirstRowY = 130;
// Row k sits at 130 + 48 × (k − 1), so boat 6 is at y 370, above the buttons at 428.
constexpr int kRowPitch = 48;
constexpr int kButtonY = 428;
constexpr int kButtonHeight = 36;

constexpr int kRowHeadX = 16;
constexpr int kRacerX = 84;
constexpr int kRacerWidth = 200;
constexpr int kCourseX = 292;
constexpr int kCourseWidth = 128;
constexpr int kMotorX = 430;
constexpr int kBoatX = 522;
constexpr int kFigureWidth = 64;
// The "%" labels sit 3 pixels to the right of each 64-pixel figure box.
constexpr int kPercentGap = 3;
constexpr int kSliderX = 614;
constexpr int kSliderWidth = 204;

// The slider's value, 0 to 10 starting at 3, is handed to setCorrection unchanged.
constexpr int kSliderMin = 0;
constexpr int kSliderMax = 10;
constexpr int kSliderStart = 3;

// The offered racers of a completer: the text the box takes, and the racer's place in the
// racer lists.
constexpr int kCompletionTextRole = kBytesRole + 1;
// kListedIndexRole holds the position in listedRacers_, which is one less than the combo index
// because "欠場" is item 0.
constexpr int kListedIndexRole = kBytesRole + 2;

const TextStyle kLabelStyle{.pixels = 19, .bold = true, .italic = true};
const TextStyle kListStyle{.pixels = 19, .bold = true, .color = colors::navy};
const TextStyle kButtonStyle{.pixels = 19, .bold = true};

// Literals in this file are UTF-8; the CP932 texts of the lists go through fromCp932 instead.
QString fromUtf8(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Both roles are set so the colour reaches line edits (Text) as well as buttons and lists
// (ButtonText).
void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    w->setPalette(p);
}

}  // namespace

TForm4::TForm4(QWidget* opener, AppData& data)
    : Screen(opener, QStringLiteral("Form4")), data_(data) {
    setWindowTitle(QString());
    setFont(screenFont({.pixels = 12}));
    setFixedSize(kClientWidth, kClientHeight);

    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("競艇予想"), 16, 6,
              {.pixels = 27, .bold = true, .italic = true});
    label29_ = makeLabel(this, QStringLiteral("Label29"), QString(), 160, 14,
                         {.pixels = 19, .bold = true, .color = colors::red});

    // Stadium, race and wind.
    makeLabel(this, QStringLiteral("Label8"), QStringLiteral("競艇場名"), 16, kSelectorY + 5,
              kLabelStyle);
    stadiumList_ = makeList(QStringLiteral("ComboBox7"), 100, kSelectorY, 140);
    makeLabel(this, QStringLiteral("Label9"), QStringLiteral("レース番名"), 262, kSelectorY + 5,
              kLabelStyle);
    raceList_ = makeList(QStringLiteral("ComboBox8"), 364, kSelectorY, 100);
    makeLabel(this, QStringLiteral("Label10"), QStringLiteral("風速"), 488, kSelectorY + 5,
              kLabelStyle);
    windList_ = makeList(QStringLiteral("ComboBox9"), 534, kSelectorY, 190);

    // Column heads.
    makeLabel(this, QStringLiteral("Label12"), QStringLiteral("選手名"), kRacerX, kHeadY,
              kLabelStyle);
    makeLabel(this, QStringLiteral("Label11"), QStringLiteral("進入コース"), kCourseX, kHeadY,
              kLabelStyle);
    makeLabel(this, QStringLiteral("Label13"), QStringLiteral("モーター"), kMotorX, kHeadY,
              kLabelStyle);
    makeLabel(this, QStringLiteral("Label14"), QStringLiteral("ボート"), kBoatX, kHeadY,
              kLabelStyle);
    QLabel* correction =
        makeLabel(this, QStringLiteral("Label30"), QStringLiteral("補正"), 0, kHeadY, kLabelStyle);
    // Centres the label over the slider: a label 40 pixels wide goes to x = 614 + (204 − 40) / 2 =
    // 696.
    correction->move(kSliderX + (kSliderWidth - correction->width()) / 2, kHeadY);
    makeLabel(this, QStringLiteral("Label31"), QStringLiteral("マイナス"), kSliderX, kHeadY,
              kLabelStyle);
    QLabel* plus = makeLabel(this, QStringLiteral("Label32"), QStringLiteral("プラス"), 0, kHeadY,
                             kLabelStyle);
    // Right-aligns the label with the slider's end.
    plus->move(kSliderX + kSliderWidth - plus->width(), kHeadY);

    // The six boats.
    const char* const heads[] = {"一号艇", "二号艇", "三号艇", "四号艇", "五号艇", "六号艇"};
    for (int k = 1; k <= kBoatCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const int y = kFirstRowY + kRowPitch * (k - 1);
        // The object names follow the handler numbering: racer lists ComboBox1 to 6, course lists
        // ComboBox10 to 15, motor boxes Edit1 to 6 and boat boxes Edit7 to 12.
        makeLabel(this, QStringLiteral("Label%1").arg(k + 1), fromUtf8(heads[i]), kRowHeadX, y + 5,
                  kLabelStyle);
        BoatRow& r = rows_[i];
        r.racer = makeList(QStringLiteral("ComboBox%1").arg(k), kRacerX, y, kRacerWidth);
        r.course = makeList(QStringLiteral("ComboBox%1").arg(9 + k), kCourseX, y, kCourseWidth);
        r.motor = makeEdit(QStringLiteral("Edit%1").arg(k), kMotorX, y);
        makeLabel(this, QStringLiteral("Label%1").arg(16 + k), QStringLiteral("%"),
                  kMotorX + kFigureWidth + kPercentGap, y + 5, kLabelStyle);
        r.boat = makeEdit(QStringLiteral("Edit%1").arg(6 + k), kBoatX, y);
        makeLabel(this, QStringLiteral("Label%1").arg(22 + k), QStringLiteral("%"),
                  kBoatX + kFigureWidth + kPercentGap, y + 5, kLabelStyle);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QStringLiteral("TrackBar%1").arg(k));
        slider->setRange(kSliderMin, kSliderMax);
        slider->setSingleStep(1);
        slider->setPageStep(2);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(1);
        slider->setValue(kSliderStart);
        // The slider is as high as this row's racer list, which is already made at this point.
        slider->setGeometry(kSliderX, y, kSliderWidth, r.racer->height());
        r.correction = slider;
    }
    // Before the creation step fills the lists, the wind and course lists show their texts.
    windList_->setEditText(QStringLiteral("無風"));
    for (int k = 1; k <= kBoatCount; ++k) {
        // Course list k shows the k-th course text, so boat 1 starts at course 1 and so on.
        row(k).course->setEditText(fromCp932(courseTexts()[static_cast<std::size_t>(k - 1)]));
    }

    // Buttons and the result.
    predictButton_ = makeButton(this, QStringLiteral("Button1"), QStringLiteral("予想開始"), 16,
                                kButtonY, 130, kButtonHeight, kButtonStyle);
    printButton_ = makeButton(this, QStringLiteral("Button5"), QStringLiteral("印刷"), 156,
                              kButtonY, 100, kButtonHeight, kButtonStyle);
    // The print button is hidden and disabled, and connectHandlers gives it no handler.
    printButton_->hide();
    printButton_->setEnabled(false);
    saveButton_ = makeButton(this, QStringLiteral("Button3"), QStringLiteral("保存"), 266, kButtonY,
                             100, kButtonHeight, kButtonStyle);
    loadButton_ = makeButton(this, QStringLiteral("Button4"), QStringLiteral("ファイル入力"), 376,
                             kButtonY, 150, kButtonHeight, kButtonStyle);
    backButton_ = makeButton(this, QStringLiteral("Button2"), QStringLiteral("メニューに戻る"), 618,
                             kButtonY, 200, kButtonHeight, kButtonStyle);
    cardButton_ = makeButton(this, QStringLiteral("Button6"), QStringLiteral("出走表"), 532,
                             kButtonY, 80, kButtonHeight, kButtonStyle);
    label15_ = makeLabel(this, QStringLiteral("Label15"), QStringLiteral("予想結果"), 16, 480,
                         {.pixels = 19, .bold = true, .italic = true, .color = colors::red});
    label16_ = makeLabel(this, QStringLiteral("Label16"), QStringLiteral("Label16"), 16, 516,
                         {.pixels = 19, .bold = true, .italic = true, .color = colors::red});
    // The result labels stay hidden and disabled until Button1Click shows them.
    label15_->setEnabled(false);
    label16_->setEnabled(false);
    label29_->hide();
    label29_->setEnabled(false);
    label33_ = makeLabel(this, QStringLiteral("Label33"), QString(), 16, 556,
                         {.pixels = 19, .bold = true, .color = colors::red});
    label33_->hide();

    // Tab order: Edit1 to Edit12, Button1, Button2, ComboBox2 to ComboBox15, Button3, Button4,
    // Button6, TrackBar1 to TrackBar6, ComboBox1; the focus starts in the first motor box.
    std::vector<QWidget*> chain;
    for (const BoatRow& r : rows_) {
        chain.push_back(r.motor);
    }
    for (const BoatRow& r : rows_) {
        chain.push_back(r.boat);
    }
    chain.push_back(predictButton_);
    chain.push_back(backButton_);
    // Starts at 1: the first racer list goes at the very end of the chain.
    for (std::size_t i = 1; i < rows_.size(); ++i) {
        chain.push_back(rows_[i].racer);
    }
    chain.push_back(stadiumList_);
    chain.push_back(raceList_);
    chain.push_back(windList_);
    for (const BoatRow& r : rows_) {
        chain.push_back(r.course);
    }
    chain.push_back(saveButton_);
    chain.push_back(loadButton_);
    chain.push_back(cardButton_);
    for (const BoatRow& r : rows_) {
        chain.push_back(r.correction);
    }
    chain.push_back(rows_[0].racer);
    // Links each widget to the next one, in pairs, to build the whole tab order.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i], chain[i + 1]);
    }
    rows_[0].motor->setFocus();

    connectHandlers();
}

// The filter comes off first, then every child is silenced and disconnected, so no handler runs on
// members that are being destroyed.
TForm4::~TForm4() {
    // A list that has the focus can still signal while the window is taken apart.
    stadiumList_->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>()) {
        child->blockSignals(true);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

QComboBox* TForm4::makeList(const QString& name, int x, int y, int width) {
    // Typed text is never completed: the handler sees what was typed, keystroke by keystroke.
    return makeSelector(this, name, x, y, width,
                        {.text = kListStyle, .colourText = true, .completes = false});
}

// Must come after row 1's racer list exists, because its height sets the box height; the
// constructor makes that list before Edit1.
QLineEdit* TForm4::makeEdit(const QString& name, int x, int y) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setFont(screenFont(kListStyle));
    setTextColor(edit, kListStyle.color);
    edit->setGeometry(x, y, kFigureWidth, rows_[0].racer->height());  // as high as the lists
    return edit;
}

void TForm4::connectHandlers() {
    using Handler = void (TForm4::*)();
    struct RowHandlers {
        Handler racer, course, motor, boat, correction;
    };
    // Row i of this table serves boat i + 1 and lines up with rows_[i].
    static constexpr RowHandlers rowHandlers[kBoatCount] = {
        {&TForm4::ComboBox1Change, &TForm4::ComboBox10Change, &TForm4::Edit1Change,
         &TForm4::Edit7Change, &TForm4::TrackBar1Change},
        {&TForm4::ComboBox2Change, &TForm4::ComboBox11Change, &TForm4::Edit2Change,
         &TForm4::Edit8Change, &TForm4::TrackBar2Change},
        {&TForm4::ComboBox3Change, &TForm4::ComboBox12Change, &TForm4::Edit3Change,
         &TForm4::Edit9Change, &TForm4::TrackBar3Change},
        {&TForm4::ComboBox4Change, &TForm4::ComboBox13Change, &TForm4::Edit4Change,
         &TForm4::Edit10Change, &TForm4::TrackBar4Change},
        {&TForm4::ComboBox5Change, &TForm4::ComboBox14Change, &TForm4::Edit5Change,
         &TForm4::Edit11Change, &TForm4::TrackBar5Change},
        {&TForm4::ComboBox6Change, &TForm4::ComboBox15Change, &TForm4::Edit6Change,
         &TForm4::Edit12Change, &TForm4::TrackBar6Change},
    };
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const BoatRow& r = rows_[i];
        const RowHandlers& h = rowHandlers[i];
        onSelectorChange(r.racer, this, h.racer);
        onSelectorChange(r.course, this, h.course);
        connectHandler(r.motor, &QLineEdit::textChanged, this, h.motor);
        connectHandler(r.boat, &QLineEdit::textChanged, this, h.boat);
        connectHandler(r.correction, &QSlider::valueChanged, this, h.correction);
    }
    onSelectorChange(stadiumList_, this, &TForm4::ComboBox7Change);
    onSelectorChange(raceList_, this, &TForm4::ComboBox8Change);
    onSelectorChange(windList_, this, &TForm4::ComboBox9Change);
    // The filter lets eventFilter see the stadium list's focus-in.
    stadiumList_->installEventFilter(this);
    onClick(predictButton_, this, &TForm4::Button1Click);
    onClick(backButton_, this, &TForm4::Button2Click);
    onClick(saveButton_, this, &TForm4::Button3Click);
    onClick(loadButton_, this, &TForm4::Button4Click);
    onClick(cardButton_, this, &TForm4::Button6Click);
    for (int boat = 1; boat <= kBoatCount; ++boat) {
        attachRacerCompleter(boat);
    }
}

// Each racer list has its own model and completer. The model is refilled on every edit of the
// typed text, and choosing an entry routes to racerCompleted.
void TForm4::attachRacerCompleter(int boat) {
    QComboBox* combo = row(boat).racer;
    auto* matches = new QStandardItemModel(this);
    auto* completer = new QCompleter(matches, this);
    completer->setObjectName(QStringLiteral("Completer%1").arg(boat));
    // Every racer the typed text finds is offered, in the list's order; choosing one puts its
    // name, as the list shows it, into the box.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCompletionRole(kCompletionTextRole);
    completer->setMaxVisibleItems(12);
    // On the line edit itself: the list's own completion would pick an item by the offered
    // text and run the list's handler on the way.
    combo->lineEdit()->setCompleter(completer);
    // The line edit reports the typing before it asks the completer for its popup.
    connect(combo->lineEdit(), &QLineEdit::textEdited, this,
            [this, matches](const QString& typed) { offerRacers(*matches, typed); });
    connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this, boat](const QModelIndex& chosen) {
                guarded([this, boat, &chosen] { racerCompleted(boat, chosen); });
            });
}

void TForm4::offerRacers(QStandardItemModel& matches, const QString& typed) {
    // Rebuilt on each keystroke, so earlier matches never linger.
    matches.clear();
    const std::string query = toCp932(typed);
    for (std::size_t k = 0; k < listedRacers_.count(); ++k) {
        const std::string& line = listedRacers_.lines[k];
        if (!racerMatchesQuery(line, query)) {
            continue;
        }
        const std::string& name = listedRacers_.names[k];
        // The shown entry is the unpadded name, two spaces, then bytes 1 to 4 of the racer's line;
        // the completion role keeps the padded name, as the list shows it.
        auto* item = new QStandardItem(fromCp932(racerNameWithoutPadding(name)) +
                                       QStringLiteral("  ") + fromCp932(cutBytes(line, 1, 4)));
        item->setData(fromCp932(name), kCompletionTextRole);
        // The index is stored because the shown text alone cannot tell apart racers with equal
        // names.
        item->setData(static_cast<qulonglong>(k), kListedIndexRole);
        item->setEditable(false);
        matches.appendRow(item);
    }
}

void TForm4::racerCompleted(int boat, const QModelIndex& chosen) {
    const auto k = static_cast<std::size_t>(chosen.data(kListedIndexRole).toULongLong());
    // An index past the end of listedRacers_, for example after the lists were refilled, is
    // ignored.
    if (k >= listedRacers_.count()) {
        return;
    }
    // As choosing the name from the list: the list shows it, then its handler runs.
    QComboBox* combo = row(boat).racer;
    const std::string& name = listedRacers_.names[k];
    const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
    {
        // Blocking the list's signals keeps its change handler from running here, so racerChanged
        // runs exactly once, after the text is in place.
        const QSignalBlocker block(combo);
        // Items are looked up by their raw bytes. When none matches, found is −1, which clears the
        // selection, and the name is typed in directly.
        const int found = combo->findData(bytes, kBytesRole, Qt::MatchExactly);
        combo->setCurrentIndex(found);
        if (found < 0) {
            combo->setEditText(fromCp932(name));
        }
    }
    racerChanged(boat);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stadiumList_ && event->type() == QEvent::FocusIn) {
        // Entering the list: by the user's click or Tab key, not by the window becoming active
        // again or the list's own drop-down closing.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            guarded([this] { ComboBox7Enter(); });
        }
    }
    // The event is always passed on, whatever it is.
    return Screen::eventFilter(watched, event);
}

// The sheet is prepared before the lists are filled.
void TForm4::FormCreate() {
    prepareSheet(sheet_, data_.racers, data_.workspace);
    fillLists();
}

// Rebuilds listedRacers_ and refills every list with its signals blocked, so no sheet rule runs
// while filling.
void TForm4::fillLists() {
    // Racer lists: "欠場", then the names in the order of a Japanese collation; equal names
    // keep their line order.
    listedRacers_.clear();
    // japaneseOrder yields indices into the racer table, so lines and names stay paired.
    for (const std::size_t k : japaneseOrder(data_.racers.names)) {
        listedRacers_.lines.push_back(data_.racers.lines[k]);
        listedRacers_.names.push_back(data_.racers.names[k]);
    }
    for (const BoatRow& r : rows_) {
        const QSignalBlocker block(r.racer);
        // "欠場" comes first in every racer list, so listed racer k is combo item k + 1.
        addBytesItem(r.racer, absentText());
        for (const std::string& name : listedRacers_.names) {
            addBytesItem(r.racer, name);
        }
    }
    {
        const QSignalBlocker block(stadiumList_);
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            addBytesItem(stadiumList_, s.name);
        }
    }
    const std::pair<QComboBox*, const std::vector<std::string>*> fixedLists[] = {
        {raceList_, &raceTexts()}, {windList_, &windTexts()}};
    for (const auto& [list, texts] : fixedLists) {
        const QSignalBlocker block(list);
        for (const std::string& t : *texts) {
            addBytesItem(list, t);
        }
    }
    for (const BoatRow& r : rows_) {
        const QSignalBlocker block(r.course);
        for (const std::string& t : courseTexts()) {
            addBytesItem(r.course, t);
        }
    }
    // Filling a list selects its first item; give every list its starting text back.
    for (const BoatRow& r : rows_) {
        setSelectorText(r.racer, QString());
    }
    setSelectorText(stadiumList_, QString());
    setSelectorText(raceList_, QString());
    // The wind list starts at the first wind text, and course list k at the k-th course text.
    setSelectorText(windList_, fromCp932(windTexts().front()));
    for (std::size_t k = 0; k < kBoatCount; ++k) {
        setSelectorText(rows_[k].course, fromCp932(courseTexts()[k]));
    }
}

// The racer and course handlers pass the list's shown bytes, which may be typed text rather than
// an item.
void TForm4::racerChanged(int boat) {
    chooseRacer(sheet_, boat, data_.racers, selectorBytes(row(boat).racer));
}

void TForm4::courseChanged(int boat) {
    chooseCourse(sheet_, boat, selectorBytes(row(boat).course));
}

// The figure handlers pass the box's text converted to CP932, including an empty or partial one.
void TForm4::motorChanged(int boat) {
    applyMotorText(sheet_, boat, toCp932(row(boat).motor->text()));
}

void TForm4::boatFigureChanged(int boat) {
    applyBoatText(sheet_, boat, toCp932(row(boat).boat->text()));
}

void TForm4::sliderMoved(int boat) {
    setCorrection(sheet_, boat, row(boat).correction->value());
}

void TForm4::ComboBox1Change() {
    racerChanged(1);
}
void TForm4::ComboBox2Change() {
    racerChanged(2);
}
void TForm4::ComboBox3Change() {
    racerChanged(3);
}
void TForm4::ComboBox4Change() {
    racerChanged(4);
}
void TForm4::ComboBox5Change() {
    racerChanged(5);
}
void TForm4::ComboBox6Change() {
    racerChanged(6);
}

// Both the change and the user's entry into the list recompute the course factors from the shown
// stadium text.
void TForm4::ComboBox7Change() {
    ComputeCourseFactors(sheet_, data_.stats, data_.workspace, selectorBytes(stadiumList_));
}

void TForm4::ComboBox7Enter() {
    ComputeCourseFactors(sheet_, data_.stats, data_.workspace, selectorBytes(stadiumList_));
}

// The race text is only stored; no rule runs on it.
void TForm4::ComboBox8Change() {
    sheet_.raceName = selectorBytes(raceList_);
}

void TForm4::ComboBox9Change() {
    applyWind(sheet_, selectorBytes(windList_));
}

void TForm4::ComboBox10Change() {
    courseChanged(1);
}
void TForm4::ComboBox11Change() {
    courseChanged(2);
}
void TForm4::ComboBox12Change() {
    courseChanged(3);
}
void TForm4::ComboBox13Change() {
    courseChanged(4);
}
void TForm4::ComboBox14Change() {
    courseChanged(5);
}
void TForm4::ComboBox15Change() {
    courseChanged(6);
}

void TForm4::Edit1Change() {
    motorChanged(1);
}
void TForm4::Edit2Change() {
    motorChanged(2);
}
void TForm4::Edit3Change() {
    motorChanged(3);
}
void TForm4::Edit4Change() {
    motorChanged(4);
}
void TForm4::Edit5Change() {
    motorChanged(5);
}
void TForm4::Edit6Change() {
    motorChanged(6);
}
void TForm4::Edit7Change() {
    boatFigureChanged(1);
}
void TForm4::Edit8Change() {
    boatFigureChanged(2);
}
void TForm4::Edit9Change() {
    boatFigureChanged(3);
}
void TForm4::Edit10Change() {
    boatFigureChanged(4);
}
void TForm4::Edit11Change() {
    boatFigureChanged(5);
}
void TForm4::Edit12Change() {
    boatFigureChanged(6);
}

void TForm4::TrackBar1Change() {
    sliderMoved(1);
}
void TForm4::TrackBar2Change() {
    sliderMoved(2);
}
void TForm4::TrackBar3Change() {
    sliderMoved(3);
}
void TForm4::TrackBar4Change() {
    sliderMoved(4);
}
void TForm4::TrackBar5Change() {
    sliderMoved(5);
}
void TForm4::TrackBar6Change() {
    sliderMoved(6);
}

// The labels are hidden before predictRace, so a prediction that throws leaves no earlier result
// on show.
void TForm4::Button1Click() {
    label15_->hide();
    label15_->setEnabled(false);
    label16_->hide();
    label16_->setEnabled(false);
    const PredictionResult result = predictRace(sheet_, selectorBytes(stadiumList_));
    // The label text is UTF-8, for example "3,1,2,5,4,6" or the missing-stadium message.
    setLabelText(label16_, QString::fromStdString(result.labelText));
    label15_->setEnabled(true);
    label15_->show();
    label16_->setEnabled(true);
    label16_->show();
}

void TForm4::Button2Click() {
    leaveScreen(this);
}

// Gathers the raw bytes each list shows, for saveSheet.
SheetListTexts TForm4::listTexts() const {
    SheetListTexts texts;
    texts.stadium = selectorBytes(stadiumList_);
    texts.race = selectorBytes(raceList_);
    texts.wind = selectorBytes(windList_);
    for (std::size_t b = 0; b < kBoatCount; ++b) {
        texts.racers[b] = selectorBytes(rows_[b].racer);
        texts.courses[b] = selectorBytes(rows_[b].course);
    }
    return texts;
}

// If saveSheet throws, the confirmation line is skipped and the label stays as it was.
void TForm4::Button3Click() {
    saveSheet(sheet_, listTexts(), data_.workspace, *data_.files);
    setLabelText(label29_, fromCp932(saveConfirmation(sheet_)));
    label29_->setEnabled(true);
    label29_->show();
}

void TForm4::Button4Click() {
    // An earlier result is hidden before another screen can change the sheet.
    hideResult();
    openScreen<TForm7>(this, *this);
}

void TForm4::Button6Click() {
    openScreen<TRaceCardChooser>(this, *this);
}

// Hides the result labels; the missing-racers label is left alone.
void TForm4::hideResult() {
    for (QLabel* label : {label15_, label16_, label29_}) {
        label->hide();
        label->setEnabled(false);
    }
}

void TForm4::setMissingRacersText(std::string_view text) {
    setLabelText(label33_, fromCp932(text));
    // The label is shown only while there is text.
    label33_->setVisible(!text.empty());
}

void TForm4::setRaceText(std::string_view text) {
    setSelectorText(raceList_, fromCp932(text));
}

void TForm4::setRacerText(int boat, std::string_view text) {
    setSelectorText(row(boat).racer, fromCp932(text));
}

void TForm4::setStadiumText(std::string_view text) {
    setSelectorText(stadiumList_, fromCp932(text));
}

void TForm4::setCourseText(int boat, std::string_view text) {
    setSelectorText(row(boat).course, fromCp932(text));
}

void TForm4::setFigureText(int box, std::string_view text) {
    // As typing would: the box's change handler runs (when the text differs from the shown one).
    const BoatRow& r = row(box <= kBoatCount ? box : box - kBoatCount);
    (box <= kBoatCount ? r.motor : r.boat)->setText(fromCp932(text));
}

}  // namespace kyotei::app
