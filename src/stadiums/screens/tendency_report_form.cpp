/*
 * Shows one stadium's tendency report over a background bitmap taken from the workspace. The
 * report has four sections: trifecta, exacta and their boxes. Each section is a drop-down list of
 * outcome rows plus two labels that name the outcome with the highest rate and the one with the
 * highest average payout. The constructor only lays out the widgets; FormCreate must run
 * afterwards to load the picture, look up the stadium and fill the sections through showSection,
 * which the report builder calls once per section. The stadium file is loaded into the shared
 * data_.stats. "戻る" leaves the screen and drops the picture, so paintEvent stops drawing it.
 */
#include "stadiums/screens/tendency_report_form.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cerrno>
#include <cstdio>

#include "common/error.h"
#include "stadiums/stadium_table.h"
#include "ui/handlers.h"
#include "ui/selector.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

// The system's reason why a picture file cannot be opened.
std::string pictureFailureReason(const std::filesystem::path& path) {
    // Reached only after QPixmap has failed to load. Reopening the file with fopen tells a missing
    // or forbidden file, read from errno, apart from one that opens but is not a readable bitmap.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        switch (errno) {
            case ENOENT:
            case ENOTDIR:
                return "指定されたファイルが見つかりません。";
            case EACCES:
            case EPERM:
                return "アクセスが拒否されました。";
            default:
                return "ファイルを開けません。";
        }
    }
    // The file opens, so the earlier load must have failed on its content.
    std::fclose(f);
    return "ビットマップ画像として読み込めません。";
}

// Turns a report kind into its index in sections_, so each section's controls are found by kind in
// whatever order the report delivers the sections.
std::size_t slot(ReportKind kind) {
    return static_cast<std::size_t>(kind);
}

}  // namespace

TForm10::TForm10(QWidget* opener, AppData& data, std::string stadiumName)
    : Screen(opener, QStringLiteral("Form10")), data_(data), stadiumName_(std::move(stadiumName)) {
    setWindowTitle(QStringLiteral("Form10"));
    setFont(screenFont({.pixels = 12}));
    const TextStyle caption{.pixels = 21, .bold = true, .italic = true, .color = colors::navy};
    const TextStyle summary{.pixels = 19, .bold = true};
    const TextStyle heading{.pixels = 19, .bold = true, .color = colors::blue};

    label1_ = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Label1"), 40, 16,
                        {.pixels = 24, .bold = true, .color = colors::red});
    makeLabel(this, QStringLiteral("Label2"), QStringLiteral("競艇場傾向データ"), 128, 16,
              {.pixels = 24, .bold = true});
    makeLabel(this, QStringLiteral("Label23"), QStringLiteral("'５年１月～"), 360, 24,
              {.pixels = 19, .bold = true, .italic = true, .color = colors::maroon});
    auto* back = makeButton(this, QStringLiteral("Button1"), QStringLiteral("戻る"), 504, 24, 0, 0);
    onClick(back, this, &TForm10::Button1Click);

    makeLabel(this, QStringLiteral("Label8"), QStringLiteral("３連短"), 80, 88, caption);
    makeLabel(this, QStringLiteral("Label9"), QStringLiteral("２連短"), 472, 88, caption);
    makeLabel(this, QStringLiteral("Label3"), QStringLiteral("３連短ボックス"), 80, 304, caption);
    makeLabel(this, QStringLiteral("Label14"), QStringLiteral("２連短ボックス"), 480, 304, caption);

    const QString columns[4] = {QStringLiteral("出目"), QStringLiteral("発生率"),
                                QStringLiteral("平均額"), QStringLiteral("期待額")};
    struct Headings {
        int firstLabel;
        std::array<int, 4> xs;
        int y;
    };
    // Each row gives the first of four consecutive label numbers for one heading row: labels 4 to
    // 7 and 10 to 13 head the upper lists at y 136, and labels 15 to 18 and 19 to 22 head the
    // lower lists at y 352.
    const Headings headings[] = {{4, {56, 120, 216, 312}, 136},
                                 {10, {456, 520, 616, 712}, 136},
                                 {15, {64, 128, 224, 320}, 352},
                                 {19, {456, 520, 616, 712}, 352}};
    for (const auto& h : headings) {
        for (int i = 0; i < 4; ++i) {
            const int number = h.firstLabel + i;
            TextStyle style = heading;
            if (number == 18) {  // the fourth heading above the trifecta box list
                style.bold = false;
                style.italic = true;
            }
            makeLabel(this, QStringLiteral("Label%1").arg(number), columns[i],
                      h.xs[static_cast<std::size_t>(i)], h.y, style);
        }
    }

    struct Section {
        ReportKind kind;
        const char* list;
        int x, y, width;
        int rateLabel, averageLabel;
        int labelX, labelY;
    };
    // One row per report section: its list name, position and width, the numbers of its two
    // summary labels and where they sit. The average label goes 32 pixels below the rate label,
    // e.g. 192,72 and 192,104 for the trifecta.
    const Section layout[] = {
        {ReportKind::Trifecta, "ComboBox1", 40, 192, 361, 24, 25, 192, 72},
        {ReportKind::Exacta, "ComboBox2", 440, 192, 353, 26, 27, 576, 72},
        {ReportKind::TrifectaBox, "ComboBox3", 40, 408, 361, 28, 29, 264, 288},
        {ReportKind::ExactaBox, "ComboBox4", 440, 408, 353, 30, 31, 664, 288},
    };
    for (const auto& s : layout) {
        // Indexed by kind, not by position in this table, so this table's order need not match the
        // order in which the report delivers sections.
        SectionControls& c = sections_[slot(s.kind)];
        c.list = makeSelector(this, QString::fromLatin1(s.list), s.x, s.y, s.width,
                              {.text = {.pixels = 19, .bold = true}});
        c.highestRate =
            makeLabel(this, QStringLiteral("Label%1").arg(s.rateLabel),
                      QStringLiteral("Label%1").arg(s.rateLabel), s.labelX, s.labelY, summary);
        c.highestAverage = makeLabel(this, QStringLiteral("Label%1").arg(s.averageLabel),
                                     QStringLiteral("Label%1").arg(s.averageLabel), s.labelX,
                                     s.labelY + 32, summary);
    }
    // Shown instead of the report for a stadium without a recorded race.
    label32_ = makeLabel(this, QStringLiteral("Label32"), QString(), 40, 52,
                         {.pixels = 19, .bold = true, .color = colors::red});
    label32_->hide();
    resize(843, 641);
}

void TForm10::FormCreate() {
    // The picture is loaded before the report is built, so a missing or unreadable picture throws
    // and leaves every list empty.
    const std::filesystem::path picturePath = data_.workspace / std::string(kReportPictureName);
    QPixmap picture;
    if (!picture.load(QString::fromStdString(picturePath.string()), "BMP")) {
        throw errors::pictureCannotOpen(picturePath.string(), pictureFailureReason(picturePath));
    }
    // Kept only after a successful load; update() asks for a repaint so that paintEvent draws it.
    picture_ = std::move(picture);
    update();

    // Set before the lookup, so an unknown name still appears in the title when reportedStadium
    // throws.
    setLabelText(label1_, fromCp932(stadiumName_));
    const Stadium& stadium = reportedStadium(stadiumName_);
    TendencyReport report;
    // The callback fills each section's controls as soon as that section is built. A false result
    // means every count is zero; in that case no section was delivered.
    if (!buildStadiumReport(stadium, data_.workspace, data_.stats, report,
                            [this](const ReportSection& section) { showSection(section); })) {
        // A stadium no import has reached yet: say so, in place of the report.
        setLabelText(label32_, QString::fromStdString(noRecordedRaceText(stadium.name)));
        label32_->show();
        // The summary labels still show their placeholder texts, so they are hidden; the lists
        // stay empty.
        for (const SectionControls& c : sections_) {
            c.highestRate->hide();
            c.highestAverage->hide();
        }
    }
}

void TForm10::showSection(const ReportSection& section) {
    const SectionControls& c = sections_[slot(section.kind)];
    for (const ReportRow& row : section.rows) {
        // Rows arrive in the section's outcome order, so the list follows the order of the stats
        // file.
        c.list->addItem(QString::fromStdString(rowText(row)));
    }
    // Clearing the index and the edit text after filling leaves the list blank until the user
    // opens it, instead of showing the first row.
    c.list->setCurrentIndex(-1);  // nothing preselected
    c.list->setEditText(QString());
    setLabelText(c.highestRate, QString::fromStdString(highestRateText(section)));
    setLabelText(c.highestAverage, QString::fromStdString(highestAverageText(section)));
}

void TForm10::Button1Click() {
    leaveScreen(this);
    // Dropping the picture after leaving frees it and makes picture() empty; update() then
    // repaints without it.
    picture_.reset();
    update();
}

void TForm10::paintEvent(QPaintEvent* event) {
    Screen::paintEvent(event);
    // Drawn at the top-left corner after the base paint; child widgets paint afterwards, on top of
    // it.
    if (picture_) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, *picture_);
    }
}

}  // namespace kyotei::app
