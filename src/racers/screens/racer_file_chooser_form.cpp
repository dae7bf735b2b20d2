/*
 * TForm5 is the racer data file chooser. The first showEvent fills the list once with
 * racerFileCandidates. Each selection handler records the picked name in chosenFileName_ and shows
 * it in Label4. 決定 passes that name to installChosenRacerFile and shows the returned racer count
 * in Label5. kdata.txt and the stadium tendency files match ".txt" and so appear in the list, but
 * installing them is refused.
 */
#include "racers/screens/racer_file_chooser_form.h"

#include <QLabel>
#include <QPushButton>

#include "common/error.h"
#include "racers/racer_update.h"
#include "ui/error_report.h"
#include "ui/handlers.h"
#include "ui/list_box.h"
#include "ui/widgets.h"

namespace kyotei::app {

TForm5::TForm5(QWidget* opener, AppData& data)
    : Screen(opener, QStringLiteral("Form5")), data_(data) {
    setWindowTitle(QStringLiteral("Form5"));
    setFont(screenFont({.pixels = 12}));
    // A 591 x 322 window has a client area of about 583 x 288.
    resize(583, 288);

    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("選手データの更新を行います。"), 48,
              32, {.pixels = 19, .bold = true});
    makeLabel(this, QStringLiteral("Label2"), QStringLiteral("リストから指定してください。"), 48,
              72, {.pixels = 19, .bold = true});
    makeLabel(this, QStringLiteral("Label3"), QStringLiteral("選手データリスト"), 360, 56,
              {.pixels = 21, .bold = true});
    fileListBox1_ = new ListBox(this);
    fileListBox1_->setObjectName(QStringLiteral("FileListBox1"));
    fileListBox1_->setGeometry(328, 104, 225, 145);
    fileListBox1_->onMouseDown = guardedHandler(this, &TForm5::FileListBox1MouseDown);
    fileListBox1_->onMouseUp = guardedHandler(this, &TForm5::FileListBox1MouseUp);
    connectHandler(fileListBox1_, &QListWidget::itemSelectionChanged, this,
                   &TForm5::FileListBox1Click);
    // Shows the placeholder "Label4" until a file is picked.
    label4_ = makeLabel(this, QStringLiteral("Label4"), QStringLiteral("Label4"), 64, 264,
                        {.pixels = 12});
    // What the last "決定" did, under the list.
    label5_ = makeLabel(this, QStringLiteral("Label5"), QString(), 328, 256,
                        {.pixels = 12, .bold = true, .color = colors::navy});
    // Hidden until an installation succeeds.
    label5_->hide();

    auto* button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("決定"), 120, 144,
                               75, 25, {.pixels = 21, .bold = true});
    auto* button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("戻る"), 120, 208,
                               73, 25, {.pixels = 21, .bold = true});
    onClick(button1, this, &TForm5::Button1Click);
    onClick(button2, this, &TForm5::Button2Click);
}

TForm5::~TForm5() {
    // The list may still report a selection change while the window's children are destroyed.
    fileListBox1_->disconnect(this);
}

void TForm5::FormCreate() {
    // The list's patterns are kRacerFilePatterns; its folder is read when the screen is first
    // shown.
}

void TForm5::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    // The folder is read only on the first show, so later shows neither re-read it nor add
    // duplicate rows.
    if (listRead_) {
        return;
    }
    listRead_ = true;
    // racerFileCandidates throws before returning any name, so on a folder error the list stays
    // empty and guarded deals with the error.
    guarded([this] {
        // No selection handler runs while the rows are added.
        const QSignalBlocker quiet(fileListBox1_);
        for (const std::string& name : racerFileCandidates(data_.workspace)) {
            fileListBox1_->addBytesItem(name);
        }
    });
}

void TForm5::takeChosenFile() {
    const int index = fileListBox1_->selectedIndex();
    if (index < 0) {
        // No picked row is an error with index -1.
        throw errors::listIndexOutOfRange(index);
    }
    chosenFileName_ = fileListBox1_->itemBytes(index);
    // Label4 shows the UTF-8 form, while chosenFileName_ keeps the CP932 bytes for
    // installChosenRacerFile.
    setLabelText(label4_, fromCp932(chosenFileName_));
}

void TForm5::FileListBox1MouseDown() {
    takeChosenFile();
}

void TForm5::FileListBox1MouseUp() {
    takeChosenFile();
}

void TForm5::FileListBox1Click() {
    takeChosenFile();
}

void TForm5::Button1Click() {
    // The label is hidden first, so a refused or failed install never leaves the message of an
    // earlier success on screen.
    label5_->hide();
    // With no file picked, chosenFileName_ is empty, and the install is refused before any file is
    // touched.
    const std::size_t racers =
        installChosenRacerFile(data_.workspace, chosenFileName_, *data_.files);
    // The count is the number of lines installRacerFile checked and installed.
    setLabelText(label5_, QStringLiteral("選手データを更新しました（%1 名）").arg(racers));
    label5_->show();
}

void TForm5::Button2Click() {
    leaveScreen(this);
}

}  // namespace kyotei::app
