// Bad inputs where they enter through the screens: each is reported with its message, the
// screen stays usable, and no file changes that should not.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "prediction/screens/prediction_sheet_form.h"
#include "racers/screens/racer_browser_form.h"
#include "racers/screens/racer_profile_form.h"
#include "samples/picture.h"
#include "samples/racer_lines.h"
#include "stadiums/screens/tendency_menu_form.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "support/stadium_files.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"
#include "ui/dialogs.h"
#include "ui/selector.h"

namespace kyotei::app {
namespace {

using test::child;
using test::click;
using test::ErrorRecorder;
using test::TempWorkspace;

// Turns a UTF-8 literal, such as the Japanese messages below, into a QString.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Each screen test gets a fresh workspace with every stadium file holding one race per winning
// boat, and a racer file holding the one racer 4001.
struct Workspace {
    TempWorkspace ws;
    AppData data;
    Workspace() {
        data.workspace = ws.path();
        StadiumStats stats;
        // Six trifectas, each won by a different boat, each paying 1000.
        for (const char* t : {"1-2-3", "2-1-3", "3-1-2", "4-1-2", "5-1-2", "6-1-2"}) {
            recordTrifecta(stats, t, "1000");
        }
        test::writeStadiumFiles(ws.path(), stats);
        ws.writeLines("kdata.txt", {samples::racerLine({.number = "4001", .name = "青波　一郎"})});
    }
};

TEST(BadInputsOnScreens, FigureTextsThatAreNoNumberKeepTheFigure) {
    Workspace w;
    ErrorRecorder errors;
    QWidget opener;
    auto* sheet = openScreen<TForm4>(&opener, w.data);
    auto* edit = child<QLineEdit>(sheet, "Edit1");
    struct Case {
        const char* typed;
        const char* message;
    };
    // Each text is refused by the figure box: an exponent far beyond a float's range, a hex
    // prefix, and a full-width digit.
    const Case cases[] = {
        {"1e999", "'1e999' は浮動小数点数ではありません."},
        {"0x10", "'0x10' は浮動小数点数ではありません."},
        {"１", "'１' は浮動小数点数ではありません."},
    };
    for (const auto& c : cases) {
        errors.messages.clear();
        // Setting the text fires the change handler, so each case must report exactly its one
        // message.
        edit->setText(q(c.typed));  // the box's handler runs as for typing
        EXPECT_EQ(errors.messages, QStringList{q(c.message)}) << c.typed;
        // Boat 1's motor figure keeps its earlier value of 30 after every refused text.
        EXPECT_EQ(sheet->sheet().boat(1).motorFigure, 30.0f) << c.typed;
    }
    // Still usable: a number typed afterwards is taken.
    edit->clear();
    // typeText enters the text key by key. After three failures the box still takes a plain
    // number.
    test::typeText(edit, q("45"));
    EXPECT_EQ(sheet->sheet().boat(1).motorFigure, 45.0f);
}

TEST(BadInputsOnScreens, ABinaryRacerFileStillBrowses) {
    Workspace w;
    // 28 bytes mixing a NUL, high bytes and an escape byte, split by one CR LF and ended by an LF.
    // That makes two lines, so the browser lists two entries.
    w.ws.write("kdata.txt", std::string("\0\xFF\x81\r\n\x9F\x40\x1Bxyzabcdefghijklmnop\n", 28));
    const auto before = test::snapshot(w.ws.path());
    ErrorRecorder errors;
    QWidget opener;
    auto* browser = openScreen<TForm3>(&opener, w.data);
    auto* list = child<QListWidget>(browser, "ListBox1");
    EXPECT_EQ(list->count(), 2);
    // The binary file is read without any error message.
    EXPECT_TRUE(errors.messages.isEmpty());
    // Button1 still opens exactly one TForm6 under the browser for an entry read from binary
    // bytes.
    click(child<QPushButton>(browser, "Button1"));
    EXPECT_EQ(browser->findChildren<TForm6*>().size(), 1);
    // Browsing only reads, so the workspace snapshot is unchanged.
    EXPECT_EQ(test::snapshot(w.ws.path()), before);
}

TEST(BadInputsOnScreens, ASaveUnderANameThatLeavesTheWorkspaceIsRefused) {
    Workspace w;
    ErrorRecorder errors;
    QWidget opener;
    auto* sheet = openScreen<TForm4>(&opener, w.data);
    const auto before = test::snapshot(w.ws.path());
    // Each name either steps out of the workspace, holds a separator of one kind or the other, or
    // is a dot name.
    for (const char* stadium : {"../x", "a/b", "a\\b", ".", ".."}) {
        errors.messages.clear();
        setSelectorText(child<QComboBox>(sheet, "ComboBox7"), q(stadium));
        setSelectorText(child<QComboBox>(sheet, "ComboBox8"), QString());
        // Button3 is the save. Each refusal must give exactly the one message about a wrong file
        // name.
        click(child<QPushButton>(sheet, "Button3"));
        EXPECT_EQ(errors.messages, QStringList{q("ファイル名の指定が間違っています.")}) << stadium;
        // Label29 stays hidden whenever the save is refused.
        EXPECT_FALSE(child<QLabel>(sheet, "Label29")->isVisible());
    }
    EXPECT_EQ(test::snapshot(w.ws.path()), before);
    // The "../x" case would have put x.kty beside the workspace folder, which the snapshot does
    // not cover, so that path is checked on its own.
    EXPECT_FALSE(std::filesystem::exists(w.ws.path().parent_path() / "x.kty"));
}

}  // namespace
}  // namespace kyotei::app
