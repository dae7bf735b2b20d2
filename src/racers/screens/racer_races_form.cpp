/*
 * Builds a read-only screen listing one racer's latest races, with every piece of content fixed in
 * the constructor. Above the table are a title and the racer's name with padding removed and his
 * registration number. The table's column heads come from racerRaceHeader, and each race is turned
 * into one row of cells by racerRaceCells. A maroon notice is filled and shown only when the race
 * list is empty. The back button leaves the screen.
 */
#include "racers/screens/racer_races_form.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "races/racer_races.h"
#include "ui/handlers.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

// The races module hands over std::string text, and QString::fromStdString reads it as UTF-8.
QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

TRacerRacesForm::TRacerRacesForm(QWidget* opener, const RacerRecord& racer,
                                 const std::vector<RacerRaceRow>& races)
    : Screen(opener, QStringLiteral("RacerRacesForm")) {
    setWindowTitle(QStringLiteral("直近成績"));
    setFont(screenFont({.pixels = 12}));
    setBackground(this, colors::white);
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("直近成績"), 24, 16,
              {.pixels = 24, .bold = true});
    // The racer's name is stored as CP932 bytes, so it is decoded with fromCp932, while the
    // registration number goes through the UTF-8 path.
    makeLabel(this, QStringLiteral("Label2"),
              fromCp932(racerNameWithoutPadding(racer.name)) +
                  QStringLiteral("  (登録番号 %1)").arg(utf8(racer.registration)),
              24, 56, {.pixels = 16, .bold = true, .color = colors::navy});

    auto* table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("StringGrid1"));
    table->setFont(screenFont({.pixels = 13}));
    table->horizontalHeader()->setFont(screenFont({.pixels = 13, .bold = true}));
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(22);
    // No edit triggers make the grid read-only, and a click selects the whole row.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    const RacerRaceCells& header = racerRaceHeader();
    table->setColumnCount(static_cast<int>(header.size()));
    QStringList heads;
    for (const std::string& h : header) {
        heads << utf8(h);
    }
    table->setHorizontalHeaderLabels(heads);
    // There is one row per race, in the order the vector holds them.
    table->setRowCount(static_cast<int>(races.size()));
    for (std::size_t r = 0; r < races.size(); ++r) {
        const RacerRaceCells cells = racerRaceCells(races[r]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(utf8(cells[c]));
            // Only the first two columns are left-aligned; every later column is centred.
            item->setTextAlignment(c < 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            table->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    // Columns are first fitted to their contents, and then every column from index 2 on gets a
    // floor of 56 px. A 30 px column widens to 56, and a 70 px column stays 70.
    table->resizeColumnsToContents();
    for (int c = 2; c < table->columnCount(); ++c) {
        table->setColumnWidth(c, std::max(table->columnWidth(c), 56));
    }
    table->setGeometry(24, 88, 460, 270);

    // The notice text is built only for an empty list, and the label stays hidden otherwise.
    auto* none = makeLabel(this, QStringLiteral("Label3"),
                           races.empty() ? utf8(noRacesOfRacerText(racer.registration)) : QString(),
                           24, 366, {.pixels = 14, .color = colors::maroon});
    none->setVisible(races.empty());
    auto* button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("戻る"), 409, 394,
                               75, 25, {.pixels = 19, .bold = true});
    onClick(button1, this, &TRacerRacesForm::Button1Click);
    resize(508, 436);
}

void TRacerRacesForm::Button1Click() {
    leaveScreen(this);
}

}  // namespace kyotei::app
