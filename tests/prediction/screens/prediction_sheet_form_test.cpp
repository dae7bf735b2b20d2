/*
 * Tests the prediction sheet screen TForm4 by driving its widgets the way a user would and then
 * checking the form's PredictionSheet, its labels and the messages caught by the ErrorRecorder.
 * The fixture gives each test a fresh temporary workspace and AppData, then opens the form through
 * createScreen with a separate opener widget. Controls are found by object name: ComboBox1–6 hold
 * racers, 7 the stadium, 8 the race, 9 the wind and 10–15 the courses; Edit1–6 hold motors,
 * Edit7–12 boats and TrackBar1–6 the sliders. Input files must be written before open(), because
 * the form reads them while it is being created.
 */
#include "prediction/screens/prediction_sheet_form.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>

#include "app/main_menu_form.h"
#include "common/cp932.h"
#include "prediction/scoring.h"
#include "races/race_import.h"
#include "samples/racer_lines.h"
#include "sheet_fixture.h"
#include "stadium_files.h"
#include "stadiums/stadium_stats.h"
#include "support/ui_helpers.h"
#include "ui/selector.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

using test::child;
using test::chooseRow;
using test::chooseText;
using test::retype;
using test::sj;
using test::stadiumNamed;
using test::Wins;
using Factors = std::array<float, 6>;

// The Japanese literals in this file are UTF-8, so they pass through here before being compared
// with widget texts.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Win counts for every stadium's file; the factors expected after choosing 江戸川 (1.249 and 0.937)
// come from these counts.
Wins exampleWins(const Stadium& s) {
    return test::strongCourseOneWins(s, "江戸川");
}

// Compares each item's kBytesRole data byte for byte, so padded racer names match only with their
// exact bytes. Returns the first matching row, or -1 when no item matches.
int rowOfBytes(const QComboBox* combo, const std::string& bytes) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, kBytesRole).toByteArray().toStdString() == bytes) {
            return i;
        }
    }
    return -1;
}

// Key events reach the focus widget only in an active window, so focus tests ASSERT on this. It
// returns false if activation does not happen within QTest's default wait.
bool activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// An editable combo box hands the focus to its inner line edit. Mapping that line edit to its
// parent reports "ComboBoxN" instead of the inner widget's name.
QString focusName() {
    QWidget* w = QApplication::focusWidget();
    if (w == nullptr) {
        return QStringLiteral("(none)");
    }
    if (qobject_cast<QComboBox*>(w->parentWidget()) != nullptr) {
        w = w->parentWidget();
    }
    return w->objectName();
}

// Each test gets a new workspace, recorder, AppData and opener. SetUp must set the workspace
// before any open() call.
class PredictionSheetForm : public ::testing::Test {
  protected:
    void SetUp() override { data.workspace = ws.path(); }
    void TearDown() override { delete opener; }

    // createScreen receives the opener and the fixture's data, so later changes to data.racers are
    // visible to the form.
    TForm4* open() { return createScreen<TForm4>(opener, data); }
    // Writes kdata.txt and the 24 stadium files first, since the form loads them while it is
    // constructed.
    TForm4* openWithData() {
        ws.writeLines("kdata.txt", test::sheetRacerLines());
        test::writeStadiumWins(ws, exampleWins);
        return open();
    }
    // The name is built as a temporary QByteArray; its pointer stays valid until the end of the
    // full expression inside child().
    static QComboBox* list(TForm4* f, int n) {
        return child<QComboBox>(f, QStringLiteral("ComboBox%1").arg(n).toLatin1().constData());
    }
    static QLineEdit* edit(TForm4* f, int n) {
        return child<QLineEdit>(f, QStringLiteral("Edit%1").arg(n).toLatin1().constData());
    }
    static QSlider* slider(TForm4* f, int n) {
        return child<QSlider>(f, QStringLiteral("TrackBar%1").arg(n).toLatin1().constData());
    }
    // The racer list item of racer i (0-based in test::kSheetRacers).
    static int racerRow(TForm4* f, int boat, std::size_t i) {
        // Looks the racer up by its stored bytes, padding included. Returns -1 if that racer is
        // not in this boat's list.
        return rowOfBytes(list(f, boat), f->data().racers.names[i]);
    }

    test::TempWorkspace ws;
    test::ErrorRecorder recorder;
    AppData data;
    // Created with new here and deleted in TearDown, so each test has its own opener.
    QWidget* opener = new QWidget;
};

TEST_F(PredictionSheetForm, ControlsTextsAndLists) {
    TForm4* f = openWithData();
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    EXPECT_EQ(f->windowTitle(), QString());
    // The fixed window size: 834 by 611 pixels.
    EXPECT_EQ(f->size(), QSize(834, 611));

    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "競艇予想"},  {"Label8", "競艇場名"},    {"Label9", "レース番名"},
        {"Label10", "風速"},     {"Label2", "一号艇"},      {"Label7", "六号艇"},
        {"Label12", "選手名"},   {"Label11", "進入コース"}, {"Label13", "モーター"},
        {"Label14", "ボート"},   {"Label17", "%"},          {"Label28", "%"},
        {"Label30", "補正"},     {"Label31", "マイナス"},   {"Label32", "プラス"},
        {"Label15", "予想結果"}, {"Label16", "Label16"},
    };
    // The label's name is streamed on failure so the wrong label can be identified.
    for (const auto& [name, text] : labels) {
        EXPECT_EQ(child<QLabel>(f, name)->text(), u(text)) << name;
    }
    EXPECT_FALSE(child<QLabel>(f, "Label15")->isEnabled());
    EXPECT_FALSE(child<QLabel>(f, "Label16")->isEnabled());
    EXPECT_TRUE(child<QLabel>(f, "Label29")->isHidden());
    const std::pair<const char*, const char*> buttons[] = {
        {"Button1", "予想開始"},     {"Button2", "メニューに戻る"}, {"Button3", "保存"},
        {"Button4", "ファイル入力"}, {"Button5", "印刷"},
    };
    for (const auto& [name, text] : buttons) {
        EXPECT_EQ(child<QPushButton>(f, name)->text(), u(text)) << name;
    }
    EXPECT_TRUE(child<QPushButton>(f, "Button5")->isHidden());
    EXPECT_FALSE(child<QPushButton>(f, "Button5")->isEnabled());

    // Stadiums in display order, unsorted: 尼崎, 鳴門, 丸亀, 児島.
    QComboBox* stadiums = list(f, 7);
    // One item per stadium, kept in display order rather than sorted.
    ASSERT_EQ(stadiums->count(), 24);
    EXPECT_EQ(stadiums->itemText(12), u("尼崎"));
    EXPECT_EQ(stadiums->itemText(13), u("鳴門"));
    EXPECT_EQ(stadiums->itemText(15), u("児島"));
    EXPECT_EQ(stadiums->currentText(), QString());
    EXPECT_EQ(list(f, 8)->count(), 12);
    EXPECT_EQ(list(f, 8)->itemText(11), u("１２R"));
    EXPECT_EQ(list(f, 8)->currentText(), QString());
    // Nine wind choices. 無風 is preselected, unlike the stadium and race lists, which start empty.
    EXPECT_EQ(list(f, 9)->count(), 9);
    EXPECT_EQ(list(f, 9)->itemText(8), u("左横風５ｍ以上"));
    EXPECT_EQ(list(f, 9)->currentText(), u("無風"));

    for (int k = 1; k <= 6; ++k) {
        QComboBox* racers = list(f, k);
        // Seven items: 欠場 followed by the six racers in kdata.txt.
        ASSERT_EQ(racers->count(), 7);
        EXPECT_EQ(racers->itemText(0), u("欠場"));
        EXPECT_EQ(racers->currentText(), QString());
        // Sorted by name; each item keeps the name's bytes, padding included.
        const char* sorted[] = {"あおい　はな",   "いずみ　けん", "うみ　たろう",
                                "えがわ　りょう", "おか　じろう", "かわい　しん"};
        for (int i = 0; i < 6; ++i) {
            // Row i + 1 skips the leading 欠場 item.
            const QByteArray bytes = racers->itemData(i + 1, kBytesRole).toByteArray();
            // Each name keeps its 16 CP932 bytes; the trimmed UTF-8 text is checked against the
            // sorted names.
            EXPECT_EQ(bytes.size(), 16);
            EXPECT_EQ(QString::fromStdString(cp932ToUtf8(bytes.toStdString())).trimmed(),
                      u(sorted[i]));
        }
        QComboBox* courses = list(f, 9 + k);
        EXPECT_EQ(courses->count(), 6);
        // Course list k starts at course k. QChar(u'０' + k) forms the full-width digit, so k = 3
        // gives "３コース".
        EXPECT_EQ(courses->currentText(), QStringLiteral("%1コース").arg(QChar(u'０' + k)));
        EXPECT_EQ(slider(f, k)->minimum(), 0);
        EXPECT_EQ(slider(f, k)->maximum(), 10);
        EXPECT_EQ(slider(f, k)->value(), 3);
        EXPECT_EQ(edit(f, k)->text(), QString());
        EXPECT_EQ(edit(f, 6 + k)->text(), QString());
    }
    // The sliders stand at 3 while every correction is "5"; nothing computed yet.
    EXPECT_EQ(f->sheet().boat(1).correction, "5");
    EXPECT_EQ(f->sheet().courseFactor, Factors{});
}

TEST_F(PredictionSheetForm, RowsFontsAndPlacement) {
    TForm4* f = openWithData();
    for (int k = 1; k <= 6; ++k) {
        const int y = list(f, k)->y();
        if (k > 1) {
            // Each boat row sits 48 pixels below the one before it.
            EXPECT_EQ(y - list(f, k - 1)->y(), 48) << k;
        }
        for (QWidget* w : std::initializer_list<QWidget*>{list(f, 9 + k), edit(f, k),
                                                          edit(f, 6 + k), slider(f, k)}) {
            EXPECT_EQ(w->y(), y) << w->objectName().toStdString();
        }
        EXPECT_LT(list(f, k)->x(), list(f, 9 + k)->x());
        EXPECT_LT(list(f, 9 + k)->x(), edit(f, k)->x());
        EXPECT_LT(edit(f, k)->x(), edit(f, 6 + k)->x());
        EXPECT_LT(edit(f, 6 + k)->x(), slider(f, k)->x());
    }
    EXPECT_LT(list(f, 7)->y(), list(f, 1)->y());
    // The start button must lie more than 30 pixels below the last racer row.
    EXPECT_GT(child<QPushButton>(f, "Button1")->y(), list(f, 6)->y() + 30);
    EXPECT_GT(child<QLabel>(f, "Label16")->y(), child<QPushButton>(f, "Button1")->y());

    const QFontInfo listFont(list(f, 1)->font());
    EXPECT_TRUE(listFont.bold());
    EXPECT_EQ(listFont.pixelSize(), 19);
    EXPECT_EQ(edit(f, 1)->palette().color(QPalette::Text), colors::navy);
    const QFontInfo labelFont(child<QLabel>(f, "Label12")->font());
    EXPECT_TRUE(labelFont.bold());
    EXPECT_TRUE(labelFont.italic());
    EXPECT_EQ(child<QLabel>(f, "Label16")->palette().color(QPalette::Active, QPalette::WindowText),
              colors::red);

    // Every visible control lies inside the window and no two overlap.
    f->show();
    QList<QWidget*> visible;
    // Only direct children are checked, so inner widgets such as a combo box's line edit are left
    // out of the overlap test.
    for (QWidget* w : f->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible()) {
            visible << w;
            EXPECT_TRUE(f->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
    }
    // Compares every pair once. Geometries are in the form's coordinates because all of them are
    // direct children.
    for (qsizetype i = 0; i < visible.size(); ++i) {
        for (qsizetype j = i + 1; j < visible.size(); ++j) {
            EXPECT_FALSE(visible[i]->geometry().intersects(visible[j]->geometry()))
                << visible[i]->objectName().toStdString() << " and "
                << visible[j]->objectName().toStdString();
        }
    }
}

TEST_F(PredictionSheetForm, TabOrderStartsInTheFirstMotorBox) {
    TForm4* f = openWithData();
    ASSERT_TRUE(activate(f));
    EXPECT_EQ(focusName(), QStringLiteral("Edit1"));
    // Focus arriving in Edit1 does not compute the factors; that happens only when the stadium
    // list is entered.
    EXPECT_EQ(f->sheet().courseFactor, Factors{});  // the stadium list was not entered

    QStringList order{focusName()};
    // There are 38 Tab presses: 12 edits, 2 buttons, 14 combo boxes, 3 buttons, 6 sliders and
    // ComboBox1. With the starting name the list holds 39 entries, and the last one, Edit1, shows
    // that the chain wraps around.
    for (int i = 0; i < 38; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << focusName();
    }
    QStringList expected;
    for (int n = 1; n <= 12; ++n) {
        expected << QStringLiteral("Edit%1").arg(n);
    }
    expected << QStringLiteral("Button1") << QStringLiteral("Button2");
    for (int n = 2; n <= 15; ++n) {
        expected << QStringLiteral("ComboBox%1").arg(n);
    }
    // "出走表" (Button6) beside "ファイル入力".
    expected << QStringLiteral("Button3") << QStringLiteral("Button4") << QStringLiteral("Button6");
    for (int n = 1; n <= 6; ++n) {
        expected << QStringLiteral("TrackBar%1").arg(n);
    }
    expected << QStringLiteral("ComboBox1") << QStringLiteral("Edit1");
    EXPECT_EQ(order.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

TEST_F(PredictionSheetForm, EnteringTheStadiumListComputesTheFactors) {
    TForm4* f = openWithData();
    ASSERT_TRUE(activate(f));
    EXPECT_EQ(f->sheet().courseFactor, Factors{});
    // Tab from ComboBox6 goes to ComboBox7 only through the order configured on the form, so the
    // ASSERT guards that path.
    list(f, 6)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("ComboBox7"));
    // The empty list names no stadium: every factor 1.0, after reading all 24 files.
    EXPECT_EQ(f->sheet().courseFactor, Factors({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(f->sheet().courseWinCounts[0][2], 250);  // 江戸川
    EXPECT_TRUE(recorder.messages.isEmpty());

    // Typing recomputes after every character; only the whole name is a stadium.
    QLineEdit* line = list(f, 7)->lineEdit();
    // Each typed character triggers a recompute. "江" and "江戸" are not stadium names, so the
    // factors stay at 1.0 until the full name is typed.
    test::typeText(line, u("江"));
    EXPECT_EQ(f->sheet().courseFactor, Factors({1, 1, 1, 1, 1, 1}));
    test::typeText(line, u("戸"));
    EXPECT_EQ(f->sheet().courseFactor, Factors({1, 1, 1, 1, 1, 1}));
    test::typeText(line, u("川"));
    EXPECT_EQ(f->sheet().courseFactor, Factors({1.249f, 0.937f, 0.937f, 0.937f, 0.937f, 0.937f}));

    // A missing file is reported each time the list is entered or changed.
    edit(f, 1)->setFocus(Qt::OtherFocusReason);
    std::filesystem::remove(stadiumFilePath(ws.path(), stadiumNamed("大村")));
    // A value no computation gives, which shows that a failed read leaves the factors untouched.
    f->sheet().courseFactor.fill(0.5f);
    QTest::mouseClick(list(f, 7)->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(recorder.messages, QStringList{u("ファイルが見つかりません.")});
    EXPECT_EQ(f->sheet().courseFactor, Factors({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(PredictionSheetForm, TypingIntoTheMotorBoxOfBoatThreeSetsOnlyItsFigure) {
    TForm4* f = openWithData();
    // The whole sheet is compared afterwards, so a change to any other field would fail the test.
    const PredictionSheet before = f->sheet();
    test::typeText(edit(f, 3), QStringLiteral("45"));
    PredictionSheet expected = before;
    expected.boat(3).motorFigure = 45.0f;
    EXPECT_EQ(f->sheet(), expected);

    // Emptying the box keeps the figure; a lone minus sign is reported and changes nothing.
    retype(edit(f, 3), QString());
    QTest::keyClick(edit(f, 3), Qt::Key_Backspace);
    EXPECT_EQ(edit(f, 3)->text(), QString());
    EXPECT_EQ(f->sheet().boat(3).motorFigure, 45.0f);
    // A lone "-" cannot be converted, so an error is reported; appending "5" gives "-5", which
    // becomes -5.
    test::typeText(edit(f, 3), QStringLiteral("-"));
    EXPECT_EQ(recorder.messages, QStringList{u("'-' は浮動小数点数ではありません.")});
    EXPECT_EQ(f->sheet().boat(3).motorFigure, 45.0f);
    test::typeText(edit(f, 3), QStringLiteral("5"));
    EXPECT_EQ(f->sheet().boat(3).motorFigure, -5.0f);

    // The boat boxes are Edit7 to Edit12; text set from code runs the handler too.
    edit(f, 11)->setText(QStringLiteral("35.2"));
    EXPECT_EQ(f->sheet().boat(5).boatFigure, 35.2f);
    // The motor figure of boat 5 keeps its starting 30.
    EXPECT_EQ(f->sheet().boat(5).motorFigure, 30.0f);
}

TEST_F(PredictionSheetForm, WindCourseAndSlider) {
    TForm4* f = openWithData();
    chooseText(list(f, 9), "追い風５ｍ以上");
    // The tailwind choice raises only courses 4 to 6, to 1.1.
    EXPECT_EQ(f->sheet().windFactor, Factors({1, 1, 1, 1.1f, 1.1f, 1.1f}));
    chooseText(list(f, 9), "無風");
    EXPECT_EQ(f->sheet().windFactor, Factors({1, 1, 1, 1, 1, 1}));

    chooseText(list(f, 12), "５コース");
    EXPECT_EQ(f->sheet().boat(3).course, 5);
    // "７" names no course, so boat 3 falls back to course 1; boat 4 keeps its starting course 4.
    retype(list(f, 12)->lineEdit(), u("７"));
    EXPECT_EQ(f->sheet().boat(3).course, 1);
    EXPECT_EQ(f->sheet().boat(4).course, 4);

    chooseText(list(f, 8), "１２R");
    EXPECT_EQ(f->sheet().raceName, sj("１２R"));

    // One Right key moves the slider by one step, from 3 to 4. The correction takes the slider
    // value as text and the other boats keep "5".
    QTest::keyClick(slider(f, 2), Qt::Key_Right);
    EXPECT_EQ(slider(f, 2)->value(), 4);
    EXPECT_EQ(f->sheet().boat(2).correction, "4");
    EXPECT_EQ(f->sheet().boat(1).correction, "5");
}

TEST_F(PredictionSheetForm, CodeSettingAListTextRunsNoHandler) {
    TForm4* f = openWithData();
    ASSERT_TRUE(activate(f));
    list(f, 9)->setFocus(Qt::OtherFocusReason);
    // Text set through setSelectorText must not reach the handlers, even when it is an unknown
    // racer name.
    setSelectorText(list(f, 9), u("追い風５ｍ以上"));
    setSelectorText(list(f, 1), u("見知らぬ　人"));
    EXPECT_EQ(list(f, 9)->currentText(), u("追い風５ｍ以上"));
    EXPECT_EQ(list(f, 1)->currentText(), u("見知らぬ　人"));
    // Not even when the list loses the focus.
    edit(f, 1)->setFocus(Qt::OtherFocusReason);
    // Pending focus-out events are delivered here before the sheet is checked.
    QApplication::processEvents();
    EXPECT_EQ(f->sheet().windFactor, Factors({1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(PredictionSheetForm, RacerListsLookUpTheChosenName) {
    TForm4* f = openWithData();
    const auto& lines = f->data().racers.lines;
    // The racer on the first line of kdata.txt.
    chooseRow(list(f, 2), racerRow(f, 2, 0));
    EXPECT_EQ(f->sheet().boat(2).racerLine, lines[0]);
    // Choosing 欠場 clears the racer line.
    chooseText(list(f, 2), "欠場");
    EXPECT_EQ(f->sheet().boat(2).racerLine, "");
    EXPECT_EQ(list(f, 2)->currentText(), u("欠場"));

    // Typed text is looked up as typed: without the padding no racer has that name.
    QLineEdit* line = list(f, 4)->lineEdit();
    // Without padding the typed bytes match no 16-byte name, so no racer is chosen.
    test::typeText(line, u("いずみ　けん"));
    EXPECT_EQ(f->sheet().boat(4).racerLine, "");
    // In CP932 the six characters take 12 bytes, and two full-width spaces add 4, giving the 16
    // bytes of the stored name.
    test::typeText(line, u("　　"));  // the name's own padding to 16 bytes
    EXPECT_EQ(f->sheet().boat(4).racerLine, lines[2]);
    // Removing one padding space breaks the match again and clears the line.
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(f->sheet().boat(4).racerLine, "");
    EXPECT_EQ(f->sheet().boat(2).racerLine, "");
}

// What a racer list's completion offers while the user types into it.
QStringList offered(const QCompleter* completer) {
    QStringList texts;
    const QAbstractItemModel* model = completer->completionModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->index(row, 0).data().toString();
    }
    return texts;
}

TEST_F(PredictionSheetForm, RacerListsCompleteByANamePartOrTheNumber) {
    TForm4* f = openWithData();
    const auto& lines = f->data().racers.lines;
    for (int boat = 1; boat <= 6; ++boat) {
        SCOPED_TRACE(boat);
        QComboBox* racers = list(f, boat);
        auto* completer =
            child<QCompleter>(f, QStringLiteral("Completer%1").arg(boat).toLatin1().constData());
        QLineEdit* line = racers->lineEdit();
        // A part of the name, spaces left out: "みた" finds うみ　たろう (line 1, 4001).
        test::typeText(line, u("みた"));
        // Each offered entry is the name, two spaces and the registration number.
        EXPECT_EQ(offered(completer), QStringList{u("うみ　たろう  4001")});
        EXPECT_TRUE(completer->popup()->isVisible());
        EXPECT_EQ(f->sheet().boat(boat).racerLine, "");  // typing alone chooses no racer

        // The beginning of the registration number: every racer from 400, in the list's order.
        retype(line, QStringLiteral("400"));
        QStringList inListOrder;
        for (int i = 1; i < racers->count(); ++i) {
            // Full-width spaces (the separator and the padding) are removed so list texts and
            // offered names compare equal.
            inListOrder << racers->itemText(i).remove(QChar(u'　'));
        }
        QStringList offeredNames = offered(completer);
        for (QString& text : offeredNames) {
            // The part before the two spaces is the name.
            text = text.section(QStringLiteral("  "), 0, 0).remove(QChar(u'　'));
        }
        EXPECT_EQ(offeredNames, inListOrder);

        // Choosing one: by the mouse for odd boats, by the keys for even ones.
        retype(line, u("けん"));
        ASSERT_EQ(offered(completer), QStringList{u("いずみ　けん  4003")});
        QAbstractItemView* popup = completer->popup();
        ASSERT_TRUE(popup->isVisible());
        const QModelIndex first = popup->model()->index(0, 0);
        // Odd boats choose with a mouse click on the first row; even boats press Down to select it
        // and then Return.
        if (boat % 2 == 1) {
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, Qt::NoModifier,
                              popup->visualRect(first).center());
        } else {
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        }
        EXPECT_FALSE(popup->isVisible());
        // As choosing the name from the list: its text, its item and its racer.
        EXPECT_EQ(racers->currentText(), u("いずみ　けん　　"));
        EXPECT_EQ(racers->currentIndex(), racerRow(f, boat, 2));
        EXPECT_EQ(f->sheet().boat(boat).racerLine, lines[2]);
    }
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
}

TEST_F(PredictionSheetForm, ANewSheetPredictsTheStadiumMessage) {
    TForm4* f = openWithData();
    chooseRow(list(f, 1), racerRow(f, 1, 0));
    test::click(child<QPushButton>(f, "Button1"));
    QLabel* result = child<QLabel>(f, "Label16");
    EXPECT_EQ(result->text(), u("競艇場のデータが入力されていません。選択してください。"));
    EXPECT_TRUE(result->isEnabled());
    EXPECT_FALSE(result->isHidden());
    EXPECT_TRUE(child<QLabel>(f, "Label15")->isEnabled());
    // The courseFactor of a new sheet is all zero, so every score multiplies to 0 and the ranking
    // stays in boat order.
    EXPECT_EQ(f->sheet().scores, Factors{});  // no factors computed: every score 0
    EXPECT_EQ(f->sheet().ranking, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(recorder.messages.isEmpty());
}

// Pixels of a widget drawn in (nearly) pure red.
int redPixels(QWidget* w) {
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(PredictionSheetForm, TheResultLabelsAreGreyedWhileDisabled) {
    TForm4* f = openWithData();
    f->show();
    for (const char* name : {"Label15", "Label16"}) {
        QLabel* label = child<QLabel>(f, name);
        EXPECT_FALSE(label->isEnabled()) << name;
        // The active and inactive text colours are red, but the disabled colour must not be, so a
        // disabled label draws no red pixels.
        EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), colors::red);
        EXPECT_EQ(label->palette().color(QPalette::Inactive, QPalette::WindowText), colors::red);
        EXPECT_NE(label->palette().color(QPalette::Disabled, QPalette::WindowText), colors::red)
            << name;
        EXPECT_EQ(redPixels(label), 0) << name << " draws red while disabled";
    }
    // Predicting enables both labels, so their red text is drawn.
    test::click(child<QPushButton>(f, "Button1"));
    for (const char* name : {"Label15", "Label16"}) {
        QLabel* label = child<QLabel>(f, name);
        EXPECT_TRUE(label->isEnabled()) << name;
        EXPECT_GT(redPixels(label), 20) << name << " is not red once enabled";
    }
}

TEST_F(PredictionSheetForm, ChoosingStadiumAndRacersPredictsAnOrder) {
    TForm4* f = openWithData();
    // The written win counts make every factor 1.0 at 住之江.
    chooseText(list(f, 7), "住之江");  // every factor 1.0
    EXPECT_EQ(f->sheet().courseFactor, Factors({1, 1, 1, 1, 1, 1}));
    chooseText(list(f, 8), "１R");
    for (int k = 1; k <= 6; ++k) {
        // Boat k gets racer k − 1, so the boats receive different racers.
        chooseRow(list(f, k), racerRow(f, k, static_cast<std::size_t>(k - 1)));
    }
    // Rates 600, 500, 700, 300, 400, 200 for boats 1 to 6.
    test::click(child<QPushButton>(f, "Button1"));
    // Sorting the rates 700, 600, 500, 400, 300, 200 in descending order gives boats 3, 1, 2, 5,
    // 4, 6.
    EXPECT_EQ(child<QLabel>(f, "Label16")->text(), QStringLiteral("3,1,2,5,4,6"));
    EXPECT_FALSE(child<QLabel>(f, "Label16")->isHidden());

    // A strong motor on boat 6 and the slider of boat 3 at 0 change the order; the second
    // press gives the same order as the first.
    test::typeText(edit(f, 6), QStringLiteral("200"));
    // With its correction at 0, boat 3 drops to the last place.
    slider(f, 3)->setValue(0);
    test::click(child<QPushButton>(f, "Button1"));
    EXPECT_EQ(child<QLabel>(f, "Label16")->text(), QStringLiteral("6,1,2,5,4,3"));
    // A second press must give the same order. The motor is pulled toward the average only for the
    // computation; the stored figure stays 200.
    test::click(child<QPushButton>(f, "Button1"));
    EXPECT_EQ(child<QLabel>(f, "Label16")->text(), QStringLiteral("6,1,2,5,4,3"));
    EXPECT_EQ(f->sheet().boat(6).motorFigure, 200.0f);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();

    // ファイル入力 hides the result and the save message.
    test::click(child<QPushButton>(f, "Button4"));
    for (const char* name : {"Label15", "Label16", "Label29"}) {
        EXPECT_TRUE(child<QLabel>(f, name)->isHidden()) << name;
        EXPECT_FALSE(child<QLabel>(f, name)->isEnabled()) << name;
    }
}

// A new workspace after the import of one day (11 stadiums): every stadium can be chosen and
// predicted; those without races have the factors 1.0.
TEST_F(PredictionSheetForm, ANewWorkspaceWithOneDayImportedPredictsAtEveryStadium) {
    // A new workspace: racer file, an empty stats file for each stadium, and one day's archive.
    ws.writeLines("kdata.txt", test::sheetRacerLines());
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        saveAll(StadiumStats{}, stadiumFilePath(ws.path(), s));
    }
    ws.write("k191031.lzh", test::fixture("archives/k191031.lzh"));
    StadiumStats shared;
    // The import updates the stadium files. Its summary lists the stadiums that raced that day as
    // byte names.
    const ImportSummary day = importRaceResults(ws.file("k191031.lzh"), ws.path(), shared, {});
    ASSERT_EQ(day.stadiums.size(), 11u);
    TForm4* f = open();
    for (int k = 1; k <= 6; ++k) {
        chooseRow(list(f, k), racerRow(f, k, static_cast<std::size_t>(k - 1)));
    }
    for (int row = 0; row < list(f, 7)->count(); ++row) {
        // Byte names are needed so they can be matched against day.stadiums.
        const std::string name = list(f, 7)->itemData(row, kBytesRole).toByteArray().toStdString();
        chooseRow(list(f, 7), row);
        test::click(child<QPushButton>(f, "Button1"));
        EXPECT_TRUE(recorder.messages.isEmpty())
            << cp932ToUtf8(name) << ": " << recorder.messages.join(u'|').toStdString();
        recorder.messages.clear();
        // Stadiums with imported races must have factors other than 1.0; all the others keep 1.0.
        const bool raced =
            std::find(day.stadiums.begin(), day.stadiums.end(), name) != day.stadiums.end();
        if (raced) {
            EXPECT_NE(f->sheet().courseFactor, Factors({1, 1, 1, 1, 1, 1})) << cp932ToUtf8(name);
        } else {
            EXPECT_EQ(f->sheet().courseFactor, Factors({1, 1, 1, 1, 1, 1})) << cp932ToUtf8(name);
        }
        // Five commas mean six boat numbers were shown.
        EXPECT_EQ(child<QLabel>(f, "Label16")->text().count(u','), 5) << cp932ToUtf8(name);
    }
}

TEST_F(PredictionSheetForm, FilledSheetScreenshot) {
    TForm4* f = openWithData();
    chooseText(list(f, 7), "江戸川");
    chooseText(list(f, 8), "１２R");
    chooseText(list(f, 9), "追い風５ｍ以上");
    for (int k = 1; k <= 6; ++k) {
        chooseRow(list(f, k), racerRow(f, k, static_cast<std::size_t>(k - 1)));
        // Row 6 − k reverses the courses: boat 1 takes row 5 and boat 6 takes row 0.
        chooseRow(list(f, 9 + k), 6 - k);
        // Motors run from 33.5 to 48.5 in steps of 3; boats run from 39 down to 29 in steps of 2.
        test::typeText(edit(f, k), QString::number(30 + 3 * k) + QStringLiteral(".5"));
        test::typeText(edit(f, 6 + k), QString::number(41 - 2 * k));
    }
    // Row 0 is 欠場, which leaves boat 4 empty.
    chooseRow(list(f, 4), 0);  // 欠場
    // The sliders are set to both ends of their 0–10 range.
    slider(f, 2)->setValue(10);
    slider(f, 5)->setValue(0);
    test::click(child<QPushButton>(f, "Button1"));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    test::saveScreenshot(f, QStringLiteral("TForm4"));
}

TEST_F(PredictionSheetForm, WithoutRacerFileTheSheetStaysEmpty) {
    test::writeStadiumWins(ws, exampleWins);
    // A racer table already held in AppData. The form reports the missing file but leaves this
    // table unchanged.
    data.racers = parseRacerTable(test::sheetRacerLines().front());  // kept as it is
    TForm4* f = open();
    EXPECT_EQ(recorder.messages, QStringList{u("ファイルが見つかりません.")});
    EXPECT_EQ(f->sheet(), PredictionSheet{});
    EXPECT_EQ(data.racers.count(), 1u);
    // All 15 lists stay empty, yet the wind list and course list 13 still show their default
    // texts.
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(list(f, n)->count(), 0) << n;
    }
    EXPECT_EQ(list(f, 9)->currentText(), u("無風"));
    EXPECT_EQ(list(f, 13)->currentText(), u("４コース"));
    EXPECT_EQ(list(f, 1)->currentText(), QString());

    // The sheet still works with what it has: a typed racer of the old table, a slider moved.
    recorder.messages.clear();
    // Typing the name of the old table still finds its racer line.
    test::typeText(list(f, 2)->lineEdit(), fromCp932(data.racers.names[0]));
    EXPECT_EQ(f->sheet().boat(2).racerLine, data.racers.lines[0]);
    // Boat 2's correction is empty because no slider has moved, so the prediction fails and
    // Label16 stays hidden.
    test::click(child<QPushButton>(f, "Button1"));
    // Its correction is empty until the slider moves.
    EXPECT_EQ(recorder.messages, QStringList{u("'' は浮動小数点数ではありません.")});
    EXPECT_TRUE(child<QLabel>(f, "Label16")->isHidden());
    recorder.messages.clear();
    // Moving the slider sets the correction. The prediction then succeeds but shows the stadium
    // message, because no factors have been computed.
    slider(f, 2)->setValue(4);
    test::click(child<QPushButton>(f, "Button1"));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    EXPECT_EQ(child<QLabel>(f, "Label16")->text(),
              u("競艇場のデータが入力されていません。選択してください。"));
}

TEST_F(PredictionSheetForm, LeavingDestroysTheSheetAndEnablesTheOpener) {
    ws.writeLines("kdata.txt", test::sheetRacerLines());
    TForm4* f = open();
    f->show();
    QPointer<TForm4> sheet = f;
    test::click(child<QPushButton>(f, "Button2"));
    // The form disappears only once events have been processed, so the QPointer is checked after
    // this call.
    test::processEvents();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(opener->isEnabled());
}

TEST_F(PredictionSheetForm, DestroyingTheSheetWhileTheStadiumListHasTheFocus) {
    TForm4* f = openWithData();
    ASSERT_TRUE(activate(f));
    QTest::mouseClick(list(f, 7)->lineEdit(), Qt::LeftButton);
    test::typeText(list(f, 7)->lineEdit(), u("桐生"));
    recorder.messages.clear();
    // Destroying the form takes the focus away from the stadium list; that must not report
    // anything.
    delete f;
    test::processEvents();
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(PredictionSheetForm, TheMainMenuCreatesOneHiddenSheetAndOpensANewOneEachTime) {
    ws.writeLines("kdata.txt", test::sheetRacerLines());
    // Starting up creates one hidden sheet for the main menu.
    auto form1 = startUp(data);
    EXPECT_TRUE(recorder.messages.isEmpty());
    auto sheets = form1->findChildren<TForm4*>();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_FALSE(sheets.front()->isVisible());
    // The predict action is the third action of menu N1; each trigger opens a new visible sheet.
    QAction* predict = child<QMenu>(form1.get(), "N1")->actions().at(2);
    EXPECT_EQ(predict->objectName(), QStringLiteral("N4"));
    predict->trigger();
    predict->trigger();
    sheets = form1->findChildren<TForm4*>();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_TRUE(sheets[1]->isVisible());
    EXPECT_TRUE(sheets[2]->isVisible());
    // The newest sheet starts with the same defaults and racer list as one opened directly.
    EXPECT_EQ(sheets[2]->sheet().boat(1).correction, "5");
    EXPECT_EQ(list(sheets[2], 1)->count(), 7);
}

TEST_F(PredictionSheetForm, TheDemoWorkspacePredictsAnOrder) {
    // The demo tool fills the workspace and must exit with status 0.
    ASSERT_EQ(QProcess::execute(QString::fromUtf8(KYOTEI_DEMO_TOOL),
                                {QString::fromStdString(ws.path().string())}),
              0);
    test::writeStadiumWins(ws, [](const Stadium& s) {
        // The counts vary with the stadium's file position p, so different stadiums get different
        // factors.
        const std::int32_t p = s.filePosition;
        return Wins{400 + 3 * p, 180 - p, 130 + p, 110, 90 + (p % 5), 60};
    });
    TForm4* f = open();
    ASSERT_TRUE(recorder.messages.isEmpty());
    ASSERT_GT(list(f, 1)->count(), 6);
    chooseText(list(f, 7), "住之江");
    for (int k = 1; k <= 6; ++k) {
        chooseRow(list(f, k), 10 * k);
    }
    // predictRace writes scores and ranking into the sheet it is given, so it runs on a copy and
    // the form's own sheet is left alone.
    PredictionSheet copy = f->sheet();
    const PredictionResult expected = predictRace(copy, sj("住之江"));
    test::click(child<QPushButton>(f, "Button1"));
    const QString shown = child<QLabel>(f, "Label16")->text();
    EXPECT_EQ(shown.toStdString(), expected.labelText);
    QStringList numbers = shown.split(u',');
    // After sorting, the shown order must be a permutation of the six boat numbers.
    numbers.sort();
    EXPECT_EQ(numbers.join(u','), QStringLiteral("1,2,3,4,5,6"));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
}

}  // namespace
}  // namespace kyotei::app
