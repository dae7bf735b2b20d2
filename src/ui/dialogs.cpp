/*
 * Shows the program's modal dialogs unless an answer is waiting in a queue. chooseOpenFile and
 * askYesNo each first pop the oldest queued answer from a function-local static deque and return
 * it without any window; only when the queue is empty do they build and exec a real dialog.
 * Questions answered from the queue also have their text kept in askedQuestions, which
 * takeAskedQuestions hands out and clears. The file dialog is sized by fitFileDialog before exec.
 */
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <deque>

#include "ui/error_report.h"

namespace kyotei::app {
namespace {

// Built on first use. An empty optional in this queue stands for a cancelled dialog.
std::deque<std::optional<QString>>& answers() {
    static std::deque<std::optional<QString>> queue;
    return queue;
}

std::deque<bool>& questionAnswers() {
    static std::deque<bool> queue;
    return queue;
}

// Only questions answered from the queue are added here; a box that is really shown records
// nothing.
QStringList& askedQuestions() {
    static QStringList asked;
    return asked;
}

// A size that shows the name, size, kind and date of the files side by side, within the
// screen; the name takes the room the other columns leave.
constexpr int kDialogWidth = 800;
constexpr int kDialogHeight = 480;
// 40 pixels are taken off each direction of the available area. A 1024x600 area leaves the 800x480
// dialog as it is; a 700x500 area bounds it to 660x460.
constexpr int kFrameRoom = 40;

void fitFileDialog(QFileDialog& dialog) {
    QSize size(kDialogWidth, kDialogHeight);
    if (const QScreen* screen = dialog.screen()) {
        // Room for the window's frame, which is not known before it is shown.
        size = size.boundedTo(screen->availableGeometry().size() - QSize(kFrameRoom, kFrameRoom));
    }
    dialog.resize(size);
    // Looked up by its object name; when no such child exists, the columns keep their default
    // sizes.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        // Column 0 takes whatever width the content-sized columns leave, because the last column
        // no longer stretches.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
}

}  // namespace

std::optional<QString> chooseOpenFile(QWidget* parent, const QString& folder,
                                      const QString& pattern) {
    // A queued answer is removed and returned as is, so the caller cannot tell it from a real
    // choice.
    if (!answers().empty()) {
        std::optional<QString> answer = answers().front();
        answers().pop_front();
        return answer;
    }
    QFileDialog dialog(parent);
    // The toolkit's own dialog, which speaks the program's Japanese (a platform dialog would
    // follow the system's language), in the detail view with every column readable.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(folder);
    // The second filter lets every file be listed. selectFile then puts the pattern in the name
    // box.
    dialog.setNameFilters({pattern, QStringLiteral("*")});
    dialog.selectFile(pattern);
    fitFileDialog(dialog);
    // Cancelling, closing the window, or accepting with no selection all give nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

void queueOpenFileAnswer(std::optional<QString> answer) {
    answers().push_back(std::move(answer));
}

int queuedOpenFileAnswers() {
    return static_cast<int>(answers().size());
}

std::unique_ptr<QMessageBox> makeQuestionBox(QWidget* parent, const QString& question) {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Question, QString::fromUtf16(kApplicationTitle),
                                      question, QMessageBox::Yes | QMessageBox::No, parent);
    // The button texts are set by hand, so they read はい and いいえ whether or not translations are
    // loaded.
    box->button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
    box->button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
    // No is both the default and the escape button, so Enter and Esc both decline.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

bool askYesNo(QWidget* parent, const QString& question) {
    if (!questionAnswers().empty()) {
        const bool answer = questionAnswers().front();
        questionAnswers().pop_front();
        // The text is kept so that each queued answer can be matched to the question it answered.
        askedQuestions().push_back(question);
        return answer;
    }
    const std::unique_ptr<QMessageBox> box = makeQuestionBox(parent, question);
    // Anything other than はい, including Esc, gives false.
    return box->exec() == QMessageBox::Yes;
}

void queueQuestionAnswer(bool yes) {
    questionAnswers().push_back(yes);
}

int queuedQuestionAnswers() {
    return static_cast<int>(questionAnswers().size());
}

QStringList takeAskedQuestions() {
    QStringList asked;
    // Swapping hands out the list and leaves the stored one empty in a single step.
    asked.swap(askedQuestions());
    return asked;
}

}  // namespace kyotei::app
