#include "prediction/screens/prediction_sheet_form.h"

#include <QCollator>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "prediction/course_factors.h"
#include "prediction/scoring.h"
#include "prediction/screens/saved_prediction_loader_form.h"
#include "ui/error_report.h"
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
constexpr int kPercentGap = 3;
constexpr int kSliderX = 614;
constexpr int kSliderWidth = 204;

constexpr int kSliderMin = 0;
constexpr int kSliderMax = 10;
constexpr int kSliderStart = 3;

const TextStyle kLabelStyle{.pixels = 19, .bold = true, .italic = true};
const TextStyle kListStyle{.pixels = 19, .bold = true, .color = colors::navy};
const TextStyle kButtonStyle{.pixels = 19, .bold = true};

QString fromUtf8(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    w->setPalette(p);
}

// A list item showing `text` that keeps the CP932 bytes it was made from.
void addBytesItem(QComboBox* combo, const QString& text, std::string_view bytes) {
    combo->addItem(text);
    combo->setItemData(combo->count() - 1,
                       QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), kBytesRole);
}

void addBytesItem(QComboBox* combo, std::string_view bytes) {
    addBytesItem(combo, fromCp932(bytes), bytes);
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
    lists_[6] = makeList(QStringLiteral("ComboBox7"), 100, kSelectorY, 140);
    makeLabel(this, QStringLiteral("Label9"), QStringLiteral("レース番名"), 262, kSelectorY + 5,
              kLabelStyle);
    lists_[7] = makeList(QStringLiteral("ComboBox8"), 364, kSelectorY, 100);
    makeLabel(this, QStringLiteral("Label10"), QStringLiteral("風速"), 488, kSelectorY + 5,
              kLabelStyle);
    lists_[8] = makeList(QStringLiteral("ComboBox9"), 534, kSelectorY, 190);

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
    correction->move(kSliderX + (kSliderWidth - correction->width()) / 2, kHeadY);
    makeLabel(this, QStringLiteral("Label31"), QStringLiteral("マイナス"), kSliderX, kHeadY,
              kLabelStyle);
    QLabel* plus = makeLabel(this, QStringLiteral("Label32"), QStringLiteral("プラス"), 0, kHeadY,
                             kLabelStyle);
    plus->move(kSliderX + kSliderWidth - plus->width(), kHeadY);

    // The six boats.
    const char* const heads[] = {"一号艇", "二号艇", "三号艇", "四号艇", "五号艇", "六号艇"};
    for (int k = 1; k <= kBoatCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const int y = kFirstRowY + kRowPitch * (k - 1);
        makeLabel(this, QStringLiteral("Label%1").arg(k + 1), fromUtf8(heads[i]), kRowHeadX, y + 5,
                  kLabelStyle);
        lists_[i] = makeList(QStringLiteral("ComboBox%1").arg(k), kRacerX, y, kRacerWidth);
        lists_[9 + i] =
            makeList(QStringLiteral("ComboBox%1").arg(9 + k), kCourseX, y, kCourseWidth);
        edits_[i] = makeEdit(QStringLiteral("Edit%1").arg(k), kMotorX, y);
        makeLabel(this, QStringLiteral("Label%1").arg(16 + k), QStringLiteral("%"),
                  kMotorX + kFigureWidth + kPercentGap, y + 5, kLabelStyle);
        edits_[6 + i] = makeEdit(QStringLiteral("Edit%1").arg(6 + k), kBoatX, y);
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
        slider->setGeometry(kSliderX, y, kSliderWidth, lists_[i]->height());
        sliders_[i] = slider;
    }
    // Before the creation step fills the lists, the wind and course lists show their texts.
    lists_[8]->setEditText(QStringLiteral("無風"));
    for (int k = 1; k <= kBoatCount; ++k) {
        lists_[static_cast<std::size_t>(8 + k)]->setEditText(
            fromCp932(courseTexts()[static_cast<std::size_t>(k - 1)]));
    }

    // Buttons and the result.
    buttons_[0] = makeButton(this, QStringLiteral("Button1"), QStringLiteral("予想開始"), 16,
                             kButtonY, 130, kButtonHeight, kButtonStyle);
    buttons_[4] = makeButton(this, QStringLiteral("Button5"), QStringLiteral("印刷"), 156, kButtonY,
                             100, kButtonHeight, kButtonStyle);
    buttons_[4]->hide();
    buttons_[4]->setEnabled(false);
    buttons_[2] = makeButton(this, QStringLiteral("Button3"), QStringLiteral("保存"), 266, kButtonY,
                             100, kButtonHeight, kButtonStyle);
    buttons_[3] = makeButton(this, QStringLiteral("Button4"), QStringLiteral("ファイル入力"), 376,
                             kButtonY, 150, kButtonHeight, kButtonStyle);
    buttons_[1] = makeButton(this, QStringLiteral("Button2"), QStringLiteral("メニューに戻る"), 618,
                             kButtonY, 200, kButtonHeight, kButtonStyle);
    label15_ = makeLabel(this, QStringLiteral("Label15"), QStringLiteral("予想結果"), 16, 480,
                         {.pixels = 19, .bold = true, .italic = true, .color = colors::red});
    label16_ = makeLabel(this, QStringLiteral("Label16"), QStringLiteral("Label16"), 16, 516,
                         {.pixels = 19, .bold = true, .italic = true, .color = colors::red});
    label15_->setEnabled(false);
    label16_->setEnabled(false);
    label29_->hide();
    label29_->setEnabled(false);

    // Tab order; the focus starts in the first motor box.
    std::vector<QWidget*> chain(edits_.begin(), edits_.end());
    chain.push_back(buttons_[0]);
    chain.push_back(buttons_[1]);
    for (std::size_t i = 1; i < lists_.size(); ++i) {
        chain.push_back(lists_[i]);
    }
    chain.push_back(buttons_[2]);
    chain.push_back(buttons_[3]);
    chain.insert(chain.end(), sliders_.begin(), sliders_.end());
    chain.push_back(lists_[0]);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i], chain[i + 1]);
    }
    edits_[0]->setFocus();

    connectHandlers();
}

TForm4::~TForm4() {
    // A list that has the focus can still signal while the window is taken apart.
    lists_[6]->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>()) {
        child->blockSignals(true);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

QComboBox* TForm4::makeList(const QString& name, int x, int y, int width) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->setEditable(true);
    // Typed text is never added to the list, and never completed: the handler sees what was
    // typed, keystroke by keystroke.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setFont(screenFont(kListStyle));
    setTextColor(combo, kListStyle.color);
    setTextColor(combo->lineEdit(), kListStyle.color);
    combo->setGeometry(x, y, width, combo->sizeHint().height());
    return combo;
}

QLineEdit* TForm4::makeEdit(const QString& name, int x, int y) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setFont(screenFont(kListStyle));
    setTextColor(edit, kListStyle.color);
    edit->setGeometry(x, y, kFigureWidth, lists_[0]->height());  // as high as the lists
    return edit;
}

void TForm4::connectHandlers() {
    using Handler = void (TForm4::*)();
    static constexpr Handler listHandlers[] = {
        &TForm4::ComboBox1Change,  &TForm4::ComboBox2Change,  &TForm4::ComboBox3Change,
        &TForm4::ComboBox4Change,  &TForm4::ComboBox5Change,  &TForm4::ComboBox6Change,
        &TForm4::ComboBox7Change,  &TForm4::ComboBox8Change,  &TForm4::ComboBox9Change,
        &TForm4::ComboBox10Change, &TForm4::ComboBox11Change, &TForm4::ComboBox12Change,
        &TForm4::ComboBox13Change, &TForm4::ComboBox14Change, &TForm4::ComboBox15Change,
    };
    static constexpr Handler editHandlers[] = {
        &TForm4::Edit1Change, &TForm4::Edit2Change,  &TForm4::Edit3Change,  &TForm4::Edit4Change,
        &TForm4::Edit5Change, &TForm4::Edit6Change,  &TForm4::Edit7Change,  &TForm4::Edit8Change,
        &TForm4::Edit9Change, &TForm4::Edit10Change, &TForm4::Edit11Change, &TForm4::Edit12Change,
    };
    static constexpr Handler sliderHandlers[] = {
        &TForm4::TrackBar1Change, &TForm4::TrackBar2Change, &TForm4::TrackBar3Change,
        &TForm4::TrackBar4Change, &TForm4::TrackBar5Change, &TForm4::TrackBar6Change,
    };
    auto run = [this](Handler h) { return [this, h] { guarded([this, h] { (this->*h)(); }); }; };

    for (std::size_t i = 0; i < lists_.size(); ++i) {
        connect(lists_[i], &QComboBox::textActivated, this, run(listHandlers[i]));
        connect(lists_[i]->lineEdit(), &QLineEdit::textEdited, this, run(listHandlers[i]));
    }
    lists_[6]->installEventFilter(this);
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        connect(edits_[i], &QLineEdit::textChanged, this, run(editHandlers[i]));
    }
    for (std::size_t i = 0; i < sliders_.size(); ++i) {
        connect(sliders_[i], &QSlider::valueChanged, this, run(sliderHandlers[i]));
    }
    connect(buttons_[0], &QPushButton::clicked, this, run(&TForm4::Button1Click));
    connect(buttons_[1], &QPushButton::clicked, this, run(&TForm4::Button2Click));
    connect(buttons_[2], &QPushButton::clicked, this, run(&TForm4::Button3Click));
    connect(buttons_[3], &QPushButton::clicked, this, run(&TForm4::Button4Click));
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lists_[6] && event->type() == QEvent::FocusIn) {
        // Entering the list: by the user's click or Tab key, not by the window becoming active
        // again or the list's own drop-down closing.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            guarded([this] { ComboBox7Enter(); });
        }
    }
    return Screen::eventFilter(watched, event);
}

void TForm4::FormCreate() {
    prepareSheet(sheet_, data_.racers, data_.workspace);
    fillLists();
}

void TForm4::fillLists() {
    // Racer lists: "欠場", then the names in the order of a Japanese collation; equal names
    // keep their line order.
    std::vector<std::pair<QString, const std::string*>> names;
    names.reserve(data_.racers.names.size());
    for (const std::string& name : data_.racers.names) {
        names.emplace_back(fromCp932(name), &name);
    }
    QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    std::stable_sort(names.begin(), names.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.first, b.first) < 0;
    });
    for (std::size_t i = 0; i < kBoatCount; ++i) {
        QComboBox* combo = lists_[i];
        const QSignalBlocker block(combo);
        addBytesItem(combo, absentText());
        for (const auto& [text, bytes] : names) {
            addBytesItem(combo, text, *bytes);
        }
    }
    {
        const QSignalBlocker block(lists_[6]);
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            addBytesItem(lists_[6], s.name);
        }
    }
    const std::pair<std::size_t, const std::vector<std::string>*> fixedLists[] = {
        {7, &raceTexts()}, {8, &windTexts()}};
    for (const auto& [index, texts] : fixedLists) {
        const QSignalBlocker block(lists_[index]);
        for (const std::string& t : *texts) {
            addBytesItem(lists_[index], t);
        }
    }
    for (std::size_t i = 9; i < lists_.size(); ++i) {
        const QSignalBlocker block(lists_[i]);
        for (const std::string& t : courseTexts()) {
            addBytesItem(lists_[i], t);
        }
    }
    // Filling a list selects its first item; give every list its starting text back.
    for (std::size_t i = 0; i < 8; ++i) {
        setSelectorText(lists_[i], QString());
    }
    setSelectorText(lists_[8], fromCp932(windTexts().front()));
    for (std::size_t k = 0; k < kBoatCount; ++k) {
        setSelectorText(lists_[9 + k], fromCp932(courseTexts()[k]));
    }
}

void TForm4::setSelectorText(QComboBox* combo, const QString& text) {
    const QSignalBlocker block(combo);
    const int index =
        text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    if (index < 0) {
        combo->setEditText(text);
    }
}

std::string TForm4::selectorBytes(const QComboBox* combo) {
    const QString text = combo->currentText();
    const int index = combo->currentIndex();
    if (index >= 0 && combo->itemText(index) == text) {
        const QVariant bytes = combo->itemData(index, kBytesRole);
        if (bytes.isValid()) {
            const QByteArray b = bytes.toByteArray();
            return std::string(b.constData(), static_cast<std::size_t>(b.size()));
        }
    }
    return toCp932(text);
}

void TForm4::racerChanged(int boat) {
    chooseRacer(sheet_, boat, data_.racers,
                selectorBytes(lists_[static_cast<std::size_t>(boat - 1)]));
}

void TForm4::courseChanged(int boat) {
    chooseCourse(sheet_, boat, selectorBytes(lists_[static_cast<std::size_t>(8 + boat)]));
}

void TForm4::motorChanged(int boat) {
    applyMotorText(sheet_, boat, toCp932(edits_[static_cast<std::size_t>(boat - 1)]->text()));
}

void TForm4::boatFigureChanged(int boat) {
    applyBoatText(sheet_, boat, toCp932(edits_[static_cast<std::size_t>(5 + boat)]->text()));
}

void TForm4::sliderMoved(int boat) {
    setCorrection(sheet_, boat, sliders_[static_cast<std::size_t>(boat - 1)]->value());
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

void TForm4::ComboBox7Change() {
    ComputeCourseFactors(sheet_, data_.stats, data_.workspace, selectorBytes(lists_[6]));
}

void TForm4::ComboBox7Enter() {
    ComputeCourseFactors(sheet_, data_.stats, data_.workspace, selectorBytes(lists_[6]));
}

void TForm4::ComboBox8Change() {
    sheet_.raceName = selectorBytes(lists_[7]);
}

void TForm4::ComboBox9Change() {
    applyWind(sheet_, selectorBytes(lists_[8]));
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

void TForm4::Button1Click() {
    label15_->hide();
    label15_->setEnabled(false);
    label16_->hide();
    label16_->setEnabled(false);
    const PredictionResult result = predictRace(sheet_, selectorBytes(lists_[6]));
    setLabelText(label16_, QString::fromStdString(result.labelText));
    label15_->setEnabled(true);
    label15_->show();
    label16_->setEnabled(true);
    label16_->show();
}

void TForm4::Button2Click() {
    leaveScreen(this);
}

SheetListTexts TForm4::listTexts() const {
    SheetListTexts texts;
    texts.stadium = selectorBytes(lists_[6]);
    texts.race = selectorBytes(lists_[7]);
    texts.wind = selectorBytes(lists_[8]);
    for (std::size_t b = 0; b < kBoatCount; ++b) {
        texts.racers[b] = selectorBytes(lists_[b]);
        texts.courses[b] = selectorBytes(lists_[9 + b]);
    }
    return texts;
}

void TForm4::Button3Click() {
    saveSheet(sheet_, listTexts(), data_.workspace, *data_.files);
    setLabelText(label29_, fromCp932(saveConfirmation(sheet_)));
    label29_->setEnabled(true);
    label29_->show();
}

void TForm4::Button4Click() {
    for (QLabel* label : {label15_, label16_, label29_}) {
        label->hide();
        label->setEnabled(false);
    }
    openScreen<TForm7>(this, *this);
}

void TForm4::setRaceText(std::string_view text) {
    setSelectorText(lists_[7], fromCp932(text));
}

void TForm4::setRacerText(int boat, std::string_view text) {
    setSelectorText(lists_.at(static_cast<std::size_t>(boat - 1)), fromCp932(text));
}

void TForm4::setStadiumText(std::string_view text) {
    setSelectorText(lists_[6], fromCp932(text));
}

void TForm4::setCourseText(int boat, std::string_view text) {
    setSelectorText(lists_.at(static_cast<std::size_t>(8 + boat)), fromCp932(text));
}

void TForm4::setFigureText(int box, std::string_view text) {
    // As typing would: the box's change handler runs (when the text differs from the shown one).
    edits_.at(static_cast<std::size_t>(box - 1))->setText(fromCp932(text));
}

}  // namespace kyotei::app
