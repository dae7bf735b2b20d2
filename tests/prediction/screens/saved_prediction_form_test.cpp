// The save button of the prediction sheet and the loader TForm7, driven through their widgets.
#include "prediction/screens/saved_prediction_loader_form.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cerrno>

#include "common/text_file.h"
#include "prediction/screens/prediction_sheet_form.h"
#include "samples/racer_lines.h"
#include "sheet_fixture.h"
#include "stadium_files.h"
#include "support/cli_runner.h"
#include "support/faulty_file_system.h"
#include "support/ui_helpers.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

using test::child;
using test::chooseRow;
using test::chooseText;
using test::retype;
using test::sj;
using Factors = std::array<float, 6>;

// Converts a UTF-8 literal so the Japanese texts here compare exactly with widget texts.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class SavedPredictionScreens : public test::SheetScreenTest {
  protected:
    void SetUp() override {
        SheetScreenTest::SetUp();
        // Only the shared fixture's racers are written, so the sorted racer lists hold the same
        // rows for every sheet opened here.
        ws.writeLines("kdata.txt", test::sheetRacerLines());
        test::writeStrongCourseOne(ws, "江戸川");
    }

    // A sheet filled by hand: 桐生, １２R, a tail wind, racers with boat 2 absent, courses
    // swapped, figures typed, two sliders moved.
    TForm4* fillExample() {
        TForm4* f = openSheet();
        chooseText(list(f, 7), "桐生");
        chooseText(list(f, 8), "１２R");
        chooseText(list(f, 9), "追い風５ｍ以上");
        for (int k = 1; k <= 6; ++k) {
            chooseRow(list(f, k), k);  // the k-th name in the sorted list
            // Courses run in reverse: boat k takes row 6-k, e.g. boat 1 row 5, which is saved as
            // ６コース and loaded back as course 6.
            chooseRow(list(f, 9 + k), 6 - k);
        }
        // Boat 2's racer is then replaced by 欠場, so one absent boat is saved as such.
        chooseText(list(f, 2), "欠場");
        // Edit1 is boat 1's motor figure, Edit9 boat 3's boat figure and Edit4 boat 4's motor
        // figure; the other boxes keep their default 30.
        test::typeText(edit(f, 1), QStringLiteral("35.2"));
        test::typeText(edit(f, 9), QStringLiteral("45"));
        test::typeText(edit(f, 4), QStringLiteral("12.5"));
        // TrackBar3 and TrackBar6 are set to 10 and 0; the command-line test later passes the same
        // values as --correction 3=10 and 6=0.
        child<QSlider>(f, "TrackBar3")->setValue(10);
        child<QSlider>(f, "TrackBar6")->setValue(0);
        return f;
    }
    // "ファイル入力" on the sheet: the loader it opens.
    TForm7* openLoader(TForm4* f) {
        // Counting before the click lets a press that opens a further loader be told apart; the
        // last child found is returned as the new one.
        const auto before = f->findChildren<TForm7*>().size();
        test::click(button(f, "Button4"));
        const auto loaders = f->findChildren<TForm7*>();
        EXPECT_EQ(loaders.size(), before + 1);
        return loaders.back();
    }
    // The loader's "処理開始" answered with the file (nothing: the dialog cancelled).
    void load(TForm7* loader, std::optional<QString> file) {
        queueOpenFileAnswer(std::move(file));
        test::click(button(loader, "Button1"));
        // Lets a deferred close of the loader run before the caller checks it.
        test::processEvents();
    }
    // Full path of a workspace file, in the form the loader's file dialog answers with.
    QString path(const char* utf8Name) const {
        return QString::fromStdString(ws.file(utf8Name).string());
    }
};

TEST_F(SavedPredictionScreens, SavingWritesTheFileAndShowsTheMessage) {
    TForm4* f = fillExample();
    // Button3 saves to a file named from the stadium and race plus .kty, in the workspace.
    test::click(button(f, "Button3"));
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    const auto lines = readLines(ws.file("桐生１２R.kty"));
    // 27 lines: stadium, race and wind, then four per boat: racer, course, motor figure and boat
    // figure.
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[0], sj("桐生"));
    EXPECT_EQ(lines[2], sj("追い風５ｍ以上"));
    EXPECT_EQ(lines[3], f->data().racers.names[1]);  // あおい　はな with its padding
    EXPECT_EQ(lines[7], sj("欠場"));
    EXPECT_EQ(lines[4], sj("６コース"));
    // 35.2 held as a float is written with 15 significant digits, so the saved text is longer than
    // what was typed.
    EXPECT_EQ(lines[5], "35.2000007629395");
    EXPECT_EQ(lines[6], "30");     // never edited
    EXPECT_EQ(lines[14], "45");    // Edit9: the boat figure of boat 3
    EXPECT_EQ(lines[17], "12.5");  // Edit4: the motor figure of boat 4
    QLabel* message = label(f, "Label29");
    EXPECT_EQ(message->text(), u("処理が終わりました。桐生１２Rと言うファイルを作成しました。"));
    EXPECT_FALSE(message->isHidden());
    EXPECT_TRUE(message->isEnabled());
    EXPECT_TRUE(f->rect().contains(message->geometry()));
    test::saveScreenshot(f, QStringLiteral("TForm4_saved"));

    // Saving again replaces the file.
    retype(edit(f, 1), QStringLiteral("40"));
    test::click(button(f, "Button3"));
    // The sixth line is boat 1's motor figure, now the retyped 40.
    EXPECT_EQ(readLines(ws.file("桐生１２R.kty"))[5], "40");
    EXPECT_EQ(ws.listing().size(), 26u);  // kdata.txt, 24 stadium files and the saved file
}

TEST_F(SavedPredictionScreens, AStadiumTextThatLeavesTheWorkspaceIsNotSaved) {
    // kdata.txt moves into a subfolder that becomes the workspace, so a name leading out of it
    // would land in the parent directory, whose listing is checked below.
    const std::filesystem::path work = ws.path() / "work";
    std::filesystem::create_directory(work);
    data.workspace = work;
    std::filesystem::rename(ws.file("kdata.txt"), work / "kdata.txt");
    TForm4* f = openSheet();
    const auto before = ws.listing();
    // A name that climbs out, one with a separator and an empty one are each refused.
    const QString names[] = {QStringLiteral("../x"), QStringLiteral("a/b"), QString()};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        retype(list(f, 7)->lineEdit(), name);
        if (name.isEmpty()) {
            QTest::keyClick(list(f, 7)->lineEdit(), Qt::Key_Backspace);
        }
        recorder.messages.clear();
        test::click(button(f, "Button3"));
        // The stadium files are missing here: the typing itself reports them.
        ASSERT_FALSE(recorder.messages.isEmpty());
        EXPECT_EQ(recorder.messages.back(), u("ファイル名の指定が間違っています."));
        // No success message is shown, the parent directory is unchanged and the work folder holds
        // only kdata.txt.
        EXPECT_TRUE(label(f, "Label29")->isHidden());
        EXPECT_EQ(ws.listing(), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST_F(SavedPredictionScreens, AFailedSaveLeavesTheEarlierFileAndTheMessage) {
    TForm4* f = fillExample();
    test::click(button(f, "Button3"));
    const std::string earlier = ws.read("桐生１２R.kty");
    const QString shown = label(f, "Label29")->text();

    retype(edit(f, 1), QStringLiteral("50"));
    // Only the write step fails, with ENOSPC; the faulty file system is used for this one click
    // and the system one is restored before the checks read any file.
    test::FaultyFileSystem fullDisk(
        [](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
    data.files = &fullDisk;
    test::click(button(f, "Button3"));
    data.files = &systemFileSystem();
    EXPECT_EQ(recorder.messages, QStringList{u("I/O エラー (28)")});  // no "." after ")"
    // The earlier file's bytes are unchanged and the message still shows the earlier save.
    EXPECT_EQ(ws.read("桐生１２R.kty"), earlier);
    EXPECT_EQ(label(f, "Label29")->text(), shown);

    // On a sheet whose message is hidden it stays hidden.
    recorder.messages.clear();
    TForm4* other = fillExample();
    // Refusing at creation with EACCES gives the access-denied text instead of the errno number.
    test::FaultyFileSystem refusing(
        [](FileStep step) { return step == FileStep::Create ? EACCES : 0; });
    data.files = &refusing;
    test::click(button(other, "Button3"));
    data.files = &systemFileSystem();
    EXPECT_EQ(recorder.messages, QStringList{u("ファイルへのアクセスが拒否されました.")});
    EXPECT_TRUE(label(other, "Label29")->isHidden());
    EXPECT_EQ(ws.read("桐生１２R.kty"), earlier);
}

TEST_F(SavedPredictionScreens, TheLoaderIsOwnedByTheSheetAndStartsWithoutMessages) {
    TForm4* f = fillExample();
    // Predicting and saving first shows the result and the save message, which opening the loader
    // must hide and disable.
    test::click(button(f, "Button1"));
    test::click(button(f, "Button3"));
    TForm7* loader = openLoader(f);
    for (const char* name : {"Label15", "Label16", "Label29"}) {
        EXPECT_TRUE(label(f, name)->isHidden()) << name;
        EXPECT_FALSE(label(f, name)->isEnabled()) << name;
    }
    EXPECT_EQ(loader->parentWidget(), f);
    EXPECT_TRUE(loader->isVisible());
    // The sheet stays enabled while the loader is open.
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(loader->windowTitle(), QStringLiteral("Form7"));
    EXPECT_EQ(loader->size(), QSize(363, 213));
    EXPECT_EQ(label(loader, "Label1")->text(), u("競艇データファイル処理"));
    EXPECT_EQ(QFontInfo(label(loader, "Label1")->font()).pixelSize(), 24);
    EXPECT_TRUE(QFontInfo(label(loader, "Label1")->font()).bold());
    const std::pair<const char*, const char*> buttons[] = {{"Button1", "処理開始"},
                                                           {"Button2", "キャンセル"}};
    for (const auto& [name, text] : buttons) {
        EXPECT_EQ(button(loader, name)->text(), u(text));
        EXPECT_EQ(QFontInfo(button(loader, name)->font()).pixelSize(), 19);
        EXPECT_TRUE(QFontInfo(button(loader, name)->font()).bold());
    }
    for (const char* name : {"Label2", "Label3"}) {
        EXPECT_TRUE(label(loader, name)->isHidden()) << name;
        EXPECT_FALSE(label(loader, name)->isEnabled()) << name;
    }

    // Each press opens a further loader; キャンセル closes only its own; closing the sheet
    // closes the others.
    TForm7* second = openLoader(f);
    QPointer<TForm7> first = loader;
    QPointer<TForm7> other = second;
    test::click(button(loader, "Button2"));
    test::processEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(other.isNull());
    // Deleting the sheet deletes its child loaders at once, with no event processing needed.
    delete f;
    EXPECT_TRUE(other.isNull());
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
}

TEST_F(SavedPredictionScreens, SaveThenLoadRestoresTheSheetButNotTheWind) {
    TForm4* saved = fillExample();
    test::click(button(saved, "Button3"));

    TForm4* f = openSheet();
    TForm7* loader = openLoader(f);
    QPointer<TForm7> alive = loader;
    load(loader, path("桐生１２R.kty"));
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    // The loader closes itself after a load that succeeds.
    EXPECT_TRUE(alive.isNull());  // closed after the load
    EXPECT_TRUE(f->isEnabled());

    // All fifteen lists match the saved sheet except the wind list, ComboBox9.
    for (int n = 1; n <= 15; ++n) {
        if (n != 9) {
            EXPECT_EQ(list(f, n)->currentText(), list(saved, n)->currentText()) << n;
        }
    }
    EXPECT_EQ(list(f, 2)->currentText(), u("欠場"));
    EXPECT_EQ(list(f, 9)->currentText(), u("無風"));  // the wind stays as it was
    // The wind factors stay neutral while windName holds the saved text: the file's wind is read
    // but not applied.
    EXPECT_EQ(f->sheet().windFactor, Factors({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(f->sheet().windName, sj("追い風５ｍ以上"));
    // Every figure box shows the saved text; the one typed as 35.2 comes back longer.
    EXPECT_EQ(edit(f, 1)->text(), QStringLiteral("35.2000007629395"));
    EXPECT_EQ(edit(f, 9)->text(), QStringLiteral("45"));
    EXPECT_EQ(edit(f, 2)->text(), QStringLiteral("30"));
    for (int k = 1; k <= 6; ++k) {
        const BoatEntry& a = saved->sheet().boat(k);
        const BoatEntry& b = f->sheet().boat(k);
        EXPECT_EQ(b.racerLine, a.racerLine) << k;
        EXPECT_EQ(b.course, a.course) << k;
        EXPECT_EQ(b.motorFigure, a.motorFigure) << k;
        EXPECT_EQ(b.boatFigure, a.boatFigure) << k;
    }
    EXPECT_EQ(f->sheet().boat(2).racerLine, "");  // 欠場
    EXPECT_EQ(f->sheet().boat(1).course, 6);
    // courseFactor comes back equal to the saved sheet's and is not neutral.
    EXPECT_EQ(f->sheet().courseFactor, saved->sheet().courseFactor);
    EXPECT_NE(f->sheet().courseFactor, Factors({1, 1, 1, 1, 1, 1}));

    // The loaded sheet predicts as the one it was saved from, once the wind and sliders agree.
    chooseText(list(f, 9), "追い風５ｍ以上");
    child<QSlider>(f, "TrackBar3")->setValue(10);
    child<QSlider>(f, "TrackBar6")->setValue(0);
    // Both sheets predict afresh, so the compared texts come from the same inputs.
    test::click(button(saved, "Button1"));
    test::click(button(f, "Button1"));
    EXPECT_EQ(label(f, "Label16")->text(), label(saved, "Label16")->text());
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
}

TEST_F(SavedPredictionScreens, EditedAndShortFilesLoad) {
    TForm4* saved = fillExample();
    test::click(button(saved, "Button3"));
    std::vector<std::string> lines = readLines(ws.file("桐生１２R.kty"));
    lines[12] = sj("７コース");  // boat 3
    lines[0] = sj("きりゅう");   // none of the 24
    ws.writeLines("edited.kty", lines);
    lines.resize(9);  // up to boat 2's course
    ws.writeLines("short.kty", lines);

    TForm4* f = openSheet();
    load(openLoader(f), path("edited.kty"));
    // A course text that names no course is shown as it stands, and boat 3 is given course 1.
    EXPECT_EQ(list(f, 12)->currentText(), u("７コース"));
    EXPECT_EQ(f->sheet().boat(3).course, 1);
    // A stadium named by none of the 24 is shown as it stands and gives neutral course factors,
    // all six 1.
    EXPECT_EQ(list(f, 7)->currentText(), u("きりゅう"));
    EXPECT_EQ(f->sheet().courseFactor, Factors({1, 1, 1, 1, 1, 1}));

    // Edit5 holds 77 before the short load, to show that a missing line empties the box but keeps
    // 77 as the figure.
    retype(edit(f, 5), QStringLiteral("77"));
    load(openLoader(f), path("short.kty"));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    // The nine lines still set the courses of boats 1 and 2; boat 3's course list and racer list
    // come out empty.
    EXPECT_EQ(list(f, 10)->currentText(), u("６コース"));
    EXPECT_EQ(list(f, 11)->currentText(), u("５コース"));
    EXPECT_EQ(list(f, 12)->currentText(), QString());
    EXPECT_EQ(f->sheet().boat(3).course, 1);
    EXPECT_EQ(list(f, 3)->currentText(), QString());
    EXPECT_EQ(edit(f, 1)->text(), QStringLiteral("35.2000007629395"));
    // The missing figure texts empty the boxes and keep the figures.
    EXPECT_EQ(edit(f, 5)->text(), QString());
    EXPECT_EQ(f->sheet().boat(5).motorFigure, 77.0f);
}

TEST_F(SavedPredictionScreens, AFigureThatIsNoNumberLeavesTheLoaderOpen) {
    TForm4* saved = fillExample();
    test::click(button(saved, "Button3"));
    std::vector<std::string> lines = readLines(ws.file("桐生１２R.kty"));
    lines[10] = "1,5";  // boat 2's boat figure, the third figure applied
    ws.writeLines("bad.kty", lines);

    TForm4* f = openSheet();
    TForm7* loader = openLoader(f);
    QPointer<TForm7> alive = loader;
    load(loader, path("bad.kty"));
    // The load stops at the first text that is no number, with one message.
    EXPECT_EQ(recorder.messages, QStringList{u("'1,5' は浮動小数点数ではありません.")});
    // After the failed load the loader stays open, its two finished labels shown and enabled.
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(loader->isVisible());
    EXPECT_EQ(label(loader, "Label2")->text(), u("処理が終わりました。"));
    EXPECT_EQ(label(loader, "Label3")->text(), u("予測プログラムに移行します。"));
    for (const char* name : {"Label2", "Label3"}) {
        EXPECT_FALSE(label(loader, name)->isHidden()) << name;
        EXPECT_TRUE(label(loader, name)->isEnabled()) << name;
    }
    // Motor 1 and boat 1 came before it; the rest did not.
    EXPECT_EQ(edit(f, 1)->text(), QStringLiteral("35.2000007629395"));
    EXPECT_EQ(f->sheet().boat(1).motorFigure, 35.2f);
    EXPECT_EQ(edit(f, 7)->text(), QStringLiteral("30"));
    EXPECT_EQ(edit(f, 8)->text(), QString());
    EXPECT_EQ(edit(f, 4)->text(), QString());
    // Boat 4's box is emptied but its motor figure keeps the fresh sheet's 30.
    EXPECT_EQ(f->sheet().boat(4).motorFigure, 30.0f);

    // Every control of the loader inside it, none overlapping, all readable.
    QList<QWidget*> shown;
    // Only the loader's direct children that are visible are checked, and five are expected.
    for (QWidget* w : loader->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible()) {
            shown << w;
            EXPECT_TRUE(loader->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(shown.size(), 5);
    // Each pair is checked once, j always after i.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " and "
                << shown[j]->objectName().toStdString();
        }
    }
    test::saveScreenshot(loader, QStringLiteral("TForm7"));

    // The user may press it again, here with the dialog cancelled: nothing more is applied
    // and the loader closes.
    recorder.messages.clear();
    load(loader, std::nullopt);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    EXPECT_TRUE(alive.isNull());
    // The cancelled second press applied nothing, so Edit8 is still empty.
    EXPECT_EQ(edit(f, 8)->text(), QString());
}

// Everything a user sees and the sheet holds.
struct SheetState {
    QStringList texts;  // the 15 lists, then the 12 boxes
    PredictionSheet sheet;
    // Compares the 27 texts first, then the sheets.
    bool operator==(const SheetState&) const = default;
};

// Reads ComboBox1–15 then Edit1–12 by object name, always in that order, so two states compare
// entry by entry.
SheetState stateOf(TForm4* f) {
    SheetState state{{}, f->sheet()};
    for (int n = 1; n <= 15; ++n) {
        state.texts << child<QComboBox>(f,
                                        QStringLiteral("ComboBox%1").arg(n).toLatin1().constData())
                           ->currentText();
    }
    for (int n = 1; n <= 12; ++n) {
        state.texts
            << child<QLineEdit>(f, QStringLiteral("Edit%1").arg(n).toLatin1().constData())->text();
    }
    return state;
}

TEST_F(SavedPredictionScreens, ACancelledDialogChangesNothingOnTheSheetAndCloses) {
    // A sheet never saved (its saved texts empty) and one loaded from a file before.
    TForm4* saved = fillExample();
    test::click(button(saved, "Button3"));
    TForm4* loaded = openSheet();
    load(openLoader(loaded), path("桐生１２R.kty"));
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();

    // The fresh sheet gets a stadium, a racer, a course and a figure by hand.
    TForm4* fresh = openSheet();
    chooseText(list(fresh, 7), "江戸川");
    chooseRow(list(fresh, 1), 1);
    chooseRow(list(fresh, 10), 3);
    test::typeText(edit(fresh, 2), QStringLiteral("44"));
    for (TForm4* f : {fresh, loaded}) {
        // Entries changed by hand after the load are kept too.
        chooseRow(list(f, 12), 4);
        test::typeText(edit(f, 12), QStringLiteral("51"));
        child<QSlider>(f, "TrackBar2")->setValue(7);
        // Captured after the hand edits and before the loader opens, so the cancel must keep them.
        const SheetState before = stateOf(f);
        TForm7* loader = openLoader(f);
        QPointer<TForm7> alive = loader;
        load(loader, std::nullopt);
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
        EXPECT_TRUE(alive.isNull());
        const SheetState after = stateOf(f);
        EXPECT_EQ(after.texts, before.texts);
        EXPECT_TRUE(after.sheet == before.sheet);
        EXPECT_TRUE(f->isEnabled());
    }
    // Row 4 of ComboBox12 put boat 3 on course 5 before the cancel, and it is still there.
    EXPECT_EQ(fresh->sheet().boat(3).course, 5);
    // The stadium chosen by hand still gives non-neutral course factors after the cancel.
    EXPECT_NE(fresh->sheet().courseFactor, Factors({1, 1, 1, 1, 1, 1}));
}

// The loader's real dialog: the user reads "キャンセル" and presses it.
TEST_F(SavedPredictionScreens, TheLoadersDialogIsJapaneseAndItsCancelKeepsTheSheet) {
    TForm4* f = fillExample();
    const SheetState before = stateOf(f);
    TForm7* loader = openLoader(f);
    QPointer<TForm7> alive = loader;
    QString cancelText;
    // The callback runs on the next modal dialog: it records the Cancel button's text and presses
    // it as a user would.
    test::onNextModalDialog([&](QDialog* dialog) {
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        cancelText = cancel->text();
        test::click(cancel);
    });
    // With no answer queued, the loader opens its real file dialog.
    ASSERT_EQ(queuedOpenFileAnswers(), 0);
    test::click(button(loader, "Button1"));
    test::processEvents();
    EXPECT_EQ(cancelText, QStringLiteral("キャンセル"));
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    const SheetState after = stateOf(f);
    EXPECT_EQ(after.texts, before.texts);
    EXPECT_TRUE(after.sheet == before.sheet);
}

TEST_F(SavedPredictionScreens, TheCommandLinePredictsTheOrderOfTheScreen) {
    TForm4* f = fillExample();
    test::click(button(f, "Button3"));
    test::click(button(f, "Button1"));
    const QString order = label(f, "Label16")->text();
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    // The command line reads the same saved file, with the wind and both slider values given as
    // options, and must print the sheet's order followed by a newline.
    const auto r =
        test::runCli(ws.path(), {"predict", ws.file("桐生１２R.kty").string(), "--wind",
                                 "追い風５ｍ以上", "--correction", "3=10", "--correction", "6=0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, order.toStdString() + "\n");
    // Without the wind and the sliders the order differs, so both were applied.
    const auto plain = test::runCli(ws.path(), {"predict", ws.file("桐生１２R.kty").string()});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out, r.out);
}

}  // namespace
}  // namespace kyotei::app
