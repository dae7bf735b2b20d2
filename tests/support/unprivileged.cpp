/*
 * Runs a piece of test code in a forked child that has given up root, and carries the text it
 * returns back to the parent through a pipe. The parent reads until the child closes its end, then
 * waits for the child and returns the text only if the child exited with status 0.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace kyotei::test {
namespace {

// Writes until every byte is out, but stops silently on an error or a zero-byte write, so the
// parent then receives a shortened text.
void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string runAsUnprivilegedUser(const std::function<std::string()>& body) {
    // Looked up before the fork: the child only calls what is safe after it.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    const bool root = uid == 0;
    if (root) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) {
            return "(no user nobody)";
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        return "(no pipe)";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return "(no fork)";
    }
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        // Groups go first and the user last, because setgroups and setgid would fail once setuid
        // has dropped root.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            result = "(could not become nobody)";
        } else if (::geteuid() == 0) {
            result = "(still root)";
        } else {
            // Exceptions are turned into text so none escapes the child and it still reaches
            // _exit(0).
            try {
                result = body();
            } catch (const std::exception& e) {
                result = std::string("(exception: ") + e.what() + ")";
            }
        }
        // After writing, the child ends with _exit, which skips the exit handlers and buffered
        // streams it inherited from the parent.
        writeAll(channel[1], result);
        ::close(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    // The read ends at end of file, once the child closes its write end; the parent has already
    // closed its own copy, or the loop would never end.
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal or exiting non-zero yields a status text instead of whatever it
    // wrote.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "(the child died: status " + std::to_string(status) + ")";
    }
    return result;
}

void openFolderToEveryone(const std::filesystem::path& folder) {
    // perms::all gives mode 0777 and replaces the folder's previous permission bits.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
}

}  // namespace kyotei::test
