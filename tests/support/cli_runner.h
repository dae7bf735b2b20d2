// Runs kyotei-cli as a child process and collects what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kyotei::test {

struct CliResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// kyotei-cli -C workspace args...
CliResult runCli(const std::filesystem::path& workspace, const std::vector<std::string>& args);
// kyotei-cli args... exactly as given.
CliResult runCliRaw(const std::vector<std::string>& args);
// kyotei-cli args... with its standard error on a terminal (a pseudo-terminal, which turns "\n"
// into CR LF) and its standard output on a pipe: `err` is what the terminal showed.
CliResult runCliOnTerminal(const std::vector<std::string>& args);

}  // namespace kyotei::test
