// The file-open dialog of the screens, behind a seam: tests queue the answers the dialog would
// give, so no test blocks on a modal window. The dialog never changes the working directory.
#pragma once

#include <QString>
#include <optional>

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

}  // namespace kyotei::app
