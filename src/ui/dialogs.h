// The dialogs of the screens, behind a seam: tests queue the answers a dialog would give, so no
// test blocks on a modal window. The file dialog never changes the working directory.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace kyotei::app {

// Shows a file-open dialog in `folder` with the file name box preset to `pattern` ("*.txt"):
// the toolkit's own dialog (in Japanese once installToolkitTranslations has run), listing the
// files with their size, kind and date. Returns the chosen file's full path, or nothing when
// the user cancelled.
std::optional<QString> chooseOpenFile(QWidget* parent, const QString& folder,
                                      const QString& pattern);

// Tests: the next dialog returns this answer at once instead of showing itself
// (nothing = the user cancelled). Answers are used in the order queued.
void queueOpenFileAnswer(std::optional<QString> answer);
// Tests: how many answers are still queued.
int queuedOpenFileAnswers();

// Asks a question answered はい or いいえ, いいえ being the default (Enter and Esc give it), in a
// question box captioned with the program's name. Returns true for はい.
bool askYesNo(QWidget* parent, const QString& question);
// The box askYesNo shows, not shown yet.
std::unique_ptr<QMessageBox> makeQuestionBox(QWidget* parent, const QString& question);

// Tests: the next question is answered at once (true: はい) instead of showing itself; its text
// is kept for takeAskedQuestions. Answers are used in the order queued.
void queueQuestionAnswer(bool yes);
// Tests: how many answers are still queued.
int queuedQuestionAnswers();
// Tests: the questions answered from the queue so far, oldest first; taking them forgets them.
QStringList takeAskedQuestions();

}  // namespace kyotei::app
