/*
 * TForm3 is the racer browser. FormCreate reloads the racer table and fills the list in
 * japaneseOrder, and each entry keeps its name bytes and its racer line. The search hides the rows
 * whose stored line does not match racerMatchesQuery, and it moves or clears the highlight. The
 * selection handlers keep selectedName_ as the highlighted name. Button1Click looks that name up
 * in data_.racers and opens TForm6 with the decoded record. FormCreate must run before the search
 * or 表示, since both the list and the table come from it.
 */
#include "racers/screens/racer_browser_form.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "common/error.h"
#include "racers/racer_search.h"
#include "racers/screens/racer_profile_form.h"
#include "ui/error_report.h"
#include "ui/handlers.h"
#include "ui/list_box.h"
#include "ui/widgets.h"

namespace kyotei::app {
namespace {

// A list entry's racer line, as the table held it when the list was filled.
constexpr int kLineRole = kBytesRole + 1;

}  // namespace

TForm3::TForm3(QWidget* opener, AppData& data)
    : Screen(opener, QStringLiteral("Form3")), data_(data) {
    setWindowTitle(QStringLiteral("競艇選手データの閲覧"));
    setFont(screenFont({.pixels = 12}));
    resize(380, 282);

    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("競艇選手の名前を選んでください"), 16,
              16, {.pixels = 24, .bold = true});
    makeLabel(this, QStringLiteral("Label2"), QStringLiteral("選手名"), 40, 80,
              {.pixels = 19, .bold = true});
    // The search box above the list, the list below it.
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setPlaceholderText(QStringLiteral("名前の一部か登録番号"));
    edit1_->setClearButtonEnabled(true);
    edit1_->setGeometry(112, 64, 145, 22);
    listBox1_ = new ListBox(this);
    listBox1_->setObjectName(QStringLiteral("ListBox1"));
    listBox1_->setGeometry(112, 90, 145, 145);
    // The mouse handlers go through guardedHandler, because takeSelectedName throws when no row is
    // highlighted, for example after a press on the empty part of the list.
    listBox1_->onMouseDown = guardedHandler(this, &TForm3::ListBox1MouseDown);
    listBox1_->onMouseUp = guardedHandler(this, &TForm3::ListBox1MouseUp);
    connectHandler(edit1_, &QLineEdit::textChanged, this, &TForm3::Edit1Change);
    // Enter in the search box acts as a double-click, which opens a profile only when a row is
    // highlighted.
    connectHandler(edit1_, &QLineEdit::returnPressed, this, &TForm3::ListBox1DblClick);
    connectHandler(listBox1_, &QListWidget::itemSelectionChanged, this, &TForm3::ListBox1Click);
    connectHandler(listBox1_, &QListWidget::itemActivated, this, &TForm3::ListBox1DblClick);
    setTabOrder(edit1_, listBox1_);

    auto* button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("表示"), 56, 240, 75,
                               25, {.pixels = 19, .bold = true});
    auto* button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("メニューに戻る"),
                               168, 240, 75, 25, {.pixels = 19, .bold = true});
    onClick(button1, this, &TForm3::Button1Click);
    onClick(button2, this, &TForm3::Button2Click);
}

TForm3::~TForm3() {
    // The list may still report a selection change while the window's children are destroyed.
    listBox1_->disconnect(this);
    edit1_->disconnect(this);
}

void TForm3::FormCreate() {
    // loadRacerTable leaves the table unchanged on a file error, so clearing first makes a failed
    // load show an empty list instead of older racers.
    data_.racers.clear();
    loadRacerTable(data_.racers, data_.workspace);
    // In the order of the sheet's racer lists; each entry keeps its line in the table.
    const QSignalBlocker quiet(listBox1_);
    for (const std::size_t k : japaneseOrder(data_.racers.names)) {
        const std::string& line = data_.racers.lines[k];
        listBox1_->addBytesItem(data_.racers.names[k]);
        listBox1_->item(listBox1_->count() - 1)
            ->setData(kLineRole, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    }
}

void TForm3::Edit1Change() {
    // The query is compared as CP932 bytes, like the stored lines.
    const std::string query = toCp932(edit1_->text());
    int first = -1;
    for (int row = 0; row < listBox1_->count(); ++row) {
        const QByteArray line = listBox1_->item(row)->data(kLineRole).toByteArray();
        const bool found = racerMatchesQuery(
            std::string_view(line.constData(), static_cast<std::size_t>(line.size())), query);
        listBox1_->setRowHidden(row, !found);
        // first is the top visible match. For example, with rows 2 and 7 matching, first is 2.
        if (found && first < 0) {
            first = row;
        }
    }
    // The highlight stays on a racer the search still shows; otherwise the first one found
    // is highlighted, ready for 表示 or Enter.
    const int selected = listBox1_->selectedIndex();
    if (selected >= 0 && !listBox1_->isRowHidden(selected)) {
        return;
    }
    // An empty or blank query never forces a highlight, so clearing the box leaves the list
    // without one.
    if (first >= 0 && !edit1_->text().trimmed().isEmpty()) {
        listBox1_->setCurrentRow(first);
        listBox1_->scrollToItem(listBox1_->item(first));
    } else if (selected >= 0) {
        // The selection signal is not blocked here, so ListBox1Click runs and empties
        // selectedName_.
        listBox1_->clearSelection();
    }
}

void TForm3::ListBox1Click() {
    const int index = listBox1_->selectedIndex();
    // With no highlight, the name becomes empty, and 表示 then finds no racer.
    selectedName_ = index >= 0 ? listBox1_->itemBytes(index) : std::string();
}

void TForm3::ListBox1DblClick() {
    if (listBox1_->selectedIndex() >= 0) {
        Button1Click();
    }
}

void TForm3::takeSelectedName() {
    const int index = listBox1_->selectedIndex();
    if (index < 0) {
        // No highlight is an error with index -1.
        throw errors::listIndexOutOfRange(index);
    }
    selectedName_ = listBox1_->itemBytes(index);
}

void TForm3::ListBox1MouseDown() {
    takeSelectedName();
}

void TForm3::ListBox1MouseUp() {
    takeSelectedName();
}

void TForm3::Button1Click() {
    // The lookup is by name, so the first racer in line order with that name is shown, whichever
    // duplicate was picked. A name that is not found gives the empty line and so a record of empty
    // fields.
    currentRacer_ = decodeRacerRecord(findRacerByName(data_.racers, selectedName_));
    // The profile gets this record and the workspace, which it uses for the racer's recent races.
    openScreen<TForm6>(this, currentRacer_, data_.workspace);
}

void TForm3::Button2Click() {
    leaveScreen(this);
}

}  // namespace kyotei::app
