// The screen "データ取得" through its real widgets against the loopback server.
#include "download/screens/download_form.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "download/official_archives.h"
#include "races/race_import.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "support/database_content.h"
#include "support/http_server.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"

namespace kyotei::app {
namespace {

using Fault = test::OfficialSiteServer::Fault;
using test::child;
using test::click;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Gives each stadium an empty statistics file, so the screen's workspace and a hand-made one start
// from the same files.
void createStadiumFiles(const fs::path& workspace) {
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        saveAll(StadiumStats{}, stadiumFilePath(workspace, s));
    }
}

// A workspace with its stadium files, the site, and the screen opened on them; the base comes
// to the screen as it does to the program, through the environment.
struct Desk {
    test::TempWorkspace ws;
    test::OfficialSiteServer site;
    AppData data;
    // Parent of the screen; it is declared after the site and workspace, so it is destroyed before
    // them and takes the screen with it while the server still answers.
    QWidget opener;
    // Owned by the opener, not by Desk; after a test deletes the screen this pointer dangles.
    TDownloadForm* form;

    Desk() {
        createStadiumFiles(ws.path());
        data.workspace = ws.path();
        ::setenv(download::kBaseVariable, site.base().c_str(), 1);
        form = openScreen<TDownloadForm>(&opener, data);
    }
    ~Desk() { ::unsetenv(download::kBaseVariable); }

    // Fills both dates and both kind boxes; nothing starts until Button1 is clicked.
    void span(QDate from, QDate to, bool results, bool cards) const {
        child<QDateEdit>(form, "DateEdit1")->setDate(from);
        child<QDateEdit>(form, "DateEdit2")->setDate(to);
        child<QCheckBox>(form, "CheckBox1")->setChecked(results);
        child<QCheckBox>(form, "CheckBox2")->setChecked(cards);
    }
    // Runs events until the fetch and its import have ended (30 s at most).
    void waitUntilDone() const {
        const auto until = std::chrono::steady_clock::now() + 30s;
        // Pumps events in 5 ms steps so the screen can see its fetch and import end; the 30 s
        // limit keeps a hung run from stalling the test.
        while (form->running() && std::chrono::steady_clock::now() < until) {
            QApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
        // One last pass handles events posted just as running() turned false.
        QApplication::processEvents();
        // A failing ASSERT here returns only from this function, and the calling test carries on.
        ASSERT_FALSE(form->running());
    }
    QString text(const char* label) const { return child<QLabel>(form, label)->text(); }
    // Texts of the failure list, from top to bottom.
    QStringList failures() const {
        QStringList lines;
        auto* list = child<QListWidget>(form, "ListBox1");
        for (int i = 0; i < list->count(); ++i) {
            lines << list->item(i)->text();
        }
        return lines;
    }
    // Sorted names in the workspace's downloads folder, or an empty list when the folder was never
    // made.
    std::vector<std::string> downloads() const {
        std::vector<std::string> names;
        if (fs::exists(ws.path() / "downloads")) {
            for (const auto& e : fs::directory_iterator(ws.path() / "downloads")) {
                names.push_back(e.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A fresh screen shows today's Japanese date at both ends, both kinds ticked, the cancel button
// off and an empty progress bar.
TEST(DownloadForm, OpensOnTodayWithBothKinds) {
    Desk d;
    EXPECT_EQ(d.form->windowTitle(), QStringLiteral("データ取得"));
    // Today is taken on Japanese time, then turned into a QDate field by field.
    const std::chrono::year_month_day today{
        download::japaneseDay(std::chrono::system_clock::now())};
    const QDate expected(static_cast<int>(today.year()),
                         static_cast<int>(static_cast<unsigned>(today.month())),
                         static_cast<int>(static_cast<unsigned>(today.day())));
    EXPECT_EQ(child<QDateEdit>(d.form, "DateEdit1")->date(), expected);
    EXPECT_EQ(child<QDateEdit>(d.form, "DateEdit2")->date(), expected);
    EXPECT_TRUE(child<QCheckBox>(d.form, "CheckBox1")->isChecked());
    EXPECT_EQ(child<QCheckBox>(d.form, "CheckBox1")->text(), QStringLiteral("競走成績"));
    EXPECT_TRUE(child<QCheckBox>(d.form, "CheckBox2")->isChecked());
    EXPECT_EQ(child<QCheckBox>(d.form, "CheckBox2")->text(), QStringLiteral("番組表"));
    EXPECT_EQ(child<QPushButton>(d.form, "Button1")->text(), QStringLiteral("開始"));
    EXPECT_EQ(child<QPushButton>(d.form, "Button2")->text(), QStringLiteral("中止"));
    EXPECT_FALSE(child<QPushButton>(d.form, "Button2")->isEnabled());
    EXPECT_EQ(child<QPushButton>(d.form, "Button3")->text(), QStringLiteral("メニューに戻る"));
    EXPECT_EQ(child<QProgressBar>(d.form, "ProgressBar1")->value(), 0);
    test::saveScreenshot(d.form, QStringLiteral("download_form"));
}

// Two days and both kinds make four files: the 20th has neither, the results of the 21st come
// through, and its card archive gets 403 on its only try, so a 403 is not retried.
TEST(DownloadForm, FetchesTheSpanThenImportsItWithTheSummary) {
    Desk d;
    d.site.setFaultForever("b201121.lzh", Fault::Forbidden);
    test::ErrorRecorder recorder;
    d.span(QDate(2020, 11, 20), QDate(2020, 11, 21), true, true);
    // While the work runs, start and menu return are off and cancel is on.
    click(child<QPushButton>(d.form, "Button1"));
    EXPECT_TRUE(d.form->running());
    EXPECT_FALSE(child<QPushButton>(d.form, "Button1")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(d.form, "Button2")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(d.form, "Button3")->isEnabled());
    d.waitUntilDone();

    // No error message was raised even though one file failed.
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    EXPECT_EQ(d.text("Label5"), QStringLiteral("取得 1、取得済み 0、未公開 2、失敗 1"));
    EXPECT_EQ(d.failures(),
              QStringList({QStringLiteral("2020-11-21 番組表 b201121.lzh: HTTP 403 (1 回試行)")}));
    EXPECT_EQ(d.downloads(), std::vector<std::string>{"k201121.lzh"});
    EXPECT_EQ(d.ws.read("downloads/k201121.lzh"), d.site.archive("k201121.lzh"));
    // The import, as the batch import of the same archive gives it.
    test::TempWorkspace byHand;
    createStadiumFiles(byHand.path());
    const BatchSummary expected =
        importBatch({d.ws.path() / "downloads" / "k201121.lzh"}, byHand.path());
    EXPECT_EQ(d.text("Label6"),
              QStringLiteral("取り込み: 1 日、%1 場、%2 レース、%3 ファイル更新、番組表 0 日")
                  .arg(expected.stadiums.size())
                  .arg(expected.races)
                  .arg(expected.filesWritten));
    test::Holding after = test::holding(d.ws.path());
    // Only the screen's workspace has a downloads folder, so it is left out before the comparison.
    after.files.erase("downloads");
    EXPECT_EQ(after, test::holding(byHand.path()));
    auto* bar = child<QProgressBar>(d.form, "ProgressBar1");
    // A finished run leaves the bar full and the buttons as they were at the start.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(child<QPushButton>(d.form, "Button1")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(d.form, "Button2")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(d.form, "Button3")->isEnabled());
    test::saveScreenshot(d.form, QStringLiteral("download_form_done"));
}

// Thirteen days of results, with the first reply held for 1.5 s, so the cancel arrives while that
// request is under way.
TEST(DownloadForm, ACancelStopsAfterTheCurrentFileKeepsItAndImportsNothing) {
    Desk d;
    d.site.setSlowDelay(1500ms);
    d.site.setFaults("k231118.lzh", {Fault::Slow});
    const test::Snapshot before = test::snapshot(d.ws.path());
    d.span(QDate(2023, 11, 18), QDate(2023, 11, 30), true, false);
    click(child<QPushButton>(d.form, "Button1"));
    const auto until = std::chrono::steady_clock::now() + 10s;
    // Waits without pumping events, for at most 10 s, until the server has seen the first request.
    while (d.site.requests().empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
    }
    click(child<QPushButton>(d.form, "Button2"));  // while the first file is on its way
    // Cancel turns itself off as soon as it is pressed.
    EXPECT_FALSE(child<QPushButton>(d.form, "Button2")->isEnabled());
    d.waitUntilDone();

    // The file under way is finished and counted, the summary ends in 中止, and no other request is
    // made.
    EXPECT_EQ(d.text("Label5"), QStringLiteral("取得 1、取得済み 0、未公開 0、失敗 0、中止"));
    EXPECT_EQ(d.site.requests().size(), 1u);
    EXPECT_EQ(d.downloads(), std::vector<std::string>{"k231118.lzh"});
    EXPECT_EQ(d.ws.read("downloads/k231118.lzh"), d.site.archive("k231118.lzh"));
    // No import ran, so the import label stays empty and the workspace outside downloads matches
    // the snapshot taken before the run.
    EXPECT_EQ(d.text("Label6"), QString());
    test::Snapshot after = test::snapshot(d.ws.path());
    after.erase("downloads");
    EXPECT_EQ(after, before);
}

TEST(DownloadForm, LeavingWhileAFileIsOnItsWayWaitsForItThenGoes) {
    Desk d;
    d.site.setSlowDelay(500ms);
    // A half-second hold on the first reply keeps that file under way when the screen is deleted.
    d.site.setFaults("k231118.lzh", {Fault::Slow});
    d.span(QDate(2023, 11, 18), QDate(2023, 11, 30), true, true);
    // The QPointer turns null when the screen is destroyed, which shows the delete went through.
    QPointer<TDownloadForm> form = d.form;
    click(child<QPushButton>(d.form, "Button1"));
    delete d.form;  // the opener going away takes its screens with it
    test::processEvents();
    EXPECT_TRUE(form.isNull());
    // The file under way when the screen went is finished whole, or was never begun; no
    // temporary file is left either way.
    EXPECT_LE(d.site.requests().size(), 1u);
    // If the file made it to disk, it must be whole and equal to the site's bytes.
    const auto files = d.downloads();
    if (!files.empty()) {
        EXPECT_EQ(files, std::vector<std::string>{"k231118.lzh"});
        EXPECT_EQ(d.ws.read("downloads/k231118.lzh"), d.site.archive("k231118.lzh"));
    }
}

// A start later than the end, and a run with no kind ticked, each give one error message and start
// nothing, so no request reaches the server.
TEST(DownloadForm, ASpanBackwardsOrNoKindIsReported) {
    Desk d;
    test::ErrorRecorder recorder;
    d.span(QDate(2023, 11, 18), QDate(2023, 11, 17), true, true);
    click(child<QPushButton>(d.form, "Button1"));
    d.span(QDate(2023, 11, 18), QDate(2023, 11, 18), false, false);
    click(child<QPushButton>(d.form, "Button1"));
    EXPECT_EQ(recorder.messages,
              QStringList({QStringLiteral("期間の始め 2023-11-18 が終わり 2023-11-17 より後です."),
                           QStringLiteral("競走成績と番組表のどちらかを選んでください.")}));
    EXPECT_FALSE(d.form->running());
    EXPECT_TRUE(d.site.requests().empty());
}

// Button3 closes the screen once events run, and the opener is enabled again afterwards.
TEST(DownloadForm, MenuReturnLeavesTheScreen) {
    Desk d;
    QPointer<TDownloadForm> form = d.form;
    click(child<QPushButton>(d.form, "Button3"));
    test::processEvents();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(d.opener.isEnabled());
}

}  // namespace
}  // namespace kyotei::app
