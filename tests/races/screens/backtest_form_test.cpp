// The screen "予想の検証" through its real widgets, over a workspace whose kyotei.db holds
// generated days: the run off the GUI thread, the table against the core's result, the charts'
// points against sums of the core's race lines, and the errors it reports.
#include "races/screens/backtest_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <map>
#include <thread>

#include "common/cp932.h"
#include "races/generated_days.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

using test::child;
using test::click;
using test::sj;
using namespace std::chrono_literals;

// Drives the backtest screen through its widgets and checks what it shows against runBacktest
// called directly on the same workspace and options. A fixture builds one generated workspace for
// the whole suite and opens a fresh form on it before each test. Helpers set the span, pick list
// entries with arrow keys, click the start button, then pump events until the form stops running.
// shownTable and expectedTable turn the widget and the core table into the same cell grids, while
// balancesOf and winRatesOf recompute both charts' points from the core's race lines.
QString utf8(std::string_view text) {
    // Turns UTF-8 text such as methodLabel's into a QString, passing the size so the view needs no
    // terminating null.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The generated workspace (made once) and the screen opened on it.
class BacktestScreen : public ::testing::Test {
  protected:
    // Built once because every test reads the same generated days; TearDownTestSuite deletes it.
    static void SetUpTestSuite() { generated_ = new test::GeneratedWorkspace; }
    static void TearDownTestSuite() {
        delete generated_;
        generated_ = nullptr;
    }

    // Each test starts on a new form over the generated workspace.
    void SetUp() override { form = open(generated_->ws.path()); }

    TBacktestForm* open(const std::filesystem::path& workspace) {
        data.workspace = workspace;
        // The workspace is stored in data before openScreen receives it. opener is the window the
        // screen opens from, and the leaving test checks it is enabled again.
        return openScreen<TBacktestForm>(&opener, data);
    }
    void span(QDate from, QDate to) const {
        child<QDateEdit>(form, "DateEdit1")->setDate(from);
        child<QDateEdit>(form, "DateEdit2")->setDate(to);
    }
    // Chooses an entry of a list as a user does: the list's own keys, one step at a time.
    static void choose(QComboBox* combo, const QString& text) {
        const int wanted = combo->findText(text);
        // findText gives -1 for a missing entry. The assertion returns before the loop, which
        // could never reach -1.
        ASSERT_GE(wanted, 0) << text.toStdString();
        while (combo->currentIndex() != wanted) {
            // Each key press moves one entry, so the form sees every index in between, as it would
            // from a user.
            QTest::keyClick(combo, combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        }
    }
    // Starts the run and runs events until it has ended (30 s at most).
    void run() const {
        click(child<QPushButton>(form, "Button1"));
        // The deadline stops a run that never ends from hanging the suite. The short sleep leaves
        // time to the run off the GUI thread.
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (form->running() && std::chrono::steady_clock::now() < until) {
            QApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
        // One more pass handles whatever was queued as the run ended, before the checks read the
        // widgets.
        QApplication::processEvents();
        // Fails when the 30 s ran out with the run still going.
        ASSERT_FALSE(form->running());
    }
    QString text(const char* label) const { return child<QLabel>(form, label)->text(); }

    static test::GeneratedWorkspace* generated_;
    AppData data;
    QWidget opener;
    TBacktestForm* form = nullptr;
};
test::GeneratedWorkspace* BacktestScreen::generated_ = nullptr;

// What the table shows, cell by cell, with its column heads first.
std::vector<std::vector<std::string>> shownTable(const QTableWidget* table) {
    // Row 0 holds the column heads from the horizontal header items; the table's rows follow in
    // order.
    std::vector<std::vector<std::string>> cells(1);
    for (int c = 0; c < table->columnCount(); ++c) {
        cells[0].push_back(table->horizontalHeaderItem(c)->text().toStdString());
    }
    for (int r = 0; r < table->rowCount(); ++r) {
        cells.emplace_back();
        for (int c = 0; c < table->columnCount(); ++c) {
            cells.back().push_back(table->item(r, c)->text().toStdString());
        }
    }
    return cells;
}

std::vector<std::vector<std::string>> expectedTable(const BacktestResult& result) {
    const BacktestTable table = backtestTable(result);
    // Only the header and rows are compared. The span and race-count lines appear in Label7 on
    // this screen.
    std::vector<std::vector<std::string>> cells = {table.header};
    cells.insert(cells.end(), table.rows.begin(), table.rows.end());
    return cells;
}

// The balance of each method at the end of each day, summed here from the race lines.
std::map<RaceDate, std::array<std::int64_t, kMethodCount>> balancesOf(const BacktestResult& r,
                                                                      Ticket ticket) {
    std::map<RaceDate, std::array<std::int64_t, kMethodCount>> byDay;
    for (const RaceLine& line : r.lines) {
        // Each race adds its return minus 100 for the chosen ticket to its day, per method. Two
        // races returning 0 and 350 add -100 + 250 = 150.
        auto& day = byDay[line.date];
        for (std::size_t m = 0; m < kMethodCount; ++m) {
            day[m] += line.returns[m][static_cast<std::size_t>(ticket)] - 100;
        }
    }
    // The second pass turns day totals into running totals in date order, the map's key order.
    // Days of 150 and -200 become 150 and -50.
    std::array<std::int64_t, kMethodCount> carried{};
    for (auto& [date, day] : byDay) {
        for (std::size_t m = 0; m < kMethodCount; ++m) {
            carried[m] += day[m];
            day[m] = carried[m];
        }
    }
    return byDay;
}

void expectBalanceChart(const QChartView* view, const BacktestResult& result, Ticket ticket) {
    const auto balances = balancesOf(result, ticket);
    const QList<QAbstractSeries*> series = view->chart()->series();
    // One line series per method.
    ASSERT_EQ(series.size(), static_cast<qsizetype>(kMethodCount));
    for (std::size_t m = 0; m < kMethodCount; ++m) {
        // The prediction is drawn last, over the baselines.
        const auto* line =
            qobject_cast<const QLineSeries*>(series[static_cast<qsizetype>(kMethodCount - 1 - m)]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->name(), utf8(methodLabel(static_cast<Method>(m))));
        const QList<QPointF> points = line->points();
        // One point per day with races, in the same ascending order as the map.
        ASSERT_EQ(points.size(), static_cast<qsizetype>(balances.size()));
        auto day = balances.begin();
        for (const QPointF& p : points) {
            const QDate date(day->first.year, day->first.month, day->first.day);
            // x holds the day as milliseconds since the epoch; only its date is compared.
            EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(p.x())).date(), date);
            // y must equal the running balance exactly, with no scaling.
            EXPECT_EQ(p.y(), static_cast<double>(day->second[m]))
                << methodName(static_cast<Method>(m)) << " " << day->first.iso();
            ++day;
        }
    }
}

// The win hit rate of a method at each stadium, in percent, counted here from the race lines:
// a win ticket hits when its boat's place is 1.
std::map<int, double> winRatesOf(const BacktestResult& r, Method method) {
    std::map<int, std::pair<int, int>> counts;  // display position -> hits, races
    for (const RaceLine& line : r.lines) {
        // The structured binding refers into the map's pair, so hits and races update the entry in
        // place.
        auto& [hits, races] = counts[line.stadium->displayPosition];
        // The first boat of the method's order is its predicted winner. Boats count from 1, hence
        // boat - 1 into places.
        const int boat = line.orders[static_cast<std::size_t>(method)][0];
        hits += line.places[static_cast<std::size_t>(boat - 1)] == "1" ? 1 : 0;
        ++races;
    }
    std::map<int, double> rates;
    for (const auto& [position, c] : counts) {
        // Percent of races: 3 hits in 12 races give 25.0.
        rates[position] = 100.0 * c.first / c.second;
    }
    return rates;
}

void expectStadiumChart(const QChartView* view, const BacktestResult& result) {
    const QList<QAbstractSeries*> series = view->chart()->series();
    ASSERT_EQ(series.size(), 1);
    const auto* bars = qobject_cast<const QBarSeries*>(series[0]);
    ASSERT_NE(bars, nullptr);
    // Two bar sets, Sheet's and Boat1's, in the order of methods below.
    ASSERT_EQ(bars->count(), 2);
    const Method methods[] = {Method::Sheet, Method::Boat1};
    std::array<std::map<int, double>, 2> rates;
    for (std::size_t i = 0; i < 2; ++i) {
        rates[i] = winRatesOf(result, methods[i]);
        // Set i belongs to methods[i], with one value per stadium in display-position order, the
        // map's key order.
        const QBarSet* set = bars->barSets()[static_cast<qsizetype>(i)];
        EXPECT_EQ(set->label(), utf8(methodLabel(methods[i])));
        ASSERT_EQ(set->count(), static_cast<qsizetype>(rates[i].size()));
        qsizetype k = 0;
        for (const auto& [position, rate] : rates[i]) {
            EXPECT_NEAR(set->at(k), rate, 1e-9) << position;
            ++k;
        }
    }
    // The stadiums in the display order, each over the prediction's difference in points.
    auto* axis = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    const QStringList categories = axis->categories();
    ASSERT_EQ(categories.size(), static_cast<qsizetype>(rates[0].size()));
    qsizetype k = 0;
    for (const auto& [position, rate] : rates[0]) {
        // Display positions start at 1, hence position - 1 as the index.
        const Stadium& stadium = stadiumsInDisplayOrder()[static_cast<std::size_t>(position - 1)];
        // Sheet's rate minus Boat1's, signed, with one decimal: 40.0 and 35.5 give +4.5.
        const QString difference = QString::asprintf("%+.1f", rate - rates[1][position]);
        // Each category is rich text: the stadium name, a <br>, then the difference, found between
        // a > and a <.
        EXPECT_TRUE(categories[k].startsWith(fromCp932(stadium.name) + QStringLiteral("<br>")))
            << categories[k].toStdString();
        EXPECT_TRUE(categories[k].contains(u'>' + difference + u'<'))
            << categories[k].toStdString() << " " << difference.toStdString();
        ++k;
    }
}

TEST_F(BacktestScreen, OpensOnTheHeldDaysWithEveryChoice) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("予想の検証"));
    // Label6 names the first and last held days and how many days are held.
    EXPECT_EQ(text("Label6"),
              QStringLiteral("kyotei.db の競走成績: 2021-03-01 〜 2021-04-06 (16 日)"));
    // Less than six months held: the span is all of it.
    EXPECT_EQ(child<QDateEdit>(form, "DateEdit1")->date(), QDate(2021, 3, 1));
    EXPECT_EQ(child<QDateEdit>(form, "DateEdit2")->date(), QDate(2021, 4, 6));
    auto* stadiums = child<QComboBox>(form, "ComboBox1");
    // 全場 comes first, then every stadium in display order at index k + 1.
    ASSERT_EQ(stadiums->count(), 25);
    EXPECT_EQ(stadiums->currentText(), QStringLiteral("全場"));
    for (std::size_t k = 0; k < kStadiumCount; ++k) {
        const Stadium& s = stadiumsInDisplayOrder()[k];
        EXPECT_EQ(stadiums->itemText(static_cast<int>(k) + 1), fromCp932(s.name));
    }
    auto* course = child<QComboBox>(form, "ComboBox2");
    EXPECT_EQ(course->count(), 2);
    EXPECT_EQ(course->itemText(0), QStringLiteral("進入コース"));
    EXPECT_EQ(course->itemText(1), QStringLiteral("枠番"));
    EXPECT_EQ(course->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(form, "ComboBox3")->currentText(), QStringLiteral("単勝"));
    EXPECT_EQ(child<QPushButton>(form, "Button1")->text(), QStringLiteral("検証開始"));
    EXPECT_EQ(child<QPushButton>(form, "Button2")->text(), QStringLiteral("メニューに戻る"));
    EXPECT_TRUE(child<QChartView>(form, "Chart1")->chart()->series().isEmpty());
    EXPECT_TRUE(child<QChartView>(form, "Chart2")->chart()->series().isEmpty());
    // No result exists before a run.
    EXPECT_EQ(form->result(), nullptr);
}

TEST_F(BacktestScreen, RunsTheCoresBacktestAndShowsItsTableWarningsAndCharts) {
    test::ErrorRecorder recorder;
    span(QDate(2021, 4, 1), QDate(2021, 4, 6));
    // The run goes off the GUI thread, so the form is still running when the click returns.
    click(child<QPushButton>(form, "Button1"));
    // No second run, and no leaving, while it runs.
    EXPECT_TRUE(form->running());
    EXPECT_FALSE(child<QPushButton>(form, "Button1")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(form, "Button2")->isEnabled());
    EXPECT_FALSE(child<QDateEdit>(form, "DateEdit1")->isEnabled());
    // Calling the handler directly gets past the disabled button; the form must still be in its
    // first run.
    form->Button1Click();
    EXPECT_TRUE(form->running());
    run();
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    ASSERT_NE(form->result(), nullptr);
    EXPECT_TRUE(child<QPushButton>(form, "Button1")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(form, "Button2")->isEnabled());
    auto* bar = child<QProgressBar>(form, "ProgressBar1");
    // The progress bar ends full.
    EXPECT_EQ(bar->value(), bar->maximum());

    BacktestOptions options;
    options.from = {2021, 4, 1};
    options.to = {2021, 4, 6};
    // Default options (all stadiums, entry course, cards used) match the screen's defaults, so
    // this is the reference result.
    const BacktestResult core = runBacktest(generated_->ws.path(), options);
    EXPECT_EQ(form->result()->races, core.races);
    EXPECT_EQ(shownTable(child<QTableWidget>(form, "StringGrid1")), expectedTable(core));
    // %1 is the races with a card and %2 all races. The parts are separated by three spaces.
    EXPECT_EQ(text("Label7"),
              QStringLiteral("検証期間   2021-04-01 〜 2021-04-06   全場   コース: 進入   "
                             "出走表: %1 レース   レース数   %2")
                  .arg(core.racesWithCard)
                  .arg(core.races));
    EXPECT_EQ(text("Label9"), QString());  // the days before it are held
    expectBalanceChart(child<QChartView>(form, "Chart1"), core, Ticket::Win);
    expectStadiumChart(child<QChartView>(form, "Chart2"), core);
    test::saveScreenshot(form, QStringLiteral("backtest_form"));

    // The balance of the trifecta, chosen in the list over the chart.
    choose(child<QComboBox>(form, "ComboBox3"), QStringLiteral("3連単"));
    expectBalanceChart(child<QChartView>(form, "Chart1"), core, Ticket::Trifecta);
    test::saveScreenshot(form, QStringLiteral("backtest_form_trifecta"));

    // From the first held day: no day before it, so every course factor is 1.0.
    span(QDate(2021, 3, 1), QDate(2021, 4, 6));
    // The ticket list keeps 3連単, so the new balance chart is checked for the trifecta.
    run();
    options.from = {2021, 3, 1};
    const BacktestResult early = runBacktest(generated_->ws.path(), options);
    // The core gives exactly one warning for this span, and Label9 shows it after 注意: .
    ASSERT_EQ(early.warnings.size(), 1u);
    EXPECT_EQ(text("Label9"), QStringLiteral("注意: ") + QString::fromStdString(early.warnings[0]));
    EXPECT_EQ(shownTable(child<QTableWidget>(form, "StringGrid1")), expectedTable(early));
    expectBalanceChart(child<QChartView>(form, "Chart1"), early, Ticket::Trifecta);
    expectStadiumChart(child<QChartView>(form, "Chart2"), early);
}

TEST_F(BacktestScreen, OneStadiumByBoatNumber) {
    test::ErrorRecorder recorder;
    span(QDate(2021, 4, 2), QDate(2021, 4, 5));
    // The stadium and course source are picked by key, as a user would.
    choose(child<QComboBox>(form, "ComboBox1"), QStringLiteral("児島"));
    choose(child<QComboBox>(form, "ComboBox2"), QStringLiteral("枠番"));
    run();
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    BacktestOptions options;
    options.from = {2021, 4, 2};
    options.to = {2021, 4, 5};
    options.stadium = findStadiumByName(sj("児島"));
    options.course = CourseSource::Boat;
    const BacktestResult core = runBacktest(generated_->ws.path(), options);
    EXPECT_EQ(shownTable(child<QTableWidget>(form, "StringGrid1")), expectedTable(core));
    EXPECT_TRUE(text("Label7").startsWith(
        QStringLiteral("検証期間   2021-04-02 〜 2021-04-05   児島   コース: 艇番   ")));
    expectBalanceChart(child<QChartView>(form, "Chart1"), core, Ticket::Win);
    expectStadiumChart(child<QChartView>(form, "Chart2"), core);
    // A single stadium still gets its one horizontal category axis.
    EXPECT_EQ(child<QChartView>(form, "Chart2")->chart()->axes(Qt::Horizontal).size(), 1);
}

TEST_F(BacktestScreen, TheOfficialDays) {
    test::ErrorRecorder recorder;
    const test::OfficialDaysWorkspace official;
    // form now points at a screen opened on the official days' workspace.
    form = open(official.path());
    span(QDate(2020, 8, 3), QDate(2023, 11, 18));
    run();
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    BacktestOptions options;
    options.from = {2020, 8, 3};
    options.to = {2023, 11, 18};
    const BacktestResult core = runBacktest(official.path(), options);
    // More than 20 stadiums, so the bar chart has many categories to check.
    ASSERT_GT(core.stadiums.size(), 20u);
    EXPECT_EQ(shownTable(child<QTableWidget>(form, "StringGrid1")), expectedTable(core));
    expectBalanceChart(child<QChartView>(form, "Chart1"), core, Ticket::Win);
    expectStadiumChart(child<QChartView>(form, "Chart2"), core);
    test::saveScreenshot(form, QStringLiteral("backtest_form_official"));
}

TEST_F(BacktestScreen, ErrorsOfTheCoreAreReported) {
    test::ErrorRecorder recorder;
    // A span without races keeps what was shown before.
    span(QDate(2021, 4, 1), QDate(2021, 4, 1));
    // The first run leaves a result that the failing runs must not replace.
    run();
    ASSERT_NE(form->result(), nullptr);
    const auto racesShown = form->result()->races;
    // A span without held races, then a start after the end: each failure gives one message ending
    // in a period, and the earlier result stays.
    span(QDate(2021, 5, 1), QDate(2021, 5, 31));
    run();
    span(QDate(2021, 4, 6), QDate(2021, 4, 1));
    run();
    EXPECT_EQ(
        recorder.messages,
        QStringList(
            {QStringLiteral("2021-05-01 から 2021-05-31 までの、行われたレースがデータベース"
                            "にありません."),
             QStringLiteral("検証期間の始め (2021-04-06) が終わり (2021-04-01) より後です.")}));
    ASSERT_NE(form->result(), nullptr);
    EXPECT_EQ(form->result()->races, racesShown);
    EXPECT_TRUE(child<QPushButton>(form, "Button1")->isEnabled());
}

TEST_F(BacktestScreen, AMissingOrEmptyDatabaseIsSaid) {
    test::ErrorRecorder recorder;
    test::TempWorkspace empty;
    // An empty kdata.txt and no kyotei.db: Label6 reports the missing file, and the span falls
    // back to today.
    empty.writeLines("kdata.txt", {});
    TBacktestForm* missing = open(empty.path());
    EXPECT_EQ(child<QLabel>(missing, "Label6")->text(),
              QStringLiteral("kyotei.db がありません。競走成績を取り込むと作られます"));
    // The six months up to today.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(child<QDateEdit>(missing, "DateEdit2")->date(), today);
    // Six months back plus one day, so a span ending on the 15th starts on the 16th six months
    // earlier.
    EXPECT_EQ(child<QDateEdit>(missing, "DateEdit1")->date(), today.addMonths(-6).addDays(1));
    form = missing;
    run();
    // The failing run must not create the database.
    EXPECT_FALSE(empty.exists("kyotei.db"));

    // Constructing RaceDatabase creates an empty kyotei.db, which the next screen reports as
    // holding no results.
    RaceDatabase{empty.path()};  // created, holding no day yet
    TBacktestForm* nothing = open(empty.path());
    EXPECT_EQ(child<QLabel>(nothing, "Label6")->text(),
              QStringLiteral("kyotei.db に競走成績がありません。競走成績を取り込んでください"));
    form = nothing;
    run();
    EXPECT_EQ(
        recorder.messages,
        QStringList({QStringLiteral("kyotei.db がありません。競走成績を取り込むと作られます."),
                     QStringLiteral("kyotei.db に競走成績がありません。競走成績を取り込んで"
                                    "ください.")}));
    // Both runs failed, so the second screen holds no result.
    EXPECT_EQ(form->result(), nullptr);
}

TEST_F(BacktestScreen, LeavingAndDestroyingIt) {
    // Destroyed while it runs: the run stops, nothing reaches the screen that is gone.
    test::ErrorRecorder recorder;
    span(QDate(2021, 3, 1), QDate(2021, 4, 6));
    // QPointer turns null once the form is destroyed, which the checks below rely on.
    QPointer<TBacktestForm> running = form;
    click(child<QPushButton>(form, "Button1"));
    // Deleted right after the click, while the run is still going.
    delete form;
    // Events from the stopped run are handled here, and none may reach the destroyed form or
    // report an error.
    test::processEvents();
    EXPECT_TRUE(running.isNull());
    EXPECT_TRUE(recorder.messages.isEmpty());

    // メニューに戻る leaves it.
    QPointer<TBacktestForm> left = open(generated_->ws.path());
    // Button2 closes the screen: after events run it is gone, and the opener is enabled again.
    click(child<QPushButton>(left, "Button2"));
    test::processEvents();
    EXPECT_TRUE(left.isNull());
    EXPECT_TRUE(opener.isEnabled());
}

}  // namespace
}  // namespace kyotei::app
