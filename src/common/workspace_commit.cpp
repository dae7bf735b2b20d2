/*
 * Carries out the commit protocol described with WorkspaceCommit. encodeJournal and parseJournal
 * turn a CommitJournal into its LF-ended text and back, and parseJournal refuses any text whose
 * renames fall outside the rules. The constructor takes an exclusive flock on a descriptor of the
 * folder and the destructor closes it, so recover() and commit() on one folder run one process at
 * a time. commit() writes the temporaries, then the journal, then takes the decision, then
 * renames. recover() finishes or undoes the commit a journal describes, then clears temporaries no
 * longer needed, all through the FileSystem handed in.
 */
#include "common/workspace_commit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/error.h"
#include "common/text_file.h"

namespace kyotei {
namespace {

constexpr std::string_view kHeading = "kyotei import journal ";
constexpr std::string_view kDecidedByJournal = "1";
constexpr std::string_view kDecidedElsewhere = "2";
constexpr std::string_view kDecisionLabel = "decision\t";
constexpr std::string_view kEndLabel = "end ";

Error unreadableJournal(const std::string& journalName) {
    return Error::namingItsPlace(
        ErrorKind::Other,
        "取り込みの記録 '" + journalName +
            "' はこのプログラムが書いたものではありません。中身を確かめて取り除いてください",
        journalName);
}

Error undecidableJournal(const std::string& journalName, const std::string& decision) {
    return Error::namingItsPlace(
        ErrorKind::Other,
        "取り込みの記録 '" + journalName + "' の確定 '" + decision + "' を確かめる手段がありません",
        journalName);
}

// Only a path reported as not found counts as absent: a dangling symlink, or a path whose status
// cannot be read, counts as present.
bool isPresent(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::string encodeJournal(const CommitJournal& journal) {
    std::string text(kHeading);
    text += journal.decision.empty() ? kDecidedByJournal : kDecidedElsewhere;
    text += '\n';
    if (!journal.decision.empty()) {
        text += kDecisionLabel;
        text += journal.decision;
        text += '\n';
    }
    for (const PendingRename& r : journal.renames) {
        text += r.temporary + "\t" + r.target + "\n";
    }
    text += kEndLabel;
    // The count lets parseJournal tell a whole journal from one cut off before its last rename:
    // two renames end with "end 2".
    text += std::to_string(journal.renames.size()) + "\n";
    return text;
}

// Reads the lines in the order encodeJournal writes them, and throws the unreadable-journal error
// at the first line that does not fit.
CommitJournal parseJournal(std::string_view text, const CommitRules& rules) {
    LineReader reader(text);
    const std::string_view heading = reader.next();
    const bool decidedElsewhere =
        heading.starts_with(kHeading) && heading.substr(kHeading.size()) == kDecidedElsewhere;
    if (!decidedElsewhere &&
        !(heading.starts_with(kHeading) && heading.substr(kHeading.size()) == kDecidedByJournal)) {
        throw unreadableJournal(rules.journalName);
    }
    CommitJournal journal;
    if (decidedElsewhere) {
        const std::string_view line = reader.next();
        // A decision line with an empty name is refused, since an empty decision would read back
        // as a journal that decided itself.
        if (!line.starts_with(kDecisionLabel) || line.size() == kDecisionLabel.size()) {
            throw unreadableJournal(rules.journalName);
        }
        journal.decision = line.substr(kDecisionLabel.size());
    }
    while (!reader.eof()) {
        const std::string_view line = reader.next();
        if (line.starts_with(kEndLabel)) {
            // The count must equal the renames read, and nothing may follow it: "end 2" after one
            // rename is refused, and so is any line after the end line.
            if (line.substr(kEndLabel.size()) != std::to_string(journal.renames.size()) ||
                !reader.eof()) {
                throw unreadableJournal(rules.journalName);
            }
            return journal;
        }
        // A rename line needs a tab, so an empty line or a line with no tab before the end line is
        // refused.
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            throw unreadableJournal(rules.journalName);
        }
        PendingRename r{std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))};
        // These checks bound what recovery may touch: the target must be a name the rules accept,
        // and the temporary must be the temporary-file name of that very target.
        if (!rules.isTarget(r.target) || temporaryTarget(r.temporary) != r.target) {
            throw unreadableJournal(rules.journalName);
        }
        journal.renames.push_back(std::move(r));
    }
    // Reached when the text runs out without an end line, as with a journal cut off partway.
    throw unreadableJournal(rules.journalName);  // no end line
}

WorkspaceCommit::WorkspaceCommit(std::filesystem::path folder, CommitRules rules, FileSystem& files)
    : folder_(std::move(folder)),
      rules_(std::move(rules)),
      files_(files),
      lockFd_(::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (lockFd_ < 0) {
        throw errors::fromErrno(errno);
    }
    // flock blocks until any other holder lets go; a wait cut short by a signal (EINTR) is
    // retried.
    while (::flock(lockFd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // errno is saved before close(), which may change it, so the error thrown is that of
            // flock.
            const int err = errno;
            ::close(lockFd_);
            throw errors::fromErrno(err);
        }
    }
}

WorkspaceCommit::~WorkspaceCommit() {
    ::close(lockFd_);  // closing releases the lock
}

// A journal without a decision counts as decided, since the journal being in place was the
// commit's point of decision. A journal that names a decision needs `decision` to answer
// wasTaken(); without one, recover() throws before any file is touched.
bool WorkspaceCommit::recover(CommitDecision* decision) {
    const std::filesystem::path journalPath = folder_ / rules_.journalName;
    bool found = false;
    if (isPresent(journalPath)) {
        const CommitJournal journal = parseJournal(readRawFileBytes(journalPath), rules_);
        bool decided = journal.decision.empty();
        if (!decided) {
            if (decision == nullptr) {
                throw undecidableJournal(rules_.journalName, journal.decision);
            }
            decided = decision->wasTaken(journal.decision);
        }
        for (const PendingRename& r : journal.renames) {
            const std::filesystem::path temporary = folder_ / r.temporary;
            if (!isPresent(temporary)) {
                continue;  // renamed before the interruption (a decided commit)
            }
            // An undecided commit only loses its temporaries. The renames come after decide(), so
            // its targets still hold the old files.
            if (decided) {
                files_.rename(temporary, folder_ / r.target);
            } else {
                files_.remove(temporary);
            }
        }
        // What was done is made durable before the journal that describes it goes.
        files_.flushFolder(folder_);
        // If a rename or removal above throws, the journal stays, and the next recover() repeats
        // the work, skipping temporaries already renamed.
        files_.remove(journalPath);
        files_.flushFolder(folder_);
        found = true;
    }
    // Runs whether or not a journal was found, so temporaries left by a commit that failed before
    // its journal existed are cleared too.
    removeStrayTemporaries();
    return found;
}

// Names are gathered first and removed after the listing, so the folder is not changed while it is
// iterated. A listing error quietly ends the scan with what was gathered. Temporaries of the
// journal itself count, as left by an interrupted write of the journal.
void WorkspaceCommit::removeStrayTemporaries() {
    std::error_code ec;
    std::vector<std::filesystem::path> stray;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto target = temporaryTarget(it->path().filename().string());
        if (target && (rules_.isTarget(*target) || *target == rules_.journalName)) {
            stray.push_back(it->path());
        }
    }
    for (const auto& p : stray) {
        removeQuietly(files_, p);
    }
}

int WorkspaceCommit::commit(const std::vector<FileReplacement>& replacements,
                            CommitDecision* decision) {
    // name() is still asked before decide(), the same order the full path uses, though its result
    // is not kept.
    if (replacements.empty()) {
        if (decision != nullptr) {
            decision->name();
            decision->decide();  // no file waits for it: nothing to journal
        }
        return 0;
    }
    CommitJournal journal;
    std::vector<std::filesystem::path> temporaries;
    auto removeTemporaries = [&] {
        for (const auto& t : temporaries) {
            removeQuietly(files_, t);
        }
    };
    // Every new file is written before the journal, so each temporary the journal names exists
    // once the journal does. On the first failure, the temporaries written so far are removed.
    for (const FileReplacement& r : replacements) {
        try {
            temporaries.push_back(writeTemporaryBeside(folder_ / r.name, r.bytes, files_));
        } catch (Error& e) {
            removeTemporaries();
            throw e.inFile(r.name);
        }
        // The journal keeps bare file names; recovery joins them to the folder again.
        journal.renames.push_back({temporaries.back().filename().string(), r.name});
    }

    const std::filesystem::path journalPath = folder_ / rules_.journalName;
    try {
        // name() is asked inside the try, so a name() that throws Error also removes the
        // temporaries.
        if (decision != nullptr) {
            journal.decision = decision->name();
        }
        // writeFileAtomic puts the journal in place whole. A crash therefore leaves either no
        // journal, with stray temporaries for recovery to clear, or a complete one.
        writeFileAtomic(journalPath, encodeJournal(journal), files_);
    } catch (Error& e) {
        removeTemporaries();
        throw e.inFile(rules_.journalName);
    }

    // The journal already names the decision before decide() runs, so after a crash during
    // decide() recovery can ask wasTaken() which way it went.
    if (decision != nullptr) {
        try {
            decision->decide();
        } catch (const Error&) {
            // Not decided: undone. Should the journal stay, recovery asks the decision again.
            removeTemporaries();
            removeQuietly(files_, journalPath);
            throw;
        }
    }

    // Past the point of decision, a failure leaves the journal in place. Renames done before the
    // failing one stay done, and the flush makes them durable, so recovery skips their missing
    // temporaries.
    for (const PendingRename& r : journal.renames) {
        try {
            files_.rename(folder_ / r.temporary, folder_ / r.target);
        } catch (Error& e) {
            // The journal stays: the next recovery completes the commit.
            files_.flushFolder(folder_);
            throw e.inFile(r.target).withNote(kCompletedLaterNote);
        }
    }
    // The renames are made durable at once, before the journal goes. Its removal need not be:
    // should the journal come back, recovery finds nothing left to rename.
    files_.flushFolder(folder_);
    removeQuietly(files_, journalPath);
    return static_cast<int>(journal.renames.size());
}

}  // namespace kyotei
