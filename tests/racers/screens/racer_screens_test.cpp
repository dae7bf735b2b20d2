// The racer screens driven through their real widgets: the browser (TForm3), the profile
// (TForm6), the update screen (TForm2) and the file chooser (TForm5), and their menu items.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <array>

#include "app/main_menu_form.h"
#include "prediction/screens/prediction_sheet_form.h"
#include "racers/screens/racer_browser_form.h"
#include "racers/screens/racer_file_chooser_form.h"
#include "racers/screens/racer_profile_form.h"
#include "racers/screens/racer_races_form.h"
#include "racers/screens/racer_update_form.h"
#include "races/generated_days.h"
#include "races/racer_races.h"
#include "samples/racer_lines.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"
#include "ui/screens.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

using test::child;
using test::sj;

// Reported when the mouse lands on the list's empty area while no entry is selected; the index
// shown is -1.
const QString kListError = QStringLiteral("リストのインデックスが範囲を超えています (-1)");

QString labelText(const QWidget* form, const char* name) {
    return child<QLabel>(form, name)->text();
}

// Includes rows hidden by the search box; visibleTexts skips them.
QStringList itemTexts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}

int rowOf(const QListWidget* list, const QString& text, int nth = 0) {
    for (int row = 0; row < list->count(); ++row) {
        // nth only counts down on a matching text because of &&, so nth = 1 returns the second row
        // with that text.
        if (list->item(row)->text() == text && nth-- == 0) {
            return row;
        }
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    return -1;
}

// Presses and releases the left button over entry `row`, as a user picks it.
void pick(QListWidget* list, int row) {
    // Scrolling first keeps the item's rectangle inside the viewport, so the click reaches the
    // item.
    list->scrollToItem(list->item(row));
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Presses and releases the left button on the empty area below the last entry.
void pickBelowTheEntries(QListWidget* list) {
    // Three pixels above the viewport's bottom edge; the assertion stops the test if an entry sits
    // there.
    const QPoint at(10, list->viewport()->height() - 3);
    ASSERT_FALSE(list->indexAt(at).isValid());
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void press(const QWidget* form, const char* button) {
    test::click(child<QPushButton>(form, button));
}

template <class Form>
QList<Form*> screensOf(const QWidget* owner) {
    // Direct children only: screens are children of their opener, so a profile opened from a
    // browser counts under that browser and not under the browser's owner.
    return owner->findChildren<Form*>(QString(), Qt::FindDirectChildrenOnly);
}

QString shown(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

struct RacerWorkspace : test::TempWorkspace {
    RacerWorkspace() {
        writeLines("kdata.txt",
                   {
                       samples::racerLine({.number = "4001", .name = "青波　一郎", .age = "30"}),
                       samples::racerLine({.number = "4002", .name = "白浜　翔", .age = "25"}),
                       samples::racerLine({.number = "4003", .name = "赤井　次郎", .age = "41"}),
                       samples::racerLine({.number = "4004", .name = "白浜　翔", .age = "52"}),
                       samples::racerLine({.number = "4005", .name = "石田　三郎", .age = "36"}),
                   });
        data.workspace = path();
    }
    AppData data;
    // Parent of the screens these tests open, so they are destroyed with the workspace.
    QWidget opener;
};

TEST(RacerBrowser, ListsEveryRacerWithItsNameBytesInTheSheetsOrder) {
    RacerWorkspace ws;
    ws.writeLines("kdata.txt",
                  {
                      samples::racerLine({.number = "4001", .name = "青波　一郎", .age = "30"}),
                      samples::racerLine({.number = "4002", .name = "うみ　たろう"}),
                      samples::racerLine({.number = "4003", .name = "白浜　翔", .age = "25"}),
                      samples::racerLine({.number = "4004", .name = "あおい　はな"}),
                      samples::racerLine({.number = "4005", .name = "白浜　翔", .age = "52"}),
                      samples::racerLine({.number = "4006", .name = "いずみ　けん"}),
                  });
    test::ErrorRecorder errors;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    const QStringList listed = itemTexts(list);
    ASSERT_EQ(listed.size(), 6);
    // Kana by the syllabary: あ, い, う.
    EXPECT_LT(listed.indexOf(shown("あおい　はな　　")), listed.indexOf(shown("いずみ　けん　　")));
    EXPECT_LT(listed.indexOf(shown("いずみ　けん　　")), listed.indexOf(shown("うみ　たろう　　")));
    for (int row = 0; row < list->count(); ++row) {
        // kBytesRole holds the 16 raw name bytes; decoding them must give the shown text.
        const std::string bytes = list->item(row)->data(kBytesRole).toByteArray().toStdString();
        EXPECT_EQ(bytes.size(), 16u);
        EXPECT_EQ(fromCp932(bytes), list->item(row)->text());
    }
    // The same order as the racer lists of a prediction sheet (after its "欠場").
    auto* sheet = openScreen<TForm4>(&ws.opener, ws.data);
    const auto* racers = child<QComboBox>(sheet, "ComboBox1");
    QStringList sheetOrder;
    // Index 0 is skipped because the sheet's list starts with its 欠場 entry.
    for (int i = 1; i < racers->count(); ++i) {
        sheetOrder << racers->itemText(i);
    }
    EXPECT_EQ(listed, sheetOrder);
    EXPECT_EQ(ws.data.racers.count(), 6u);
    // Opening the browser picks nothing.
    EXPECT_TRUE(form3->selectedName().empty());
    EXPECT_EQ(errors.messages.size(), 0) << errors.messages.join(u'|').toStdString();
}

TEST(RacerBrowser, EmptiesTheTableBeforeLoading) {
    RacerWorkspace ws;
    // A stale table with one racer: if the load appended to it, 6 would be counted instead of 5.
    ws.data.racers = parseRacerTable("9999OLD RACER\r\n");
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    EXPECT_EQ(ws.data.racers.count(), 5u);
    EXPECT_EQ(child<QListWidget>(form3, "ListBox1")->count(), 5);
}

TEST(RacerBrowser, EitherDuplicateShowsTheOneFirstInTheFile) {
    RacerWorkspace ws;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    for (const int nth : {0, 1}) {
        // Both duplicate rows give the same name bytes, and the profile always shows 25 歳, the
        // first such racer in kdata.txt.
        pick(list, rowOf(list, shown("白浜　翔　　　　"), nth));
        EXPECT_EQ(form3->selectedName(), sj("白浜　翔　　　　"));
        press(form3, "Button1");
        const auto profiles = screensOf<TForm6>(form3);
        // Each press opens a further profile, so the count grows by one per round.
        ASSERT_EQ(profiles.size(), nth + 1);
        EXPECT_EQ(labelText(profiles.back(), "Label7"), QStringLiteral("25 歳"));
    }
}

TEST(RacerBrowser, ShowWithNothingPickedOpensTheEmptyProfile) {
    RacerWorkspace ws;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    press(form3, "Button1");
    const auto profiles = screensOf<TForm6>(form3);
    ASSERT_EQ(profiles.size(), 1);
    TForm6* form6 = profiles.front();
    EXPECT_TRUE(form6->isVisible());
    // With no racer, each label shows only its fixed text around empty values.
    const std::pair<const char*, QString> expected[] = {
        {"Label3", QString()},
        {"Label9", QStringLiteral(" 年月日")},
        {"Label5", QStringLiteral("女性")},
        {"Label7", QStringLiteral(" 歳")},
        {"Label15", QString()},
        {"Label11", QStringLiteral(" Ｋｇ")},
        {"Label33", QStringLiteral("　型")},
        {"Label13", QString()},
        {"Label21", QStringLiteral(".")},
        {"Label35", QStringLiteral("　回")},
        {"Label37", QStringLiteral("　回")},
        {"Label19", QStringLiteral(".秒")},
        {"Label23", QStringLiteral(". ％")},
        {"Label24", QStringLiteral(". ％")},
        {"Label25", QStringLiteral(". ％")},
        {"Label29", QStringLiteral(". ％")},
        {"Label30", QStringLiteral(". ％")},
        {"Label31", QStringLiteral(". ％")},
    };
    for (const auto& [name, text] : expected) {
        EXPECT_EQ(labelText(form6, name), text) << name;
    }
}

// Each profile keeps the racer it was opened for; a later pick in the browser does not change an
// open profile.
TEST(RacerBrowser, AProfileKeepsItsRacerAfterTheBrowserShowsAnother) {
    RacerWorkspace ws;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    pick(list, rowOf(list, shown("青波　一郎　　　")));
    press(form3, "Button1");
    pick(list, rowOf(list, shown("石田　三郎　　　")));
    press(form3, "Button1");
    const auto profiles = screensOf<TForm6>(form3);
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_EQ(labelText(profiles[0], "Label3"), shown("青波　一郎　　　"));
    EXPECT_EQ(labelText(profiles[0], "Label7"), QStringLiteral("30 歳"));
    EXPECT_EQ(labelText(profiles[1], "Label3"), shown("石田　三郎　　　"));
    EXPECT_EQ(labelText(profiles[1], "Label7"), QStringLiteral("36 歳"));
    EXPECT_TRUE(profiles[0]->isVisible() && profiles[1]->isVisible());
}

TEST(RacerBrowser, MouseOnTheEmptyAreaWithNothingSelectedIsTheListError) {
    RacerWorkspace ws;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    // Recording starts after opening, so only errors from the click are counted.
    test::ErrorRecorder errors;
    pickBelowTheEntries(child<QListWidget>(form3, "ListBox1"));
    EXPECT_EQ(errors.messages, QStringList({kListError, kListError}));  // press and release
    EXPECT_TRUE(form3->selectedName().empty());
}

TEST(RacerBrowser, MouseOnTheEmptyAreaKeepsThePick) {
    RacerWorkspace ws;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    pick(list, rowOf(list, shown("赤井　次郎　　　")));
    test::ErrorRecorder errors;
    // With an entry already picked, the empty-area click reports nothing and keeps the pick.
    pickBelowTheEntries(list);
    EXPECT_TRUE(errors.messages.isEmpty());
    EXPECT_EQ(form3->selectedName(), sj("赤井　次郎　　　"));
}

TEST(RacerBrowser, TheKeyboardMovesTheHighlightThatShowShows) {
    RacerWorkspace ws;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    pick(list, rowOf(list, shown("赤井　次郎　　　")));
    // The row below the pick; the assertion ensures the pick is not the last entry.
    const int next = list->currentRow() + 1;
    ASSERT_LT(next, list->count());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), next);
    // selectedName follows the keyboard highlight, not only mouse picks.
    EXPECT_EQ(form3->selectedName(),
              list->item(next)->data(kBytesRole).toByteArray().toStdString());
    press(form3, "Button1");
    EXPECT_EQ(labelText(screensOf<TForm6>(form3).front(), "Label3"), list->item(next)->text());
}

TEST(RacerBrowser, DoubleClickAndEnterOpenTheProfileOfTheHighlightedRacer) {
    RacerWorkspace ws;
    test::ErrorRecorder errors;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    // Enter on a list that highlights nothing opens nothing.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(screensOf<TForm6>(form3).isEmpty());

    // A double-click: the first click picks, the second opens.
    const int row = rowOf(list, shown("石田　三郎　　　"));
    pick(list, row);
    EXPECT_TRUE(screensOf<TForm6>(form3).isEmpty());
    // QTest's double-click sends no press, so one is sent first to match a real double-click.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(screensOf<TForm6>(form3).size(), 1);
    EXPECT_EQ(labelText(screensOf<TForm6>(form3).back(), "Label7"), QStringLiteral("36 歳"));

    // Highlighting by code with no click, then Enter, opens that racer.
    list->setCurrentRow(rowOf(list, shown("青波　一郎　　　")));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(screensOf<TForm6>(form3).size(), 2);
    EXPECT_EQ(labelText(screensOf<TForm6>(form3).back(), "Label7"), QStringLiteral("30 歳"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
}

// The search box hides rows instead of removing them, so only rows not hidden count as found.
QStringList visibleTexts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->isRowHidden(row)) {
            texts << list->item(row)->text();
        }
    }
    return texts;
}

TEST(RacerBrowser, TheSearchBoxFindsByANamePartOrTheNumber) {
    RacerWorkspace ws;
    test::ErrorRecorder errors;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    auto* search = child<QLineEdit>(form3, "Edit1");
    EXPECT_LT(search->y(), list->y());  // above the list
    const QStringList all = itemTexts(list);

    struct Case {
        const char* typed;
        QStringList found;
    };
    // "赤井次" matches though the name has a full-width space between 赤井 and 次郎, and "井 次郎" with a
    // half-width space matches too.
    const Case cases[] = {
        {"白浜", {shown("白浜　翔　　　　"), shown("白浜　翔　　　　")}},
        {"赤井次", {shown("赤井　次郎　　　")}},  // the name's spaces left out
        {"井 次郎", {shown("赤井　次郎　　　")}},
        {"4005", {shown("石田　三郎　　　")}},
        {"４００", all},  // full-width digits begin every number
        {"郎", {}},       // filled below: every 郎
        {"松", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Box and selection are emptied each time, so any highlight seen comes from this search
        // alone.
        search->clear();
        list->clearSelection();
        test::typeText(search, QString::fromUtf8(c.typed));
        QStringList expected = c.found;
        // For 郎 the expected rows are every listed name holding 郎, kept in list order.
        if (std::string_view(c.typed) == "郎") {
            for (const QString& name : all) {
                if (name.contains(u'郎')) {
                    expected << name;
                }
            }
        }
        EXPECT_EQ(visibleTexts(list), expected);
        // The first racer found is highlighted, ready for 表示; nothing found, nothing is.
        if (expected.isEmpty()) {
            EXPECT_TRUE(list->selectedItems().isEmpty());
            EXPECT_TRUE(form3->selectedName().empty());
        } else {
            ASSERT_EQ(list->selectedItems().size(), 1);
            EXPECT_EQ(list->selectedItems().front()->text(), expected.front());
            EXPECT_EQ(fromCp932(form3->selectedName()), expected.front());
        }
    }
    // Enter in the search box opens the profile of the highlighted racer.
    search->clear();
    test::typeText(search, QStringLiteral("4005"));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(screensOf<TForm6>(form3).size(), 1);
    EXPECT_EQ(labelText(screensOf<TForm6>(form3).back(), "Label7"), QStringLiteral("36 歳"));

    // A highlight the search still shows stays; emptying the box shows every racer again.
    pick(list, rowOf(list, shown("石田　三郎　　　")));
    // Clearing the box shows every row again without losing the pick made while filtered.
    search->clear();
    EXPECT_EQ(visibleTexts(list), all);
    EXPECT_EQ(fromCp932(form3->selectedName()), shown("石田　三郎　　　"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
}

TEST(RacerBrowser, MissingRacerFileIsReportedAndTheEmptyBrowserShown) {
    test::TempWorkspace ws;
    AppData data;
    data.workspace = ws.path();
    data.racers = parseRacerTable("9999OLD RACER\r\n");
    QWidget opener;
    test::ErrorRecorder errors;
    TForm3* form3 = openScreen<TForm3>(&opener, data);
    // The failed load is reported, but the browser still opens with an empty list.
    EXPECT_EQ(errors.messages, QStringList({QStringLiteral("ファイルが見つかりません.")}));
    EXPECT_TRUE(form3->isVisible());
    EXPECT_EQ(child<QListWidget>(form3, "ListBox1")->count(), 0);
    EXPECT_EQ(data.racers.count(), 0u);  // emptied before the load failed
}

// Each leave button removes only its own screen and leaves its opener alive and enabled.
TEST(RacerScreens, LeaveButtonsDestroyTheirOwnScreenOnly) {
    RacerWorkspace ws;
    QPointer<TForm3> form3 = openScreen<TForm3>(&ws.opener, ws.data);
    press(form3, "Button1");
    QPointer<TForm6> form6 = screensOf<TForm6>(form3).front();
    QPointer<TForm2> form2 = openScreen<TForm2>(&ws.opener, ws.data);
    press(form2, "Button2");
    QPointer<TForm5> form5 = screensOf<TForm5>(form2).front();

    struct Case {
        QPointer<QWidget> screen;
        const char* leave;
        QPointer<QWidget> opener;
    };
    const Case cases[] = {
        {form6.data(), "Button1", form3.data()},
        {form5.data(), "Button2", form2.data()},
        {form3.data(), "Button2", &ws.opener},
        {form2.data(), "Button1", &ws.opener},
    };
    for (const auto& c : cases) {
        press(c.screen, c.leave);
        // Deletion is deferred: the screen still exists right after the click and is gone only
        // after pending events run.
        EXPECT_FALSE(c.screen.isNull());  // destroyed once the click has been handled
        test::processEvents();
        EXPECT_TRUE(c.screen.isNull()) << c.leave;
        ASSERT_FALSE(c.opener.isNull());
        EXPECT_TRUE(c.opener->isEnabled());
    }
}

TEST(RacerScreens, LeavingTheBrowserDestroysItsProfiles) {
    RacerWorkspace ws;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    press(form3, "Button1");
    QPointer<TForm6> form6 = screensOf<TForm6>(form3).front();
    press(form3, "Button2");
    // Profiles are children of the browser, so they go when it is destroyed after events run.
    test::processEvents();
    EXPECT_TRUE(form6.isNull());
    EXPECT_EQ(ws.data.racers.count(), 5u);  // the table outlives the browser
}

TEST(RacerProfileScreen, FontsColoursAndNoOverlap) {
    RacerWorkspace ws;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    pick(list, rowOf(list, shown("青波　一郎　　　")));
    press(form3, "Button1");
    TForm6* form6 = screensOf<TForm6>(form3).front();
    EXPECT_EQ(form6->windowTitle(), QStringLiteral("選手データ表示"));
    EXPECT_EQ(form6->palette().color(QPalette::Window), colors::white);
    const QStringList mincho = {QStringLiteral("Label34"), QStringLiteral("Label35"),
                                QStringLiteral("Label36"), QStringLiteral("Label37")};
    const auto labels = form6->findChildren<QLabel*>();
    // 37 labels: the four listed in mincho use kMincho, the rest kGothic, and all are bold.
    EXPECT_EQ(labels.size(), 37);
    for (const QLabel* label : labels) {
        const QString name = label->objectName();
        const QString family =
            mincho.contains(name) ? QString::fromUtf16(kMincho) : QString::fromUtf16(kGothic);
        EXPECT_EQ(label->font().family(), family) << name.toStdString();
        EXPECT_TRUE(label->font().bold()) << name.toStdString();
        EXPECT_LE(label->geometry().right(), form6->width()) << name.toStdString();
        // Every pair is compared, so no two labels may overlap anywhere on the form.
        for (const QLabel* other : labels) {
            if (other != label) {
                EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                    << name.toStdString() << " overlaps " << other->objectName().toStdString();
            }
        }
    }
    // Captions are italic and black; values navy and upright.
    EXPECT_TRUE(child<QLabel>(form6, "Label18")->font().italic());
    EXPECT_FALSE(child<QLabel>(form6, "Label19")->font().italic());
    EXPECT_EQ(child<QLabel>(form6, "Label19")->palette().color(QPalette::WindowText), colors::navy);
    EXPECT_EQ(child<QLabel>(form6, "Label18")->palette().color(QPalette::WindowText),
              colors::black);
    // QFontInfo gives the font actually used, so the two families must resolve to different
    // installed fonts, not just differ by name.
    const QFontInfo minchoInfo(child<QLabel>(form6, "Label35")->font());
    EXPECT_NE(minchoInfo.family(), QFontInfo(child<QLabel>(form6, "Label19")->font()).family());
    EXPECT_EQ(labelText(form6, "Label3"), shown("青波　一郎　　　"));
    EXPECT_EQ(labelText(form6, "Label9"), QStringLiteral("H 01年01月01日"));
    test::saveScreenshot(form6, QStringLiteral("TForm6"));
}

TEST(RacerProfileScreen, LatestRacesListTheRacersRacesAsTheCommandLineDoes) {
    const test::GeneratedWorkspace generated;
    AppData data;
    data.workspace = generated.ws.path();
    QWidget opener;
    test::ErrorRecorder errors;
    TForm3* form3 = openScreen<TForm3>(&opener, data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    // Picks racer 4001 by its name: the 16 bytes from offset 4 of its kdata line, decoded.
    pick(list, rowOf(list, fromCp932(generated.kdata.at("4001").substr(4, 16))));
    press(form3, "Button1");
    TForm6* form6 = screensOf<TForm6>(form3).front();
    EXPECT_EQ(child<QPushButton>(form6, "Button2")->text(), QStringLiteral("直近成績"));
    press(form6, "Button2");
    const auto lists = screensOf<TRacerRacesForm>(form6);
    ASSERT_EQ(lists.size(), 1);
    const TRacerRacesForm* races = lists.front();
    EXPECT_EQ(races->windowTitle(), QStringLiteral("直近成績"));
    EXPECT_EQ(labelText(races, "Label2"), QStringLiteral("選手1  (登録番号 4001)"));

    const auto* grid = child<QTableWidget>(races, "StringGrid1");
    std::vector<RacerRaceCells> shownRows;
    RacerRaceCells heads;
    for (int c = 0; c < grid->columnCount(); ++c) {
        heads[static_cast<std::size_t>(c)] = grid->horizontalHeaderItem(c)->text().toStdString();
    }
    EXPECT_EQ(heads, racerRaceHeader());
    // Reads every grid cell back as text so the rows can be compared with the command-line output.
    for (int r = 0; r < grid->rowCount(); ++r) {
        RacerRaceCells& cells = shownRows.emplace_back();
        for (int c = 0; c < grid->columnCount(); ++c) {
            cells[static_cast<std::size_t>(c)] = grid->item(r, c)->text().toStdString();
        }
    }
    std::vector<RacerRaceCells> expected;
    // The screen must show the same rows latestRacesOf gives for 4001, converted with
    // racerRaceCells.
    for (const RacerRaceRow& row : latestRacesOf(generated.ws.path(), "4001")) {
        expected.push_back(racerRaceCells(row));
    }
    EXPECT_EQ(shownRows.size(), static_cast<std::size_t>(kDefaultRacerRaces));
    EXPECT_EQ(shownRows, expected);
    // Label3 stays hidden while there are races to show.
    EXPECT_FALSE(child<QLabel>(races, "Label3")->isVisible());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    // Every direct child must lie inside the form.
    for (const QWidget* w : races->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(races->rect().contains(w->geometry())) << w->objectName().toStdString();
    }
    test::saveScreenshot(const_cast<TRacerRacesForm*>(races), QStringLiteral("TRacerRacesForm"));
    // Button1 closes the list, which is gone once events have run.
    press(races, "Button1");
    test::processEvents();
    EXPECT_TRUE(screensOf<TRacerRacesForm>(form6).isEmpty());
}

TEST(RacerProfileScreen, LatestRacesWithoutTheDatabaseOrItsRaces) {
    RacerWorkspace ws;
    test::ErrorRecorder errors;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    auto* list = child<QListWidget>(form3, "ListBox1");
    pick(list, rowOf(list, shown("青波　一郎　　　")));
    press(form3, "Button1");
    TForm6* form6 = screensOf<TForm6>(form3).front();
    press(form6, "Button2");
    // Without kyotei.db the press reports an error and opens no list.
    EXPECT_EQ(
        errors.messages,
        QStringList({QStringLiteral("kyotei.db がありません。競走成績を取り込むと作られます.")}));
    EXPECT_TRUE(screensOf<TRacerRacesForm>(form6).isEmpty());
    // Asking for races must not create the database.
    EXPECT_FALSE(ws.exists("kyotei.db"));

    RaceDatabase{ws.path()};  // created, holding no race yet
    press(form6, "Button2");
    ASSERT_EQ(screensOf<TRacerRacesForm>(form6).size(), 1);
    const TRacerRacesForm* races = screensOf<TRacerRacesForm>(form6).front();
    // With an empty database the list opens with no rows and Label3 states why.
    EXPECT_EQ(child<QTableWidget>(races, "StringGrid1")->rowCount(), 0);
    EXPECT_TRUE(child<QLabel>(races, "Label3")->isVisible());
    EXPECT_EQ(labelText(races, "Label3"),
              QStringLiteral("登録番号 4001 のレースはデータベースにありません"));
    // Still only the first error: the empty result is shown in Label3, not reported.
    EXPECT_EQ(errors.messages.size(), 1);
}

TEST(RacerBrowserScreen, Screenshot) {
    RacerWorkspace ws;
    TForm3* form3 = openScreen<TForm3>(&ws.opener, ws.data);
    EXPECT_EQ(form3->windowTitle(), QStringLiteral("競艇選手データの閲覧"));
    // Fixed layout: the search box ends at y 86 and the list starts 4 pixels below it at 90.
    EXPECT_EQ(form3->size(), QSize(380, 282));
    auto* list = child<QListWidget>(form3, "ListBox1");
    EXPECT_EQ(child<QLineEdit>(form3, "Edit1")->geometry(), QRect(112, 64, 145, 22));
    EXPECT_EQ(list->geometry(), QRect(112, 90, 145, 145));
    pick(list, 2);
    for (const QWidget* w : form3->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(form3->rect().contains(w->geometry())) << w->objectName().toStdString();
    }
    test::saveScreenshot(form3, QStringLiteral("TForm3"));
}

// The update screens over a workspace with kdata.txt, the stadium files and a download.
struct UpdateWorkspace : test::TempWorkspace {
    UpdateWorkspace() {
        // One racer in kdata.txt, four stadium files and a two-racer download fan2404.txt.
        writeLines("kdata.txt", {samples::racerLine({.number = "4001", .name = "青波　一郎"})});
        for (const char* stadium : {"桐生.txt", "津.txt", "びわこ.txt", "大村.txt"}) {
            write(stadium, "0\r\n");
        }
        writeLines("fan2404.txt", {samples::racerLine({.number = "5001", .name = "新人　太郎"}),
                                   samples::racerLine({.number = "5002", .name = "新人　花子"})});
        data.workspace = path();
        // The main form owns every screen opened through its menus.
        form1 = std::make_unique<TForm1>(data);
    }
    // The chooser, opened from the main menu through the update screen, as a user does.
    TForm5* openChooser() {
        // Menu N1's first action opens the update screen, whose Button2 opens the chooser.
        child<QMenu>(form1.get(), "N1")->actions().at(0)->trigger();
        TForm2* form2 = screensOf<TForm2>(form1.get()).back();
        press(form2, "Button2");
        return screensOf<TForm5>(form2).back();
    }
    // Reads every entry; these workspaces hold no folders.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> all;
        for (const auto& name : listing()) {
            all[name] = read(name);
        }
        return all;
    }
    AppData data;
    std::unique_ptr<TForm1> form1;
};

TEST(RacerUpdateScreens, ChooserListsTheTextAndArchiveFilesWhenFirstShown) {
    UpdateWorkspace ws;
    // The .md file and the hidden file must not be listed; the .lzh must be, though its content is
    // no archive.
    ws.write("notes.md", "x");
    ws.write(".hidden.txt", "x");
    ws.write("fan2405.lzh", "x");
    TForm5* form5 = ws.openChooser();
    EXPECT_TRUE(form5->isVisible());
    auto* list = child<QListWidget>(form5, "FileListBox1");
    // Sorted by their CP932 bytes: び (82 D1) < 桐 (8B CB) < 大 (91 E5) < 津 (92 C3).
    const QStringList listed = itemTexts(list);
    EXPECT_EQ(listed, QStringList({QStringLiteral("fan2404.txt"), QStringLiteral("fan2405.lzh"),
                                   QStringLiteral("kdata.txt"), QStringLiteral("びわこ.txt"),
                                   QStringLiteral("桐生.txt"), QStringLiteral("大村.txt"),
                                   QStringLiteral("津.txt")}));
    // Read once: a file added later does not appear, even when the chooser is shown again.
    ws.write("later.txt", "x");
    form5->hide();
    form5->show();
    EXPECT_EQ(itemTexts(list), listed);
    // Label4 keeps its placeholder text until a file is picked.
    EXPECT_EQ(labelText(form5, "Label4"), QStringLiteral("Label4"));
}

TEST(RacerUpdateScreens, DecideInstallsTheRacerFileAndANewBrowserListsIt) {
    UpdateWorkspace ws;
    const std::string download = ws.read("fan2404.txt");
    const std::string previous = ws.read("kdata.txt");
    test::ErrorRecorder errors;
    TForm5* form5 = ws.openChooser();
    auto* list = child<QListWidget>(form5, "FileListBox1");
    // Label5 stays hidden until an install succeeds.
    EXPECT_TRUE(child<QLabel>(form5, "Label5")->isHidden());
    pick(list, rowOf(list, QStringLiteral("fan2404.txt")));
    EXPECT_EQ(form5->chosenFileName(), "fan2404.txt");
    EXPECT_EQ(labelText(form5, "Label4"), QStringLiteral("fan2404.txt"));
    // Button1 installs the picked file, and Label5 reports the two racers of fan2404.txt.
    press(form5, "Button1");
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
    EXPECT_EQ(labelText(form5, "Label5"), QStringLiteral("選手データを更新しました（2 名）"));
    EXPECT_FALSE(child<QLabel>(form5, "Label5")->isHidden());
    // The download stays; kdata.txt.bak is added.
    EXPECT_EQ(ws.listing(),
              (std::vector<std::string>{"fan2404.txt", "kdata.txt", "kdata.txt.bak", "びわこ.txt",
                                        "大村.txt", "桐生.txt", "津.txt"}));
    EXPECT_EQ(ws.read("kdata.txt"), download);
    EXPECT_EQ(ws.read("kdata.txt.bak"), previous);
    // The table in memory is not reloaded.
    EXPECT_TRUE(itemTexts(list).contains(QStringLiteral("fan2404.txt")));

    // Menu N1's second action opens a new browser, which reads the newly installed kdata.txt.
    child<QMenu>(ws.form1.get(), "N1")->actions().at(1)->trigger();
    TForm3* form3 = screensOf<TForm3>(ws.form1.get()).back();
    EXPECT_TRUE(form3->isVisible());
    // In the Japanese order: 花 (か) before 太 (た).
    EXPECT_EQ(itemTexts(child<QListWidget>(form3, "ListBox1")),
              QStringList({shown("新人　花子　　　"), shown("新人　太郎　　　")}));
}

// 決定 checks the chosen file as racer data: anything else is refused with a message naming
// the file (and the line), and every file stays as it was.
TEST(RacerUpdateScreens, DecideRefusesWhatIsNoRacerDataAndChangesNothing) {
    struct Case {
        const char* pickedName;  // nullptr: nothing picked
        QString message;         // empty: installed
        int racers;
    };
    // Messages shown on screen end with a period where the install's own message has none; the
    // layout and archive messages end without one.
    const Case cases[] = {
        {nullptr, QStringLiteral("ファイルが選択されていません."), 0},
        {"memo.txt",
         QStringLiteral("memo.txt の 1 行目は選手データの形ではありません: 11 バイトしかありません "
                        "(154 バイト以上が要ります)"),
         0},
        {"fan2405.lzh",
         QStringLiteral(
             "LZH 書庫 'fan2405.lzh' の 'k200803.txt' が壊れています (CRC が合いません)"),
         0},
        {"kdata.txt", QStringLiteral("'kdata.txt' は現在の選手データです."), 0},
        {"桐生.txt", QStringLiteral("'桐生.txt' は競艇場のデータです."), 0},
        {"fan2404.txt", QString(), 2},
        {"fan2310.lzh", QString(), 3},  // the official archive
    };
    for (const auto& c : cases) {
        const std::string what = c.pickedName ? c.pickedName : "nothing";
        SCOPED_TRACE(what);
        // A fresh workspace per case, so each install or refusal starts from the same files.
        UpdateWorkspace ws;
        ws.write("memo.txt", "hello world\r\n");
        ws.write("fan2405.lzh", test::fixture("archives/k200803_damaged.lzh"));
        ws.write("fan2310.lzh", test::fixture("archives/fan2310.lzh"));
        TForm5* form5 = ws.openChooser();
        auto* list = child<QListWidget>(form5, "FileListBox1");
        if (c.pickedName != nullptr) {
            pick(list, rowOf(list, QString::fromUtf8(c.pickedName)));
        }
        auto expected = ws.contents();
        if (c.message.isEmpty()) {
            // On success the .bak takes the old kdata.txt, and kdata.txt takes the download, or
            // for the archive the text it holds.
            expected["kdata.txt.bak"] = expected["kdata.txt"];
            expected["kdata.txt"] =
                c.racers == 3 ? test::fixture("archives/fan2310.txt") : expected["fan2404.txt"];
        }
        test::ErrorRecorder errors;
        press(form5, "Button1");
        EXPECT_EQ(errors.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(ws.contents(), expected);
        QLabel* done = child<QLabel>(form5, "Label5");
        // Label5 is shown exactly when the install succeeded, and the chooser stays open either
        // way.
        EXPECT_EQ(done->isHidden(), !c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_EQ(done->text(),
                      QStringLiteral("選手データを更新しました（%1 名）").arg(c.racers));
        }
        EXPECT_TRUE(form5->isVisible());
    }
}

TEST(RacerUpdateScreens, KeyboardAndMouseSetTheChosenFile) {
    UpdateWorkspace ws;
    TForm5* form5 = ws.openChooser();
    auto* list = child<QListWidget>(form5, "FileListBox1");
    test::ErrorRecorder errors;
    // Clicking empty space with nothing picked reports the list error for press and release and
    // chooses nothing.
    pickBelowTheEntries(list);
    EXPECT_EQ(errors.messages, QStringList({kListError, kListError}));
    EXPECT_EQ(labelText(form5, "Label4"), QStringLiteral("Label4"));
    EXPECT_TRUE(form5->chosenFileName().empty());

    pick(list, rowOf(list, QStringLiteral("fan2404.txt")));
    list->setFocus();
    // In byte order kdata.txt follows fan2404.txt, so Down moves the choice to it.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(form5->chosenFileName(), "kdata.txt");
    EXPECT_EQ(labelText(form5, "Label4"), QStringLiteral("kdata.txt"));
    // Still only the two errors from the empty-area click.
    EXPECT_EQ(errors.messages.size(), 2);
}

TEST(RacerUpdateScreens, Screenshots) {
    UpdateWorkspace ws;
    TForm5* form5 = ws.openChooser();
    // The chooser's opener is the update screen that opened it.
    auto* form2 = qobject_cast<TForm2*>(form5->opener());
    ASSERT_NE(form2, nullptr);
    EXPECT_EQ(form2->windowTitle(), QStringLiteral("競艇選手データの更新"));
    EXPECT_EQ(form5->windowTitle(), QStringLiteral("Form5"));
    EXPECT_EQ(child<QLabel>(form2, "Label1")->palette().color(QPalette::WindowText), colors::red);
    EXPECT_EQ(child<QListWidget>(form5, "FileListBox1")->geometry(), QRect(328, 104, 225, 145));
    pick(child<QListWidget>(form5, "FileListBox1"), 0);
    for (QWidget* form : {static_cast<QWidget*>(form2), static_cast<QWidget*>(form5)}) {
        for (const QWidget* w :
             form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Separate top-level windows among the children, such as the chooser under the update
            // screen, are skipped from the containment check.
            if (!w->isWindow()) {
                EXPECT_TRUE(form->rect().contains(w->geometry())) << w->objectName().toStdString();
            }
        }
    }
    test::saveScreenshot(form2, QStringLiteral("TForm2"));
    test::saveScreenshot(form5, QStringLiteral("TForm5"));
}

TEST(RacerMenu, StartUpCreatesOneHiddenBrowserThatLoadsTheRacerFile) {
    RacerWorkspace ws;
    test::ErrorRecorder errors;
    // The browser made at start-up stays hidden and has already loaded the five racers.
    auto form1 = startUp(ws.data);
    const auto browsers = screensOf<TForm3>(form1.get());
    ASSERT_EQ(browsers.size(), 1);
    EXPECT_FALSE(browsers.front()->isVisible());
    EXPECT_EQ(child<QListWidget>(browsers.front(), "ListBox1")->count(), 5);
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST(RacerMenu, MenuItemsOpenNewScreensEachTime) {
    RacerWorkspace ws;
    TForm1 form1(ws.data);
    QMenu* menu = child<QMenu>(&form1, "N1");
    // Each trigger makes a new screen, so two rounds give two update screens and two browsers, all
    // visible.
    for (int k = 0; k < 2; ++k) {
        menu->actions().at(0)->trigger();  // 選手データ更新
        menu->actions().at(1)->trigger();  // 選手データ閲覧
    }
    const auto updates = screensOf<TForm2>(&form1);
    const auto browsers = screensOf<TForm3>(&form1);
    ASSERT_EQ(updates.size(), 2);
    ASSERT_EQ(browsers.size(), 2);
    EXPECT_TRUE(updates[0]->isVisible() && updates[1]->isVisible());
    EXPECT_TRUE(browsers[0]->isVisible() && browsers[1]->isVisible());
}

}  // namespace
}  // namespace kyotei::app
