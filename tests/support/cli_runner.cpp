/*
 * Runs the kyotei-cli binary at KYOTEI_CLI_PATH as a child process through posix_spawn and returns
 * its exit status and what it printed. runCliRaw sends standard output and standard error to two
 * files in a temporary workspace and reads them once the child has ended. runCliOnTerminal puts
 * standard error on a pseudo-terminal and standard output on a pipe, and drains both before it
 * reaps the child. runCli puts "-C workspace" in front of the caller's arguments and hands them to
 * runCliRaw. Both spawners give the child /dev/null as standard input and wait for it to end
 * before returning.
 */
#include "support/cli_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/workspace.h"

extern char** environ;

namespace kyotei::test {
namespace {

// Reads the whole file as raw bytes; an empty file gives an empty string.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

CliResult runCliRaw(const std::vector<std::string>& args) {
    // The scratch workspace lives until the function returns, so the capture files are still there
    // when they are read below.
    TempWorkspace scratch;
    const auto outPath = scratch.file("out");
    const auto errPath = scratch.file("err");
    std::vector<std::string> argv0 = {KYOTEI_CLI_PATH};
    argv0.insert(argv0.end(), args.begin(), args.end());
    // The pointers point into argv0's strings, which stay unchanged until posix_spawn has copied
    // them.
    std::vector<char*> argv;
    for (auto& a : argv0) {
        argv.push_back(a.data());
    }
    // posix_spawn needs argv to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the program never blocks waiting for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp, so argv[0] is used as the path itself with no PATH search.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start kyotei-cli");
    }
    int status = 0;
    // The child is reaped before the files are read, so they hold everything it wrote.
    waitpid(pid, &status, 0);
    CliResult r;
    // A child ended by a signal has no exit code and is reported as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

CliResult runCliOnTerminal(const std::vector<std::string>& args) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    int out[2];
    if (::pipe(out) != 0) {
        throw std::runtime_error("no pipe");
    }
    std::vector<std::string> all = {KYOTEI_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Standard error goes to the slave side, so the child sees a terminal on descriptor 2.
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    // The child does not keep the master side open.
    posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's copies of the slave and the pipe's write end are closed next; while the parent
    // held them, the reads below would never see an end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    ::close(out[1]);
    if (rc != 0) {
        throw std::runtime_error("cannot start kyotei-cli");
    }
    // Reads until read returns 0 or -1 and keeps every byte read before that.
    auto drain = [](int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    };
    CliResult r;
    // The pipe is drained first: it ends only when every write end is closed, which means the
    // child has exited.
    r.out = drain(out[0]);  // ends when the program exits
    r.err = drain(master);  // what is left in the terminal, then EIO
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    ::close(master);
    // As in runCliRaw, a child killed by a signal gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// For example, runCli("/w", {"import"}) runs KYOTEI_CLI_PATH -C /w import.
CliResult runCli(const std::filesystem::path& workspace, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-C", workspace.string()};
    all.insert(all.end(), args.begin(), args.end());
    return runCliRaw(all);
}

}  // namespace kyotei::test
