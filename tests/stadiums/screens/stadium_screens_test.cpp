// The stadium tendency screens driven through their real widgets, offscreen.
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "common/cp932.h"
#include "common/text_file.h"
#include "races/race_database.h"
#include "races/race_import.h"
#include "samples/picture.h"
#include "samples/results_file.h"
#include "stadiums/screens/stadium_chooser_form.h"
#include "stadiums/screens/tendency_menu_form.h"
#include "stadiums/screens/tendency_report_form.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "support/database_content.h"
#include "support/race_details_text.h"
#include "support/stadium_files.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

using test::child;
using test::click;
using test::ErrorRecorder;
using test::sj;
using test::TempWorkspace;

// Converts a UTF-8 literal so the Japanese texts in the expectations compare as QString.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A workspace with the 24 stadium files, each recording `races` races (1-2-3 / 1-2, payout 1000
// and 500), and the report's background picture.
struct StadiumWorkspace {
    TempWorkspace ws;
    AppData data;

    // Records the given number of races and writes the stadium files from those stats. With
    // picture false, the report's background bitmap is not written, so report creation fails on
    // it.
    explicit StadiumWorkspace(int races = 4, bool picture = true) {
        data.workspace = ws.path();
        StadiumStats stats;
        for (int r = 0; r < races; ++r) {
            // Even races get 1-2-3 and 1-2 while odd ones get 4-6-2 and 4-6. With the default four
            // races each outcome is half the races, which is the 50% the report tests expect.
            recordTrifecta(stats, r % 2 == 0 ? "1-2-3" : "4-6-2", "1000");
            recordExacta(stats, r % 2 == 0 ? "1-2" : "4-6", "500");
        }
        test::writeStadiumFiles(ws.path(), stats);
        if (picture) {
            ws.write("1_800.bmp", samples::reportPictureBmp());
        }
    }
};

// Collects every item text of a combo box in order, for comparison against a whole expected list.
QStringList items(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

// The chooser directly parents each report it opens, so the last direct child report is the one
// from the latest press, or null when none was opened.
TForm10* newestReport(const QWidget* chooser) {
    const auto reports = chooser->findChildren<TForm10*>(QString(), Qt::FindDirectChildrenOnly);
    return reports.isEmpty() ? nullptr : reports.back();
}

TEST(StadiumScreens, ChooserListsTheStadiumsInDisplayOrderShowingKiryu) {
    StadiumWorkspace sw;
    QWidget opener;
    auto* chooser = openScreen<TForm9>(&opener, sw.data);
    auto* list = child<QComboBox>(chooser, "ComboBox1");
    QStringList expected;
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        expected << QString::fromStdString(cp932ToUtf8(s.name));
    }
    EXPECT_EQ(items(list), expected);
    EXPECT_EQ(list->itemText(13), q("鳴門"));
    EXPECT_EQ(list->currentText(), q("桐生"));
    // Saves the chooser's image for viewing; it asserts nothing.
    test::saveScreenshot(chooser, QStringLiteral("TForm9"));
}

TEST(StadiumScreens, DecideReportsTheChosenStadiumByItsText) {
    StadiumWorkspace sw;
    ErrorRecorder errors;
    QWidget opener;
    auto* chooser = openScreen<TForm9>(&opener, sw.data);
    child<QComboBox>(chooser, "ComboBox1")->setCurrentIndex(13);  // 鳴門, the 14th item
    click(child<QPushButton>(chooser, "Button1"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    EXPECT_EQ(chooser->chosenStadiumName(), sj("鳴門"));
    TForm10* report = newestReport(chooser);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(child<QLabel>(report, "Label1")->text(), q("鳴門"));
    auto* trifecta = child<QComboBox>(report, "ComboBox1");
    // 120 trifecta rows are 6×5×4, one per ordered triple of six boats; the first row is 1-2-3 at
    // 50%.
    ASSERT_EQ(trifecta->count(), 120);
    EXPECT_EQ(trifecta->itemText(0), q("1-2-3     50％     1000円      500円"));
    EXPECT_EQ(trifecta->currentText(), QString());  // nothing preselected
    EXPECT_EQ(child<QComboBox>(report, "ComboBox3")->count(), 20);
    EXPECT_EQ(child<QComboBox>(report, "ComboBox2")->count(), 30);
    EXPECT_EQ(child<QComboBox>(report, "ComboBox4")->count(), 15);
    EXPECT_EQ(child<QLabel>(report, "Label24")->text(), q("1-2-3  50%"));
    EXPECT_EQ(child<QLabel>(report, "Label25")->text(), q("1-2-3  1000円"));
    EXPECT_EQ(child<QLabel>(report, "Label26")->text(), q("1-2  50%"));
    EXPECT_EQ(child<QLabel>(report, "Label31")->text(), q("1-2  500円"));
    EXPECT_EQ(child<QLabel>(report, "Label23")->text(), q("'５年１月～"));

    // A second press opens one more report for the text shown then.
    auto* list = child<QComboBox>(chooser, "ComboBox1");
    list->setCurrentIndex(0);
    click(child<QPushButton>(chooser, "Button1"));
    // Both reports are still children of the chooser, so the new press does not close the earlier
    // report.
    EXPECT_EQ(chooser->findChildren<TForm10*>().size(), 2);
    EXPECT_EQ(child<QLabel>(newestReport(chooser), "Label1")->text(), q("桐生"));
}

TEST(StadiumScreens, ATypedNameThatIsNoStadiumIsFileNotFound) {
    StadiumWorkspace sw;
    ErrorRecorder errors;
    QWidget opener;
    auto* chooser = openScreen<TForm9>(&opener, sw.data);
    auto* list = child<QComboBox>(chooser, "ComboBox1");
    list->lineEdit()->clear();
    // The trailing space makes the typed text match no stadium, so the lookup fails with the
    // not-found error.
    test::typeText(list->lineEdit(), q("桐生 "));
    click(child<QPushButton>(chooser, "Button1"));
    // There is exactly one error, yet the report exists with the typed text in Label1, no rows,
    // and Label24 at its placeholder text. Creation therefore stopped after the name was set and
    // before the lists were filled.
    EXPECT_EQ(errors.messages, QStringList{q("ファイルが見つかりません.")});
    TForm10* report = newestReport(chooser);
    ASSERT_NE(report, nullptr);  // shown in the state creation reached
    EXPECT_EQ(child<QLabel>(report, "Label1")->text(), q("桐生 "));
    EXPECT_EQ(child<QComboBox>(report, "ComboBox1")->count(), 0);
    EXPECT_EQ(child<QLabel>(report, "Label24")->text(), q("Label24"));
}

// A new workspace after the import of one day: the stadiums of that day have their report,
// the others say that they have no data, and the screen stays usable.
TEST(StadiumScreens, AStadiumWithoutRacesSaysSoInsteadOfAReport) {
    // Starts from stadium files with no races and imports one day's archive into them, so only
    // that day's stadiums gain counts. 桐生, checked to be absent from the day, stays empty.
    StadiumWorkspace sw(0);
    sw.ws.write("k191031.lzh", test::fixture("archives/k191031.lzh"));
    StadiumStats shared;
    const ImportSummary day =
        importRaceResults(sw.ws.file("k191031.lzh"), sw.ws.path(), shared, {});
    ASSERT_FALSE(day.stadiums.empty());
    // The day's first stadium is used later to open a report that does have data, from the same
    // chooser.
    const Stadium& imported = *findStadiumByName(day.stadiums.front());
    ASSERT_TRUE(std::find(day.stadiums.begin(), day.stadiums.end(), std::string(sj("桐生"))) ==
                day.stadiums.end());

    ErrorRecorder errors;
    QWidget opener;
    auto* chooser = openScreen<TForm9>(&opener, sw.data);
    click(child<QPushButton>(chooser, "Button1"));  // 桐生, the first of the list
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    QPointer<TForm10> report = newestReport(chooser);
    ASSERT_TRUE(report);
    EXPECT_EQ(child<QLabel>(report, "Label1")->text(), q("桐生"));
    // A stadium without races gets a report that names it in a message instead of an error. All
    // four lists are empty and labels 24 to 31 are hidden.
    auto* message = child<QLabel>(report, "Label32");
    EXPECT_EQ(message->text(), q("桐生 のデータがありません。競走成績を取り込んでください。"));
    EXPECT_TRUE(message->isVisible());
    for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4"}) {
        EXPECT_EQ(child<QComboBox>(report, name)->count(), 0) << name;
    }
    for (int n = 24; n <= 31; ++n) {
        EXPECT_FALSE(child<QLabel>(report, QStringLiteral("Label%1").arg(n).toLatin1().constData())
                         ->isVisible())
            << n;
    }
    test::saveScreenshot(report, QStringLiteral("TForm10_no_races"));
    click(child<QPushButton>(report, "Button1"));  // 戻る still leaves it
    test::processEvents();
    // Once pending events run, the guarded pointer is null, so Back deleted the empty report
    // rather than just hiding it.
    EXPECT_TRUE(report.isNull());

    // A stadium of that day has its report, without the message.
    auto* list = child<QComboBox>(chooser, "ComboBox1");
    // Selects the imported stadium by its converted name. Its report has all 120 rows, the no-data
    // message hidden and the summary labels shown.
    list->setCurrentIndex(list->findText(fromCp932(imported.name)));
    click(child<QPushButton>(chooser, "Button1"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    TForm10* filled = newestReport(chooser);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(child<QComboBox>(filled, "ComboBox1")->count(), 120);
    EXPECT_FALSE(child<QLabel>(filled, "Label32")->isVisible());
    EXPECT_TRUE(child<QLabel>(filled, "Label24")->isVisible());
}

// Without the bitmap there is one error naming the picture's full path. The report keeps Label1 at
// its placeholder, so the picture is opened before the name is set.
TEST(StadiumScreens, AMissingPictureStopsCreationBeforeTheName) {
    StadiumWorkspace sw(4, false);
    ErrorRecorder errors;
    QWidget opener;
    auto* chooser = openScreen<TForm9>(&opener, sw.data);
    click(child<QPushButton>(chooser, "Button1"));
    ASSERT_EQ(errors.messages.size(), 1);
    const QString expected = q("ファイル \"") +
                             QString::fromStdString(sw.ws.file("1_800.bmp").string()) +
                             q("\" は開けません。");
    EXPECT_TRUE(errors.messages[0].startsWith(expected)) << errors.messages[0].toStdString();
    TForm10* report = newestReport(chooser);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(child<QLabel>(report, "Label1")->text(), q("Label1"));
    EXPECT_EQ(child<QComboBox>(report, "ComboBox1")->count(), 0);
}

TEST(StadiumScreens, BackLeavesTheReportAndFreesThePicture) {
    StadiumWorkspace sw;
    QWidget opener;
    auto* chooser = openScreen<TForm9>(&opener, sw.data);
    click(child<QPushButton>(chooser, "Button1"));
    QPointer<TForm10> report = newestReport(chooser);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->picture().has_value());
    click(child<QPushButton>(report, "Button1"));
    // The report releases its picture as soon as Back is clicked, while the widget itself goes
    // only after pending events run; the chooser is then enabled.
    EXPECT_FALSE(report->picture().has_value());
    test::processEvents();
    EXPECT_TRUE(report.isNull());
    EXPECT_TRUE(chooser->isEnabled());
}

TEST(StadiumScreens, ImportThroughTheMenuShowsTheStatusAndChangesTheFiles) {
    // Starts from empty stadium files and a results file carrying race details for its day, then
    // drives the import with queued answers to the open-file dialog.
    StadiumWorkspace sw(0);
    const std::string results =
        test::withRaceDetails(test::fixture("results/biwako_hiragana.TXT"), "2020/11/21");
    sw.ws.write("K201121.TXT", results);
    ErrorRecorder errors;
    QWidget opener;
    auto* menu = openScreen<TForm8>(&opener, sw.data);
    auto* status = child<QLabel>(menu, "Label2");
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(status->isEnabled());

    // Cancelling the dialog changes nothing.
    const std::string before = sw.ws.read("桐生.txt");
    // A queued std::nullopt answers the dialog as cancelled; the status label stays hidden with
    // its placeholder text.
    queueOpenFileAnswer(std::nullopt);
    click(child<QPushButton>(menu, "Button2"));
    EXPECT_FALSE(status->isVisible());
    EXPECT_EQ(status->text(), q("Label2"));

    queueOpenFileAnswer(QString::fromStdString(sw.ws.file("K201121.TXT").string()));
    click(child<QPushButton>(menu, "Button2"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(status->isEnabled());
    EXPECT_EQ(status->text(), q("処理が終わりました。"));
    // Each stadium file is compared against 桐生.txt as it was before the import, so at least one
    // file must have gained counts.
    int changed = 0;
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        changed += sw.ws.read(cp932ToUtf8(stadiumFileName(s))) != before ? 1 : 0;
    }
    EXPECT_GT(changed, 0);
    // Each queued open-file answer was taken by one of the two presses.
    EXPECT_EQ(queuedOpenFileAnswers(), 0);
    test::saveScreenshot(menu, QStringLiteral("TForm8"));
}

TEST(StadiumScreens, ImportTakesAnOfficialArchiveAndADamagedOneChangesNothing) {
    StadiumWorkspace sw(0);
    sw.ws.write("k201121.lzh", test::fixture("archives/k201121.lzh"));
    sw.ws.write("k200803.lzh", test::fixture("archives/k200803_damaged.lzh"));
    ErrorRecorder errors;
    QWidget opener;
    auto* menu = openScreen<TForm8>(&opener, sw.data);
    auto* status = child<QLabel>(menu, "Label2");

    // The damaged archive is tried first: it gives one error naming it and leaves the workspace
    // byte-for-byte unchanged, so a failed import changes no file.
    const auto before = test::snapshot(sw.ws.path());
    queueOpenFileAnswer(QString::fromStdString(sw.ws.file("k200803.lzh").string()));
    click(child<QPushButton>(menu, "Button2"));
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].contains(q("k200803.lzh"))) << errors.messages[0].toStdString();
    EXPECT_EQ(test::snapshot(sw.ws.path()), before);

    errors.messages.clear();
    queueOpenFileAnswer(QString::fromStdString(sw.ws.file("k201121.lzh").string()));
    click(child<QPushButton>(menu, "Button2"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    EXPECT_EQ(status->text(), q("処理が終わりました。"));
    StadiumStats biwako;
    loadAll(biwako, sw.ws.file("びわこ.txt"));  // written "び" in that day's file
    // Reading the びわこ stadium file back shows that two races of that day ended 1-3-4.
    EXPECT_EQ(biwako.section(Section::TrifectaCount)[*trifectaIndexOf("1-3-4")], 2);
}

// A day that kyotei.db holds already: データ追加 asks whether to count it again, いいえ being
// the default. いいえ changes nothing; はい counts it again in the stadium files, and kyotei.db
// holds it once.
TEST(StadiumScreens, ImportOfADayHeldAsksWhetherToCountItAgain) {
    StadiumWorkspace sw(0);
    sw.ws.write("k201121.lzh", test::fixture("archives/k201121.lzh"));
    const QString file = QString::fromStdString(sw.ws.file("k201121.lzh").string());
    ErrorRecorder errors;
    QWidget opener;
    auto* menu = openScreen<TForm8>(&opener, sw.data);
    auto* status = child<QLabel>(menu, "Label2");
    queueOpenFileAnswer(file);
    click(child<QPushButton>(menu, "Button2"));
    ASSERT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    // Holding after the first import: いいえ must leave it equal, and はい must leave its database part
    // equal.
    const test::Holding once = test::holding(sw.ws.path());
    EXPECT_TRUE(takeAskedQuestions().isEmpty());  // a new day: no question
    auto trifectas = [&] {
        StadiumStats biwako;
        loadAll(biwako, sw.ws.file("びわこ.txt"));
        return biwako.section(Section::TrifectaCount)[*trifectaIndexOf("1-3-4")];
    };
    const std::int32_t counted = trifectas();
    ASSERT_GT(counted, 0);
    const QStringList question = {
        q("2020年11月21日の競走成績は取り込み済みです。もう一度取り込みますか？")};

    // いいえ: nothing changes, nothing is reported.
    setLabelText(status, q("前の表示"));
    queueOpenFileAnswer(file);
    queueQuestionAnswer(false);
    click(child<QPushButton>(menu, "Button2"));
    EXPECT_EQ(takeAskedQuestions(), question);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    EXPECT_EQ(status->text(), q("前の表示"));
    EXPECT_EQ(test::holding(sw.ws.path()), once);

    // はい: the stadium files count the day again; kyotei.db holds it once.
    queueOpenFileAnswer(file);
    queueQuestionAnswer(true);
    click(child<QPushButton>(menu, "Button2"));
    EXPECT_EQ(takeAskedQuestions(), question);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    EXPECT_EQ(status->text(), q("処理が終わりました。"));
    // はい adds the day again, so the 1-3-4 count doubles in the stadium files while the database
    // holds what it held after the first import.
    EXPECT_EQ(trifectas(), 2 * counted);
    EXPECT_EQ(test::holding(sw.ws.path()).database, once.database);
    EXPECT_EQ(queuedQuestionAnswers(), 0);

    // The question as it is shown: the program's caption, はい and いいえ, いいえ the default.
    const auto box = makeQuestionBox(menu, question.front());
    EXPECT_EQ(box->windowTitle(), q("競艇関連プログラム"));
    EXPECT_EQ(box->text(), question.front());
    // いいえ is both the default and the escape button, so Enter and Escape both decline.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->button(QMessageBox::No)->text(), q("いいえ"));
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), q("はい"));
}

// A file with no results at all, the fan2310 text saved as kdata.txt, gives one error naming the
// chosen path. The status is not set to done and the workspace is unchanged.
TEST(StadiumScreens, ImportOfAFileWithoutResultsIsAnErrorAndChangesNothing) {
    StadiumWorkspace sw;
    sw.ws.write("kdata.txt", test::fixture("archives/fan2310.txt"));
    ErrorRecorder errors;
    QWidget opener;
    auto* menu = openScreen<TForm8>(&opener, sw.data);
    const auto before = test::snapshot(sw.ws.path());
    const QString chosen = QString::fromStdString(sw.ws.file("kdata.txt").string());
    queueOpenFileAnswer(chosen);
    click(child<QPushButton>(menu, "Button2"));
    EXPECT_EQ(errors.messages, QStringList{chosen + q(" に競走成績が見つかりません.")});
    EXPECT_NE(child<QLabel>(menu, "Label2")->text(), q("処理が終わりました。"));
    EXPECT_EQ(test::snapshot(sw.ws.path()), before);
}

// The menu's Button1 opens the chooser as its child, and the chooser parents the report. After
// Button3 and pending events, the menu, chooser and report are all deleted.
TEST(StadiumScreens, LeavingTheMenuClosesItsChooserAndReport) {
    StadiumWorkspace sw;
    QWidget opener;
    QPointer<TForm8> menu = openScreen<TForm8>(&opener, sw.data);
    click(child<QPushButton>(menu, "Button1"));
    QPointer<TForm9> chooser = menu->findChild<TForm9*>();
    ASSERT_TRUE(chooser);
    click(child<QPushButton>(chooser, "Button1"));
    QPointer<TForm10> report = newestReport(chooser);
    ASSERT_TRUE(report);
    click(child<QPushButton>(menu, "Button3"));
    test::processEvents();
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(chooser.isNull());
    EXPECT_TRUE(report.isNull());
}

// Imports generated day files into the stats of the same AppData the chooser is opened with, then
// opens the first stadium's report only to save a screenshot.
TEST(StadiumScreens, ReportOfAGeneratedSeasonForReview) {
    StadiumWorkspace sw(0);
    for (const auto& day : samples::generateSeason(20240801, 2024, 8, 1, 30)) {
        sw.ws.write(day.fileName, day.bytes);
        importRaceResults(sw.ws.file(day.fileName), sw.ws.path(), sw.data.stats, {});
    }
    ErrorRecorder errors;
    QWidget opener;
    auto* chooser = openScreen<TForm9>(&opener, sw.data);
    click(child<QPushButton>(chooser, "Button1"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    TForm10* report = newestReport(chooser);
    ASSERT_NE(report, nullptr);
    auto* trifecta = child<QComboBox>(report, "ComboBox1");
    EXPECT_EQ(trifecta->count(), 120);
    // Selecting the first row of each list makes the screenshot show filled rows rather than empty
    // boxes.
    trifecta->setCurrentIndex(0);  // as if picked, so the screenshot shows a row
    child<QComboBox>(report, "ComboBox2")->setCurrentIndex(0);
    child<QComboBox>(report, "ComboBox3")->setCurrentIndex(0);
    child<QComboBox>(report, "ComboBox4")->setCurrentIndex(0);
    test::saveScreenshot(report, QStringLiteral("TForm10"));
}

}  // namespace
}  // namespace kyotei::app
