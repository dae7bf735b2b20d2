// Replacing several files of one folder (the workspace) as one change, all or nothing: after a
// crash at any moment the folder holds either none or all of the new files once it has been
// recovered (and every file is whole at every moment).
//
// A commit takes these steps, each flushed to disk before the next:
//  1. every new file is written to a temporary file beside its target (text_file's temporary
//     names);
//  2. the journal (CommitRules::journalName, in the folder) lists the renames still to do; it
//     is written whole and renamed into place;
//  3. the point of decision. Without a CommitDecision it is step 2: once the journal is there
//     the commit will be completed, by this process or by the next recovery. With one (such as
//     a database transaction the files must agree with) the journal names the decision, and the
//     commit is decided when, and only when, CommitDecision::decide() has returned;
//  4. the temporary files are renamed over their targets and the folder is flushed;
//  5. the journal is removed.
// Recovery finds the journal of a commit cut short and makes the folder agree with its
// decision: a decided commit is completed (the renames not done yet are done), an undecided one
// is undone (its temporary files are removed; no target was touched). Then the journal goes,
// and so do temporary files of targets that no journal names.
//
// Commits and recoveries of one folder take turns: a WorkspaceCommit holds a lock on the folder
// (flock on the folder itself) for its whole life. The lock goes with the process, so a killed
// commit leaves none.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace kyotei {

// The files a commit in a folder may replace, and the name of its journal there.
struct CommitRules {
    std::string journalName;  // a file name in the folder, e.g. ".kyotei-import-journal"
    // True for the name (UTF-8) of a file the commits replace. A journal naming any other file
    // is refused, so that a journal can never rename anything else.
    std::function<bool(std::string_view fileName)> isTarget;
};

// The point of decision of a commit when it lies outside the folder: a database transaction
// that must agree with the files, for instance. Its implementation makes decide() atomic and
// durable together with a record of the decision's name (the transaction commits a row holding
// the name), and answers wasTaken() from that record.
class CommitDecision {
  public:
    virtual ~CommitDecision() = default;
    // The name of the decision about to be taken, written in the journal before it is taken.
    // Never the name of an earlier decision.
    virtual std::string name() = 0;
    // Takes the decision. Throws kyotei::Error when it has not taken it; the commit is then
    // undone.
    virtual void decide() = 0;
    // Whether the decision of that name was taken: asked by recovery with the journal of a
    // commit cut short.
    virtual bool wasTaken(std::string_view name) = 0;
};

// One file of a commit: its name in the folder (UTF-8) and its new bytes.
struct FileReplacement {
    std::string name;
    std::string bytes;
};

// The journal of a commit in progress.
struct PendingRename {
    std::string temporary;  // file names in the folder (UTF-8)
    std::string target;
    bool operator==(const PendingRename&) const = default;
};
struct CommitJournal {
    std::string decision;  // the CommitDecision's name; empty when the journal itself decided
    std::vector<PendingRename> renames;
    bool operator==(const CommitJournal&) const = default;
};

// The journal's text: a heading line ("kyotei import journal 1", or "... 2" with a decision),
// then "decision<TAB>name" when there is one, a line "temporary<TAB>target" per rename and
// "end N" with the number of renames. Each line ends with LF.
std::string encodeJournal(const CommitJournal& journal);
// The journal of that text. A text this program did not write, a rename whose target the rules
// do not accept or whose temporary is not a temporary file of its target beside it, is the
// error naming the journal ("取り込みの記録 '...'
// はこのプログラムが書いたものではありません。...").
CommitJournal parseJournal(std::string_view text, const CommitRules& rules);

// The note of an error met after the point of decision: the next recovery completes the commit.
inline constexpr std::string_view kCompletedLaterNote =
    "(取り込みは次の取り込みの始めに完了します)";

class WorkspaceCommit {
  public:
    // Locks the folder, waiting while another commit holds it. Throws the file error when the
    // folder cannot be opened or locked.
    WorkspaceCommit(std::filesystem::path folder, CommitRules rules,
                    FileSystem& files = systemFileSystem());
    WorkspaceCommit(const WorkspaceCommit&) = delete;
    WorkspaceCommit& operator=(const WorkspaceCommit&) = delete;
    ~WorkspaceCommit();  // releases the lock

    // Makes the folder agree with the journal of a commit cut short, if there is one (see
    // above); `decision` answers for a journal that names a decision. Returns whether there was
    // a journal. A journal that cannot be read as one is an Error, and the folder is left as it
    // is.
    bool recover(CommitDecision* decision = nullptr);

    // Replaces the files (see above) and returns how many were replaced. None given, no file is
    // written, and the decision (if any) is taken at once: it is then the whole commit. A
    // failure before the point of decision removes what the commit wrote and is
    // thrown with the file it was writing as its place (a new file's name or the journal's);
    // a failure of a rename after it leaves the journal and is thrown with its target's name
    // and kCompletedLaterNote.
    int commit(const std::vector<FileReplacement>& replacements,
               CommitDecision* decision = nullptr);

  private:
    void removeStrayTemporaries();

    std::filesystem::path folder_;
    CommitRules rules_;
    FileSystem& files_;
    int lockFd_;
};

}  // namespace kyotei
