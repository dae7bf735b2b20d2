// What the prediction screen tests share: six racers and the ways a user picks and types.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "prediction/screens/prediction_sheet_form.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"
#include "ui/app_data.h"
#include "ui/dialogs.h"

namespace kyotei::test {

// Six racers whose place rates are the same from every course; the lists sort them by name.
struct SheetRacer {
    const char* name;  // UTF-8
    const char* rate;  // the place rate field from every course
};
inline constexpr SheetRacer kSheetRacers[] = {
    {"うみ　たろう", "0600"},   {"あおい　はな", "0500"}, {"いずみ　けん", "0700"},
    {"えがわ　りょう", "0300"}, {"おか　じろう", "0400"}, {"かわい　しん", "0200"},
};

// kdata.txt lines of kSheetRacers, registration numbers from 4001.
std::vector<std::string> sheetRacerLines();

// The user opens the drop-down list and clicks the item in `row` (asserts it closes).
void chooseRow(QComboBox* combo, int row);
// The same for the item showing the UTF-8 text.
void chooseText(QComboBox* combo, const char* utf8);
// The user selects all text of a box or list and types over it.
void retype(QWidget* box, const QString& text);

// A test of the sheet's screens: a workspace, the application's data, an opener owning every
// screen the test opens, the error report recorded, and the sheet's controls by their names.
// Answers queued for the file dialog and not taken are dropped at the end.
class SheetScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { data.workspace = ws.path(); }
    void TearDown() override {
        while (app::queuedOpenFileAnswers() > 0) {
            app::chooseOpenFile(nullptr, QString(), QString());
        }
        delete opener;
    }

    app::TForm4* openSheet() { return app::openScreen<app::TForm4>(opener, data); }
    static QComboBox* list(QWidget* f, int n) {
        return child<QComboBox>(f, QStringLiteral("ComboBox%1").arg(n).toLatin1().constData());
    }
    static QLineEdit* edit(QWidget* f, int n) {
        return child<QLineEdit>(f, QStringLiteral("Edit%1").arg(n).toLatin1().constData());
    }
    static QLabel* label(QWidget* f, const char* name) { return child<QLabel>(f, name); }
    static QPushButton* button(QWidget* f, const char* name) { return child<QPushButton>(f, name); }

    TempWorkspace ws;
    ErrorRecorder recorder;
    app::AppData data;
    QWidget* opener = new QWidget;
};

}  // namespace kyotei::test
