/*
 * Builds the kdata.txt lines of the six sheet racers and drives a combo box or text box through
 * real mouse and key events, as a user would. chooseText looks up the row that shows the text and
 * passes it to chooseRow. retype selects everything with Ctrl+A before typing, so the new text
 * replaces the old.
 */
#include "sheet_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "samples/racer_lines.h"
#include "support/ui_helpers.h"

namespace kyotei::test {

std::vector<std::string> sheetRacerLines() {
    std::vector<std::string> lines;
    // Registration numbers follow the table order, so the first racer gets 4001 and the sixth
    // 4006.
    int number = 4001;
    for (const SheetRacer& r : kSheetRacers) {
        const std::string rate = r.rate;
        lines.push_back(samples::racerLine({.number = std::to_string(number++),
                                            .name = r.name,
                                            .placeRates = {rate, rate, rate, rate, rate, rate}}));
    }
    return lines;
}

void chooseRow(QComboBox* combo, int row) {
    // findText gives -1 when no item shows the text, and this assertion stops the helper before
    // any click.
    ASSERT_GE(row, 0);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling first puts the item's rectangle inside the viewport before its centre is clicked.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Runs the click's events so the popup has had its chance to close before the check below.
    QApplication::processEvents();
    ASSERT_FALSE(view->isVisible()) << "the list did not close";
}

void chooseText(QComboBox* combo, const char* utf8) {
    chooseRow(combo, combo->findText(QString::fromUtf8(utf8)));
}

void retype(QWidget* box, const QString& text) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeText(box, text);
}

}  // namespace kyotei::test
