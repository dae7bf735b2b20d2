/*
 * Runs the "データ取得" screen: the start button reads and checks the span and kinds, then starts a
 * worker thread that fetches the archives into the workspace's downloads folder and, unless
 * cancelled, imports them. The worker reaches the widgets only through calls queued to the GUI
 * thread: progress, the fetch summary with its failed files, the import summary, and last a finish
 * call that joins the thread and re-enables the controls. The cancel button and the destructor set
 * the flag the fetch reads between files.
 */
#include "download/screens/download_form.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <cstdio>

#include "common/error.h"
#include "download/curl_http_client.h"
#include "download/fetch_import.h"
#include "download/official_archives.h"
#include "ui/error_report.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

using namespace std::chrono;

QDate toQDate(download::Day day) {
    const year_month_day date{day};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

download::Day fromQDate(const QDate& date) {
    return sys_days{year{date.year()} / month{static_cast<unsigned>(date.month())} /
                    day{static_cast<unsigned>(date.day())}};
}

QDateEdit* makeDateEdit(QWidget* parent, const QString& name, int x, int y) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setFont(screenFont({.pixels = 16}));
    edit->setGeometry(x, y, 130, 28);
    return edit;
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QString& text, int x, int y) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setFont(screenFont({.pixels = 16, .bold = true}));
    box->move(x, y);
    box->adjustSize();
    return box;
}

// "12/30 日  1.2 MB  残り 0:14".
QString progressText(int done, int total, double megabytes, double secondsLeft) {
    char text[128];
    // Clamps the estimate to 0 through 1e7 seconds and rounds to the nearest second before
    // splitting: 74.4 s gives 74, shown as "1:14".
    const auto left = static_cast<long>(std::min(std::max(secondsLeft, 0.0), 1e7) + 0.5);
    std::snprintf(text, sizeof text, "%d/%d 日  %.1f MB  残り %ld:%02ld", done, total, megabytes,
                  left / 60, left % 60);
    return QString::fromUtf8(text);
}

}  // namespace

TDownloadForm::TDownloadForm(QWidget* opener, AppData& data)
    : Screen(opener, QStringLiteral("DownloadForm")), data_(data) {
    setWindowTitle(QStringLiteral("データ取得"));
    setFont(screenFont({.pixels = 12}));
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("データ取得"), 24, 16,
              {.pixels = 24, .bold = true});
    makeLabel(this, QStringLiteral("Label2"), QStringLiteral("期間"), 24, 70,
              {.pixels = 16, .bold = true});
    from_ = makeDateEdit(this, QStringLiteral("DateEdit1"), 80, 64);
    makeLabel(this, QStringLiteral("Label3"), QStringLiteral("〜"), 220, 70, {.pixels = 16});
    to_ = makeDateEdit(this, QStringLiteral("DateEdit2"), 248, 64);
    results_ = makeCheckBox(this, QStringLiteral("CheckBox1"), QStringLiteral("競走成績"), 80, 108);
    cards_ = makeCheckBox(this, QStringLiteral("CheckBox2"), QStringLiteral("番組表"), 248, 108);
    const TextStyle buttonStyle{.pixels = 19, .bold = true};
    start_ = makeButton(this, QStringLiteral("Button1"), QStringLiteral("開始"), 24, 148, 100, 33,
                        buttonStyle);
    cancel_ = makeButton(this, QStringLiteral("Button2"), QStringLiteral("中止"), 140, 148, 100, 33,
                         buttonStyle);
    leave_ = makeButton(this, QStringLiteral("Button3"), QStringLiteral("メニューに戻る"), 336, 148,
                        160, 33, buttonStyle);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setGeometry(24, 196, 472, 22);
    // A range of 0 to 1 at value 0 shows an empty bar until the first progress report.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    progress_ = makeLabel(this, QStringLiteral("Label4"), QString(), 24, 224, {.pixels = 14});
    summary_ = makeLabel(this, QStringLiteral("Label5"), QString(), 24, 248,
                         {.pixels = 16, .bold = true, .color = colors::navy});
    imported_ = makeLabel(this, QStringLiteral("Label6"), QString(), 24, 272,
                          {.pixels = 14, .color = colors::navy});
    failures_ = new QListWidget(this);
    failures_->setObjectName(QStringLiteral("ListBox1"));
    failures_->setGeometry(24, 296, 472, 96);
    failures_->setFont(screenFont({.pixels = 12}));
    cancel_->setEnabled(false);
    connect(start_, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(cancel_, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
    connect(leave_, &QPushButton::clicked, this, [this] { guarded([this] { Button3Click(); }); });
    resize(520, 408);
}

TDownloadForm::~TDownloadForm() {
    // The worker's queued calls to this screen are dropped once it is gone; it stops after the
    // request under way.
    cancelRequested_ = true;
    // The worker's posted calls and the cancel flag belong to this screen, so it must not be
    // destroyed before the thread returns.
    if (worker_.joinable()) {
        worker_.join();
    }
}

void TDownloadForm::FormCreate() {
    // The official files are named by the Japanese day, so the default span is today in Japan, not
    // on the local clock.
    const QDate today = toQDate(download::japaneseDay(system_clock::now()));
    from_->setDate(today);
    to_->setDate(today);
    results_->setChecked(true);
    cards_->setChecked(true);
}

void TDownloadForm::Button1Click() {
    // worker_ stays joinable from the thread's start until finish joins it, so a click during a
    // fetch or import does nothing.
    if (running()) {
        return;
    }
    download::FetchSpan span;
    span.from = fromQDate(from_->date());
    span.to = fromQDate(to_->date());
    span.results = results_->isChecked();
    span.cards = cards_->isChecked();
    span.into = data_.workspace / "downloads";
    span.base = download::chooseBase("");
    // These checks throw before any widget is cleared, so the previous run's report stays on
    // screen.
    if (span.to < span.from) {
        throw errors::other("期間の始め " + download::formatDay(span.from) + " が終わり " +
                            download::formatDay(span.to) + " より後です");
    }
    if (!span.results && !span.cards) {
        throw errors::other("競走成績と番組表のどちらかを選んでください");
    }
    summary_->clear();
    imported_->clear();
    failures_->clear();
    bar_->setRange(0, 1);
    bar_->setValue(0);
    setLabelText(progress_, QString());
    // Reset before the thread starts: a flag left true by the last cancel would stop the new fetch
    // before its first file.
    cancelRequested_ = false;
    setRunning(true);
    // worker_ is not joinable here, as running() was false, and assigning to a joinable
    // std::thread would terminate the program; the span is copied into the thread.
    worker_ = std::thread([this, span] { work(span); });
}

void TDownloadForm::Button2Click() {
    // Read by fetchSpan before each file and during pauses; the thread runs on until that file
    // ends, and finish restores the buttons.
    cancelRequested_ = true;
    cancel_->setEnabled(false);
}

void TDownloadForm::Button3Click() {
    leaveScreen(this);
}

void TDownloadForm::work(download::FetchSpan span) {
    // Everything here runs off the GUI thread: the screen is reached by queued calls only.
    auto post = [this](auto f) {
        // A queued invokeMethod runs f later on this object's thread, so everything f uses must be
        // captured by value.
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    };
    std::string error;
    try {
        const auto http = download::makeCurlHttpClient();
        download::FetchOptions options;
        options.cancel = &cancelRequested_;
        // Called on the worker thread inside fetchSpan; the reference capture of post holds
        // because fetchSpan returns before work does, and p and text are copied into the posted
        // call.
        options.progress = [&](const download::FetchProgress& p) {
            const QString text = progressText(p.daysDone, p.daysTotal,
                                              static_cast<double>(p.bytes) / 1e6, p.secondsLeft);
            post([this, p, text] { showProgress(p.daysDone, p.daysTotal, text); });
        };
        const download::FetchSummary fetched = download::fetchSpan(span, *http, options);
        post([this, fetched] { showFetched(fetched); });
        // A cancelled fetch imports nothing; the archives it completed stay in the folder for a
        // later run.
        if (!fetched.cancelled) {
            BatchOptions batch;
            batch.progress = [&](const BatchProgress& p) {
                const QString text =
                    QStringLiteral("取り込み %1/%2 日").arg(p.daysDone).arg(p.daysTotal);
                post([this, p, text] {
                    showProgress(static_cast<int>(p.daysDone), static_cast<int>(p.daysTotal), text);
                });
            };
            const BatchSummary imported = download::importFetched(fetched, data_.workspace, batch);
            post([this, imported] { showImported(imported); });
        }
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "不明なエラー";  // nothing may leave the thread
    }
    post([this, error] { finish(error); });
}

void TDownloadForm::showProgress(int done, int total, const QString& text) {
    // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 still gives 0 to
    // 1, and the value is clamped into it.
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(std::min(done, std::max(total, 1)));
    setLabelText(progress_, text);
}

void TDownloadForm::showFetched(const download::FetchSummary& summary) {
    setLabelText(summary_, QString::fromStdString(download::summaryText(summary)));
    for (const download::FileResult& f : summary.files) {
        // Only failures are listed one by one; days not yet published appear only as a count in
        // the summary text.
        if (f.outcome == download::FileOutcome::Failed) {
            failures_->addItem(QString::fromStdString(download::failureText(f)));
        }
    }
}

void TDownloadForm::showImported(const BatchSummary& summary) {
    QString text =
        QStringLiteral("取り込み: %1 日、%2 場、%3 レース、%4 ファイル更新、番組表 %5 日")
            .arg(summary.days.size())
            .arg(summary.stadiums.size())
            .arg(summary.races)
            .arg(summary.filesWritten)
            .arg(summary.cardDays.size());
    if (!summary.skippedDays.empty()) {
        text +=
            QStringLiteral("、取り込み済みの %1 日は飛ばしました").arg(summary.skippedDays.size());
    }
    setLabelText(imported_, text);
}

void TDownloadForm::finish(const std::string& errorMessage) {
    // This call is the worker's last post, so the join returns once the thread ends; after it
    // running() is false again.
    if (worker_.joinable()) {
        worker_.join();  // its last act was to post this call
    }
    setRunning(false);
    if (!errorMessage.empty()) {
        reportError(errorMessage);
    }
}

void TDownloadForm::setRunning(bool running) {
    start_->setEnabled(!running);
    cancel_->setEnabled(running);
    leave_->setEnabled(!running);
    from_->setEnabled(!running);
    to_->setEnabled(!running);
    results_->setEnabled(!running);
    cards_->setEnabled(!running);
}

}  // namespace kyotei::app
