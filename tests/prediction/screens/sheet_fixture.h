// What the prediction screen tests share: six racers and the ways a user picks and types.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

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

}  // namespace kyotei::test
