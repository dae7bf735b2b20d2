// "出走表" on the prediction sheet and the race card chooser, driven through their widgets.
#include "prediction/screens/race_card_chooser_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "prediction/screens/prediction_sheet_form.h"
#include "racers/racer_table.h"
#include "samples/racer_lines.h"
#include "sheet_fixture.h"
#include "stadium_files.h"
#include "support/ui_helpers.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

using test::child;
using test::chooseRow;
using test::chooseText;
using test::sj;

// Converts a UTF-8 literal so the Japanese texts in this file compare exactly with widget texts.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// 江戸川 1R of the official 2020-11-21 card as a person reads it off the card.
struct CardLine {
    // Registration number: SetUp writes it into the racer's kdata.txt line, and the hand-typed
    // sheet finds the racer's row by it.
    const char* number;
    const char* name;
    // Motor and boat figures as text: the chooser must put exactly these strings into Edit1–6 and
    // Edit7–12, since the test compares text, not numbers.
    const char* motor;
    const char* boat;
    const char* rate;  // the place rate from every course of the racer in kdata.txt
};
// Ordered by boat, so index k-1 is boat k; SetUp and both halves of the first test rely on that
// order.
const CardLine kEdogawaFirstRace[] = {
    {"4925", "森　悠稀", "42.86", "38.39", "0420"}, {"5049", "松井友汰", "24.53", "27.78", "0610"},
    {"4842", "山下昂大", "28.95", "36.36", "0380"}, {"5112", "砂長知輝", "29.70", "34.23", "0500"},
    {"5100", "栗原一馬", "30.36", "22.86", "0450"}, {"4911", "片岡大地", "44.74", "20.59", "0300"},
};
// Its racer's line is left out of kdata.txt, so the sheet must still show the name and list it in
// Label33.
constexpr int kMissingBoat = 3;  // 山下昂大 is not in kdata.txt

// Returns the first row whose kBytesRole data equals the given bytes, or -1 when no row matches;
// racers are matched by their stored bytes, padding included, not by the displayed text.
int rowOfBytes(const QComboBox* combo, const std::string& bytes) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, kBytesRole).toByteArray().toStdString() == bytes) {
            return i;
        }
    }
    return -1;
}

// KYOTEI_TEST_DATA_DIR must be defined when this file is built; card archives sit in its archives
// folder.
QString cardPath(const char* name) {
    return QString::fromStdString(
        (std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "archives" / name).string());
}

class RaceCardChooserScreen : public test::SheetScreenTest {
  protected:
    void SetUp() override {
        SheetScreenTest::SetUp();
        // The racers of the shared sheet fixture come first; the card's racers are appended after
        // them.
        std::vector<std::string> lines = test::sheetRacerLines();
        for (int k = 1; k <= 6; ++k) {
            const CardLine& c = kEdogawaFirstRace[k - 1];
            if (k != kMissingBoat) {
                // One rate repeated for all six courses makes the racer's place rate the same
                // whichever course they start from.
                const std::string r = c.rate;
                lines.push_back(samples::racerLine(
                    {.number = c.number, .name = c.name, .placeRates = {r, r, r, r, r, r}}));
            }
        }
        // kdata.txt is written once, after all lines are collected.
        ws.writeLines("kdata.txt", lines);
        test::writeStrongCourseOne(ws, "江戸川");
    }
    static QListWidget* listBox(QWidget* f, const char* name) {
        return child<QListWidget>(f, name);
    }
    // The wind and a slider the user set before using the card.
    static void setWindAndSlider(TForm4* f) {
        // Both tests set the wind and the slider before using the card, to check that the chooser
        // leaves them as they were.
        chooseText(list(f, 9), "追い風５ｍ以上");
        child<QSlider>(f, "TrackBar2")->setValue(8);
    }
    // "出走表" on the sheet: the chooser it opens.
    TRaceCardChooser* openChooser(TForm4* f) {
        test::click(button(f, "Button6"));
        // The chooser is looked up among the sheet's children, so it must be parented to the
        // sheet; the count check catches a missing or extra chooser.
        const auto choosers = f->findChildren<TRaceCardChooser*>();
        EXPECT_EQ(choosers.size(), 1);
        return choosers.back();
    }
    // The chooser's "番組表ファイル" answered with the file.
    static void readCard(TRaceCardChooser* c, const QString& file) {
        // The answer is queued before the click, because the file is asked for while the click is
        // handled.
        queueOpenFileAnswer(file);
        test::click(button(c, "Button1"));
    }
    // Clicks the entry of a list box showing the UTF-8 text.
    static void clickEntry(QListWidget* box, const char* utf8) {
        // Exactly one exact match is required; it is scrolled into view so its rect lies inside
        // the viewport, then its centre is clicked, so the list's own mouse handling runs as it
        // would for a user.
        const auto items = box->findItems(u(utf8), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << utf8;
        box->scrollToItem(items.front());
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier,
                          box->visualItemRect(items.front()).center());
    }
};

TEST_F(RaceCardChooserScreen, FillsTheSheetFromTheChosenRaceAsTypingWould) {
    TForm4* f = openSheet();
    EXPECT_EQ(button(f, "Button6")->text(), u("出走表"));
    // The missing-racer notice is hidden before any card is used.
    EXPECT_TRUE(child<QLabel>(f, "Label33")->isHidden());
    setWindAndSlider(f);

    TRaceCardChooser* c = openChooser(f);
    EXPECT_EQ(c->parentWidget(), f);
    // The stadium list stays empty until a card file has been read.
    EXPECT_EQ(listBox(c, "ListBox1")->count(), 0);
    readCard(c, cardPath("b201121.lzh"));
    // Any message reported during the read fails the test, with the messages joined one per line.
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    EXPECT_EQ(child<QLabel>(c, "Label2")->text(), u("b201121.lzh  ２０２０年１１月２１日"));

    // The day's stadiums in display order, then the races of the one chosen.
    QListWidget* stadiums = listBox(c, "ListBox1");
    QStringList names;
    for (int i = 0; i < stadiums->count(); ++i) {
        names << stadiums->item(i)->text();
    }
    EXPECT_EQ(names.join(u' '), u("桐生 戸田 江戸川 平和島 常滑 三国 びわこ 尼崎 鳴門 児島 "
                                  "下関 若松 芦屋 福岡 大村"));
    // Choosing a stadium fills ListBox2 with its twelve races and Label3 with the day and title of
    // its meet.
    clickEntry(stadiums, "江戸川");
    QListWidget* races = listBox(c, "ListBox2");
    ASSERT_EQ(races->count(), 12);
    // Each race entry shows the race number, its name and its closing time, in full-width digits.
    EXPECT_EQ(races->item(0)->text(), u("１R  予選  締切１０：５９"));
    EXPECT_EQ(races->item(11)->text(), u("１２R  記者選抜戦  締切１６：００"));
    EXPECT_EQ(child<QLabel>(c, "Label3")->text(),
              u("第　４日  スカパー！・ＪＬＣ杯ルーキーシリーズ第２２戦"));
    test::saveScreenshot(c, QStringLiteral("RaceCardChooser"));

    clickEntry(races, "１R  予選  締切１０：５９");
    // The QPointer turns null when 決定 deletes the chooser; processEvents gives a deferred deletion
    // its chance to run before the check.
    QPointer<TRaceCardChooser> chooser = c;
    test::click(button(c, "Button2"));
    test::processEvents();
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    EXPECT_TRUE(chooser.isNull());

    // The sheet's controls show the race; the wind and the slider stay as set.
    EXPECT_EQ(list(f, 7)->currentText(), u("江戸川"));
    EXPECT_EQ(list(f, 8)->currentText(), u("１R"));
    EXPECT_EQ(list(f, 9)->currentText(), u("追い風５ｍ以上"));
    EXPECT_EQ(child<QSlider>(f, "TrackBar2")->value(), 8);
    // The racer entry starts with the name, so only a prefix is compared.
    EXPECT_TRUE(list(f, 1)->currentText().startsWith(u("森　悠稀")));
    // The racer absent from kdata.txt still appears, by the card's name alone.
    EXPECT_EQ(list(f, kMissingBoat)->currentText(), u("山下昂大"));
    for (int k = 1; k <= 6; ++k) {
        // For example, boat 3's course list ComboBox12 must show its third item.
        EXPECT_EQ(list(f, 9 + k)->currentText(), list(f, 9 + k)->itemText(k - 1));  // kコース
        EXPECT_EQ(edit(f, k)->text(), u(kEdogawaFirstRace[k - 1].motor));
        EXPECT_EQ(edit(f, 6 + k)->text(), u(kEdogawaFirstRace[k - 1].boat));
    }
    QLabel* missing = child<QLabel>(f, "Label33");
    EXPECT_FALSE(missing->isHidden());
    // The notice gives the boat number, registration number and name of the racer not found, and
    // must fit inside the sheet.
    EXPECT_EQ(missing->text(), u("選手データにない選手: 3号艇 4842 山下昂大"));
    EXPECT_TRUE(f->rect().contains(missing->geometry()));
    // Button1 runs the prediction whose result text is compared with the hand-typed sheet at the
    // end.
    test::click(button(f, "Button1"));
    test::saveScreenshot(f, QStringLiteral("TForm4_from_card"));

    // The same race chosen and typed by hand on another sheet predicts the same.
    TForm4* g = openSheet();
    setWindAndSlider(g);
    chooseText(list(g, 7), "江戸川");
    chooseText(list(g, 8), "１R");
    for (int k = 1; k <= 6; ++k) {
        const CardLine& line = kEdogawaFirstRace[k - 1];
        if (k == kMissingBoat) {
            // This racer has no row in the list, so the name is typed into the combo's line edit.
            test::typeText(list(g, k)->lineEdit(), u(line.name));
        } else {
            // The registration number gives the racer's index, and that index's stored name bytes
            // give the combo row to choose.
            const auto index = findRacerIndexByRegistration(g->data().racers, line.number);
            ASSERT_TRUE(index.has_value());
            chooseRow(list(g, k), rowOfBytes(list(g, k), g->data().racers.names[*index]));
        }
        test::typeText(edit(g, k), u(line.motor));
        test::typeText(edit(g, 6 + k), u(line.boat));
    }
    test::click(button(g, "Button1"));
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    // Same result text on both sheets, and the sheets compare equal as PredictionSheet values.
    EXPECT_EQ(child<QLabel>(f, "Label16")->text(), child<QLabel>(g, "Label16")->text());
    EXPECT_FALSE(child<QLabel>(f, "Label16")->isHidden());
    EXPECT_EQ(f->sheet(), g->sheet());
}

TEST_F(RaceCardChooserScreen, CancelAndBadCardsChangeNothing) {
    TForm4* f = openSheet();
    setWindAndSlider(f);
    chooseText(list(f, 7), "桐生");
    // A prediction is run first, so Label16 holds a result and the sheet a state the chooser must
    // keep.
    test::click(button(f, "Button1"));
    const PredictionSheet before = f->sheet();
    const QString result = child<QLabel>(f, "Label16")->text();

    // A card that cannot be read is reported and leaves the lists as they were.
    TRaceCardChooser* c = openChooser(f);
    readCard(c, cardPath("b200803.lzh"));
    // A readable card loads thirteen stadiums; the two failed reads after it must leave them in
    // place.
    ASSERT_EQ(listBox(c, "ListBox1")->count(), 13);
    // A B*.TXT that starts but never reaches FINALB, so the read fails at its third line.
    ws.write("B200803.TXT", "STARTB\r\n23BBGN\r\n");
    readCard(c, QString::fromStdString(ws.file("B200803.TXT").string()));
    // An archive holding no B*.TXT at all is the second kind of failure.
    readCard(c, cardPath("k200803.lzh"));
    // Each failure is reported as one message, in the order the files were read.
    EXPECT_EQ(recorder.messages.join(u'\n').toStdString(),
              ws.file("B200803.TXT").string() +
                  " の 3 行目: 番組表が途中で終わっています (FINALB がありません)\n"
                  "LZH 書庫 '" +
                  cardPath("k200803.lzh").toStdString() + "' に番組表 (B*.TXT) がありません.");
    EXPECT_EQ(listBox(c, "ListBox1")->count(), 13);
    // Label2 still names the first card and its day, so a failed read replaces neither.
    EXPECT_EQ(child<QLabel>(c, "Label2")->text(), u("b200803.lzh  ２０２０年　８月　３日"));

    // "決定" without a stadium or without a race reads a list entry that is not chosen.
    recorder.messages.clear();
    // 決定 with no stadium chosen reports index -1 and changes nothing.
    test::click(button(c, "Button2"));
    clickEntry(listBox(c, "ListBox1"), "宮島");  // its card was not published: no race
    EXPECT_EQ(listBox(c, "ListBox2")->count(), 0);
    // With a stadium chosen but no race, 決定 reports the same -1 message.
    test::click(button(c, "Button2"));
    EXPECT_EQ(recorder.messages.join(u'\n').toStdString(),
              "リストのインデックスが範囲を超えています (-1)\n"
              "リストのインデックスが範囲を超えています (-1)");
    // The sheet still equals the state captured before the chooser opened.
    EXPECT_EQ(f->sheet(), before);

    QPointer<TRaceCardChooser> chooser = c;
    // Button3 closes the chooser; the sheet's state, result, notice and stadium stay as before.
    test::click(button(c, "Button3"));
    test::processEvents();
    EXPECT_TRUE(chooser.isNull());
    EXPECT_EQ(f->sheet(), before);
    EXPECT_EQ(child<QLabel>(f, "Label16")->text(), result);
    EXPECT_FALSE(child<QLabel>(f, "Label16")->isHidden());
    EXPECT_TRUE(child<QLabel>(f, "Label33")->isHidden());
    EXPECT_EQ(list(f, 7)->currentText(), u("桐生"));
}

}  // namespace
}  // namespace kyotei::app
