#include "ui/dialogs.h"

#include <QFileDialog>
#include <deque>

namespace kyotei::app {
namespace {

std::deque<std::optional<QString>>& answers() {
    static std::deque<std::optional<QString>> queue;
    return queue;
}

}  // namespace

std::optional<QString> chooseOpenFile(QWidget* parent, const QString& folder,
                                      const QString& pattern) {
    if (!answers().empty()) {
        std::optional<QString> answer = answers().front();
        answers().pop_front();
        return answer;
    }
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(folder);
    dialog.setNameFilters({pattern, QStringLiteral("*")});
    dialog.selectFile(pattern);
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

}  // namespace kyotei::app
