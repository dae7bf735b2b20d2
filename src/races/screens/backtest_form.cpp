/*
 * Runs the backtest screen: FormCreate fills the lists and the default span, Button1Click starts
 * work on a worker thread, and work posts showProgress and then finish back to the GUI thread as
 * queued calls. finish joins the thread, keeps the result in result_ and has showResult fill the
 * labels, the table and both charts. showBalanceChart redraws from result_ whenever the ticket
 * kind changes, even during a later run. The worker and the screen share only stopRequested_,
 * which the destructor sets so the worker stops at its next progress report.
 */
#include "races/screens/backtest_form.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/error.h"
#include "races/race_database.h"
#include "ui/error_report.h"
#include "ui/handlers.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

// The colour of each method in both charts: the prediction red, 1号艇から blue.
const QColor kMethodColours[kMethodCount] = {QColor(0xD6, 0x27, 0x28), QColor(0x1F, 0x5F, 0xB4),
                                             QColor(0x2C, 0xA0, 0x2C), QColor(0xFF, 0x8C, 0x1A)};

// Thrown from the progress report when the screen is going, to end the run at once.
struct Stopped {};

// QString::fromStdString takes the bytes as UTF-8; stadium names, which are CP932, go through
// fromCp932 instead.
QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

QDate toQDate(const RaceDate& date) {
    return {date.year, date.month, date.day};
}

RaceDate fromQDate(const QDate& date) {
    return {date.year(), date.month(), date.day()};
}

QDateEdit* makeDateEdit(QWidget* parent, const QString& name, int x, int y) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setDateRange(QDate(1900, 1, 1), QDate(2999, 12, 31));  // the days a RaceDate holds
    edit->setFont(screenFont({.pixels = 16}));
    edit->setGeometry(x, y, 130, 28);
    return edit;
}

QComboBox* makeComboBox(QWidget* parent, const QString& name, int x, int y, int width) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setFont(screenFont({.pixels = 16}));
    combo->setGeometry(x, y, width, 28);
    return combo;
}

// A new empty chart in the view, in place of the one it showed (which is deleted): every run
// draws its charts afresh.
QChart* newChart(QChartView* view, const QString& title) {
    // Numbers are localized and shown in a Japanese locale, so large balances get thousands
    // separators.
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(screenFont({.pixels = 14, .bold = true}));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(screenFont({.pixels = 12}));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    chart->setLocalizeNumbers(true);  // 1,500,000
    // The view gives up the chart it showed when handed a new one, so the old one is deleted here,
    // and its series, axes and the hover connections of its bar sets go with it.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
    return chart;
}

QChartView* makeChartView(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* view = new QChartView(parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setGeometry(geometry);
    return view;
}

// A value axis over [low, high] with round steps, its labels in the screens' font.
QValueAxis* valueAxis(double low, double high, const QString& title, const QString& format) {
    auto* axis = new QValueAxis;
    axis->setRange(low, high);
    // Rounding to nice numbers may widen the range a little past [low, high].
    axis->applyNiceNumbers();
    axis->setLabelFormat(format);
    axis->setLabelsFont(screenFont({.pixels = 11}));
    axis->setTitleText(title);
    axis->setTitleFont(screenFont({.pixels = 12}));
    return axis;
}

// "54.6% (52.0% 〜 57.1%)".
QString rateText(const Interval& rate) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f%% (%.1f%% 〜 %.1f%%)", rate.value * 100.0,
                  rate.low * 100.0, rate.high * 100.0);
    return QString::fromUtf8(text);
}

}  // namespace

// Every widget sits at a fixed pixel position on a 1200 × 824 screen; the combo boxes stay empty
// until FormCreate fills them.
TBacktestForm::TBacktestForm(QWidget* opener, AppData& data)
    : Screen(opener, QStringLiteral("BacktestForm")), data_(data) {
    setWindowTitle(QStringLiteral("予想の検証"));
    setFont(screenFont({.pixels = 12}));
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("予想の検証"), 16, 12,
              {.pixels = 24, .bold = true});
    const TextStyle captionStyle{.pixels = 16, .bold = true};
    makeLabel(this, QStringLiteral("Label2"), QStringLiteral("期間"), 16, 62, captionStyle);
    from_ = makeDateEdit(this, QStringLiteral("DateEdit1"), 60, 56);
    makeLabel(this, QStringLiteral("Label3"), QStringLiteral("〜"), 198, 62, {.pixels = 16});
    to_ = makeDateEdit(this, QStringLiteral("DateEdit2"), 222, 56);
    makeLabel(this, QStringLiteral("Label4"), QStringLiteral("競艇場"), 372, 62, captionStyle);
    stadium_ = makeComboBox(this, QStringLiteral("ComboBox1"), 432, 56, 100);
    makeLabel(this, QStringLiteral("Label5"), QStringLiteral("コース"), 548, 62, captionStyle);
    course_ = makeComboBox(this, QStringLiteral("ComboBox2"), 604, 56, 124);
    const TextStyle buttonStyle{.pixels = 19, .bold = true};
    start_ = makeButton(this, QStringLiteral("Button1"), QStringLiteral("検証開始"), 748, 54, 110,
                        33, buttonStyle);
    leave_ = makeButton(this, QStringLiteral("Button2"), QStringLiteral("メニューに戻る"), 1024, 54,
                        160, 33, buttonStyle);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setGeometry(16, 98, 420, 20);
    // A range of 0..1 at value 0 shows an empty, idle bar; a range of 0..0 would make it a busy
    // indicator.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    status_ = makeLabel(this, QStringLiteral("Label6"), QString(), 448, 100, {.pixels = 13});
    span_ = makeLabel(this, QStringLiteral("Label7"), QString(), 16, 128,
                      {.pixels = 13, .bold = true, .color = colors::navy});

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("StringGrid1"));
    table_->setFont(screenFont({.pixels = 12}));
    table_->horizontalHeader()->setFont(screenFont({.pixels = 12, .bold = true}));
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setGeometry(16, 150, 690, 270);

    makeLabel(this, QStringLiteral("Label8"), QStringLiteral("券種"), 722, 128,
              {.pixels = 13, .bold = true});
    ticket_ = new QComboBox(this);
    ticket_->setObjectName(QStringLiteral("ComboBox3"));
    ticket_->setFont(screenFont({.pixels = 13}));
    ticket_->setGeometry(760, 124, 90, 24);
    balanceView_ = makeChartView(this, QStringLiteral("Chart1"), QRect(716, 150, 468, 330));

    warnings_ = new QLabel(this);
    warnings_->setObjectName(QStringLiteral("Label9"));
    warnings_->setFont(screenFont({.pixels = 12}));
    warnings_->setWordWrap(true);
    warnings_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette p = warnings_->palette();
    p.setColor(QPalette::WindowText, colors::maroon);
    warnings_->setPalette(p);
    warnings_->setGeometry(16, 426, 690, 54);

    stadiumView_ = makeChartView(this, QStringLiteral("Chart2"), QRect(16, 488, 1168, 320));

    onClick(start_, this, &TBacktestForm::Button1Click);
    onClick(leave_, this, &TBacktestForm::Button2Click);
    // activated fires only on the user's choice, so filling ticket_ in FormCreate does not redraw
    // the chart.
    connectHandler(ticket_, &QComboBox::activated, this, &TBacktestForm::ComboBox3Change);
    resize(1200, 824);
}

TBacktestForm::~TBacktestForm() {
    // The worker's queued calls to this screen are dropped once it is gone; the run stops at its
    // next progress report.
    stopRequested_ = true;
    // The join waits until the run reaches its next progress report and throws Stopped, or ends on
    // its own.
    if (worker_.joinable()) {
        worker_.join();
    }
}

// Builds the stadium and course lists and the ticket kinds, reads the held result days for the
// status line and the default span, and draws both charts empty, with their titles.
void TBacktestForm::FormCreate() {
    stadium_->addItem(QStringLiteral("全場"));
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        stadium_->addItem(fromCp932(s.name));
        // The stadium's raw CP932 name is kept as item data so Button1Click can look it up; 全場 has
        // no data, which means every stadium.
        stadium_->setItemData(stadium_->count() - 1,
                              QByteArray(s.name.data(), static_cast<qsizetype>(s.name.size())),
                              kBytesRole);
    }
    course_->addItem(QStringLiteral("進入コース"));
    course_->addItem(QStringLiteral("枠番"));
    // The ticket kinds are added in Ticket order, so an item's index is its Ticket value, which
    // showBalanceChart relies on.
    for (std::size_t t = 0; t < kTicketCount; ++t) {
        const std::string_view label = ticketLabel(static_cast<Ticket>(t));
        ticket_->addItem(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    }
    std::vector<RaceDate> held;
    try {
        // The database is only opened, never created, and is closed again at the end of the
        // statement.
        held = RaceDatabase(data_.workspace, RaceDatabase::Open::ExistingOnly).resultsDays();
        setLabelText(status_,
                     held.empty()
                         ? QStringLiteral("kyotei.db に競走成績がありません。競走成績を取り込んで"
                                          "ください")
                         : QStringLiteral("kyotei.db の競走成績: %1 〜 %2 (%3 日)")
                               .arg(utf8(held.front().iso()), utf8(held.back().iso()))
                               .arg(held.size()));
    } catch (const Error& e) {
        // A missing or damaged database: said here, and by the run if it is started.
        setLabelText(status_, utf8(e.what()));
    }
    const QDate today = QDate::currentDate();
    // On a database error held stays empty, and the default span is taken from today alone.
    const auto [from, to] = defaultBacktestSpan(held, {today.year(), today.month(), today.day()});
    from_->setDate(toQDate(from));
    to_->setDate(toQDate(to));
    showBalanceChart();
    showStadiumChart();
}

void TBacktestForm::Button1Click() {
    // worker_ stays joinable until finish joins it, so a second run never starts; assigning a new
    // std::thread over a joinable one would end the program.
    if (running()) {
        return;
    }
    BacktestOptions options;
    options.from = fromQDate(from_->date());
    options.to = fromQDate(to_->date());
    // An empty byte array (全場) leaves options.stadium at its default.
    const QByteArray stadium = stadium_->currentData(kBytesRole).toByteArray();
    if (!stadium.isEmpty()) {
        options.stadium = findStadiumByName(
            std::string_view(stadium.data(), static_cast<std::size_t>(stadium.size())));
    }
    // Index 0 is 進入コース (Entry) and index 1 is 枠番 (Boat), in the order FormCreate added them.
    options.course = course_->currentIndex() == 1 ? CourseSource::Boat : CourseSource::Entry;
    bar_->setRange(0, 0);  // busy while the races are read
    setLabelText(status_, QStringLiteral("レースを読み込んでいます"));
    // The flag is cleared before the thread starts, so an earlier stop never ends the new run.
    stopRequested_ = false;
    setRunning(true);
    // The workspace path and the options are copied into the thread, so it never reads data_ or
    // the widgets.
    worker_ =
        std::thread([this, workspace = data_.workspace, options] { work(workspace, options); });
}

void TBacktestForm::Button2Click() {
    leaveScreen(this);
}

void TBacktestForm::ComboBox3Change() {
    showBalanceChart();
}

void TBacktestForm::work(std::filesystem::path workspace, BacktestOptions options) {
    // Everything here runs off the GUI thread: the screen is reached by queued calls only.
    auto post = [this](auto f) {
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    };
    // The result is a shared const object, so the queued call can carry it without copying the
    // result itself.
    std::shared_ptr<const BacktestResult> result;
    std::string error;
    try {
        result = std::make_shared<const BacktestResult>(
            runBacktest(workspace, options, [&](std::size_t done, std::size_t total) {
                if (stopRequested_) {
                    throw Stopped{};
                }
                // Each report queues its own call, so the GUI thread may still be showing older
                // counts while the run goes on.
                post([this, done, total] { showProgress(done, total); });
            }));
    } catch (const Stopped&) {
        return;  // the screen is going; nothing is shown
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "不明なエラー";  // nothing may leave the thread
    }
    // Either result is set or error holds the message; this is the thread's last act, so finish
    // can join it.
    post([this, result, error] { finish(result, error); });
}

void TBacktestForm::showProgress(std::size_t done, std::size_t total) {
    // QProgressBar takes ints: total is raised to at least 1 (a range of 0..0 would turn busy
    // again) and capped at INT_MAX, so a total of 0 gives the range 0..1 at value 0.
    const int all = static_cast<int>(
        std::min<std::size_t>(std::max<std::size_t>(total, 1), std::numeric_limits<int>::max()));
    bar_->setRange(0, all);
    bar_->setValue(static_cast<int>(std::min<std::size_t>(done, static_cast<std::size_t>(all))));
    setLabelText(status_, QStringLiteral("%1 / %2 レース").arg(done).arg(total));
}

void TBacktestForm::finish(std::shared_ptr<const BacktestResult> result,
                           const std::string& errorMessage) {
    if (worker_.joinable()) {
        worker_.join();  // its last act was to post this call
    }
    // Controls are enabled again before any error is reported, so a failed run can be retried at
    // once.
    setRunning(false);
    bar_->setRange(0, 1);
    // A full bar means a run ended well; an empty one means it failed.
    bar_->setValue(result ? 1 : 0);
    if (!result) {
        setLabelText(status_, QString());
        reportError(errorMessage);
        return;
    }
    // Only a good run replaces result_: after a failure the earlier result, its table and its
    // charts stay as they were.
    result_ = std::move(result);
    setLabelText(status_, QStringLiteral("%1 レースを検証しました").arg(result_->races));
    showResult();
}

void TBacktestForm::showResult() {
    // Everything shown comes from the same table the command line prints, built from the result
    // here.
    const BacktestTable table = backtestTable(*result_);
    QString line;
    // The span cells and the race-count cells are joined into one line with three spaces between
    // cells.
    for (const auto* cells : {&table.span, &table.races}) {
        for (const std::string& cell : *cells) {
            line += (line.isEmpty() ? QString() : QStringLiteral("   ")) + utf8(cell);
        }
    }
    setLabelText(span_, line);

    // clear() drops the old items and header labels before the new sizes are set.
    table_->clear();
    table_->setColumnCount(static_cast<int>(table.header.size()));
    table_->setRowCount(static_cast<int>(table.rows.size()));
    QStringList header;
    for (const std::string& h : table.header) {
        header << utf8(h);
    }
    table_->setHorizontalHeaderLabels(header);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(utf8(table.rows[r][c]));
            // The first two columns are text and are left-aligned; the rest hold numbers and are
            // right-aligned.
            item->setTextAlignment(c < 2 ? Qt::AlignLeft | Qt::AlignVCenter
                                         : Qt::AlignRight | Qt::AlignVCenter);
            // The prediction's rows stand out.
            if (r < kTicketCount) {
                item->setForeground(kMethodColours[0]);
            }
            table_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    table_->resizeColumnsToContents();
    // As high as its rows, no blank below them.
    table_->setFixedHeight(table_->horizontalHeader()->height() +
                           table_->verticalHeader()->length() + 2 * table_->frameWidth());

    // Each warning gets its own 注意: line; with no warnings the label is emptied.
    QString warnings;
    for (const std::string& w : result_->warnings) {
        warnings += (warnings.isEmpty() ? QString() : QStringLiteral("\n")) +
                    QStringLiteral("注意: ") + utf8(w);
    }
    warnings_->setText(warnings);
    showBalanceChart();
    showStadiumChart();
}

void TBacktestForm::showBalanceChart() {
    // currentIndex() is −1 while the list is empty, so it is clamped to 0 and never indexes below
    // the ticket kinds.
    const auto ticket = static_cast<std::size_t>(std::max(ticket_->currentIndex(), 0));
    const std::string_view label = ticketLabel(static_cast<Ticket>(ticket));
    QChart* chart =
        newChart(balanceView_,
                 QStringLiteral("累積収支 (%1、1 レース 100 円)")
                     .arg(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))));
    if (!result_ || result_->days.empty()) {
        return;
    }
    const std::vector<BacktestDay>& days = result_->days;
    double low = 0.0;
    double high = 0.0;
    // The prediction drawn last, over the baselines; the legend lists it first.
    chart->legend()->setReverseMarkers(true);
    // m runs down from kMethodCount − 1 to 0 on an unsigned counter, so the test happens before
    // the decrement and the loop stops after m = 0.
    for (std::size_t m = kMethodCount; m-- > 0;) {
        auto* series = new QLineSeries;
        const std::string_view name = methodLabel(static_cast<Method>(m));
        series->setName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        QPen pen(kMethodColours[m]);
        // The prediction (0) is drawn widest, 1号艇から next, the other baselines thinnest.
        pen.setWidthF(m == 0 ? 3.0 : m == 1 ? 2.0 : 1.5);
        series->setPen(pen);
        // Points are marked only when there are fewer than 40 days, so a long span does not
        // clutter the line.
        series->setPointsVisible(days.size() < 40);
        for (const BacktestDay& day : days) {
            // balance is indexed by method, then by ticket kind.
            const auto balance = static_cast<double>(day.balance[m][ticket]);
            // The date axis takes milliseconds since the epoch, here of the local start of each
            // day.
            series->append(static_cast<qreal>(toQDate(day.date).startOfDay().toMSecsSinceEpoch()),
                           balance);
            // low and high start at 0, so the value axis always includes the zero line.
            low = std::min(low, balance);
            high = std::max(high, balance);
        }
        chart->addSeries(series);
    }
    // A tick on every day of a short span, seven over a longer one, five over several years.
    auto* x = new QDateTimeAxis;
    const QDate first = toQDate(days.front().date);
    const QDate last = toQDate(days.back().date);
    const qint64 span = first.daysTo(last);
    // With a single day the axis runs from the day before to the day after, and its three ticks
    // put the day in the middle.
    if (span == 0) {
        x->setRange(first.addDays(-1).startOfDay(), last.addDays(1).startOfDay());
        x->setTickCount(3);
    } else {
        x->setRange(first.startOfDay(), last.startOfDay());
        // The tick count is span + 1 capped at 7, or at 5 past 366 days: 3 days apart gives 4
        // ticks, one a day; 30 days gives 7; 400 days gives 5.
        x->setTickCount(static_cast<int>(std::min<qint64>(span + 1, span > 366 ? 5 : 7)));
    }
    // Within one year only M/d is shown; a span of up to 366 days crossing a new year adds the
    // year; longer spans show only year and month.
    x->setFormat(first.year() == last.year() ? QStringLiteral("M/d")
                 : span <= 366               ? QStringLiteral("yy/M/d")
                                             : QStringLiteral("yyyy/M"));
    x->setLabelsFont(screenFont({.pixels = 11}));
    chart->addAxis(x, Qt::AlignBottom);
    // high equals low only when every balance is 0, and then the axis runs from 0 to 100 yen
    // instead of an empty range.
    QValueAxis* y = valueAxis(low, high > low ? high : low + 100.0, QStringLiteral("円"),
                              QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

void TBacktestForm::showStadiumChart() {
    QChart* chart =
        newChart(stadiumView_,
                 QStringLiteral("場別の単勝的中率: 予想 と 1号艇から (場名の下は差、ポイント)"));
    if (!result_ || result_->stadiums.empty()) {
        return;
    }
    // Only the win (単勝) hit rates are compared here.
    const std::size_t win = static_cast<std::size_t>(Ticket::Win);
    QStringList categories;
    double high = 0.0;
    auto* series = new QBarSeries;
    // One bar set per method: the prediction first, then 1号艇から.
    for (const Method method : {Method::Sheet, Method::Boat1}) {
        const auto m = static_cast<std::size_t>(method);
        const std::string_view name = methodLabel(method);
        auto* set =
            new QBarSet(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        set->setColor(kMethodColours[m]);
        set->setBorderColor(kMethodColours[m]);
        QStringList tips;
        for (const BacktestStadium& s : result_->stadiums) {
            // hitRate is indexed by method, then by ticket kind, like balance.
            const Interval& rate = s.hitRate[m][win];
            *set << rate.value * 100.0;
            high = std::max(high, rate.value * 100.0);
            // The tips are built in stadium order, so a bar's index finds its own tip.
            tips << QString(fromCp932(s.stadium->name) + u' ' + set->label() + u' ' +
                            rateText(rate) + QStringLiteral(" %1 レース").arg(s.races));
        }
        // The bar set is the connection's context, so the connection goes when newChart deletes
        // the chart that owns the set.
        connect(set, &QBarSet::hovered, set, [tips](bool shown, int index) {
            if (shown && index >= 0 && index < tips.size()) {
                QToolTip::showText(QCursor::pos(), tips[index]);
            } else {
                QToolTip::hideText();
            }
        });
        series->append(set);
    }
    // Each stadium's name over the difference of the prediction from 1号艇から, in points: red
    // where the prediction hits more often, blue where it hits less.
    for (const BacktestStadium& s : result_->stadiums) {
        // Rates are fractions, so 0.55 against 0.50 is a difference of +5.0 points.
        const double difference =
            100.0 * (s.hitRate[static_cast<std::size_t>(Method::Sheet)][win].value -
                     s.hitRate[static_cast<std::size_t>(Method::Boat1)][win].value);
        const QColor colour = difference > 0.0   ? kMethodColours[0]
                              : difference < 0.0 ? kMethodColours[1]
                                                 : colors::black;
        // The category label carries HTML markup: the name, a line break and the signed difference
        // in the chosen colour.
        categories << QString(fromCp932(s.stadium->name) + QStringLiteral("<br><font color=\"") +
                              colour.name() + QStringLiteral("\">") +
                              QString::asprintf("%+.1f", difference) + QStringLiteral("</font>"));
    }
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsFont(screenFont({.pixels = 12}));
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // The top is the highest rate rounded up to a multiple of 10, at least 10: 57.1 gives 60, and
    // all rates of 0 give 10.
    QValueAxis* y = valueAxis(0.0, std::max(10.0, std::ceil(high / 10.0) * 10.0),
                              QStringLiteral("単勝的中率 (%)"), QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void TBacktestForm::setRunning(bool running) {
    // ticket_ stays enabled, so the balance chart of the earlier result can still be switched
    // while a run goes on; leave_ is disabled so the screen cannot be left mid-run.
    start_->setEnabled(!running);
    leave_->setEnabled(!running);
    from_->setEnabled(!running);
    to_->setEnabled(!running);
    stadium_->setEnabled(!running);
    course_->setEnabled(!running);
}

}  // namespace kyotei::app
