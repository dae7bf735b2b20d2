// kyotei-cli: the core behind a command line. Each command is a function over a context;
// main.cpp holds the table of commands.
#pragma once

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "stadiums/stadium_table.h"

namespace kyotei::cli {

// Bad usage: printed with the usage text, exit status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Context {
    std::filesystem::path workspace;  // the folder of -C, else the current folder
    std::vector<std::string> args;    // the command's own arguments
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

struct Command {
    std::string_view name;
    std::string_view usage;    // arguments, as shown by --help
    std::string_view summary;  // one line
    int (*run)(Context&);
};

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view utf8);

// Writes text followed by a line break.
void printLine(std::FILE* f, std::string_view text);

// A stadium named on the command line (UTF-8): one of the 24 names, else an Error.
const Stadium& stadiumArgument(std::string_view utf8Name);
// A race named on the command line: its number 1 to 12 or its list text ("１２R"), else a
// UsageError.
int raceArgument(std::string_view text);

// The commands, one function each.
int runRacers(Context& ctx);
int runRacer(Context& ctx);
int runInit(Context& ctx);
int runImport(Context& ctx);
int runReport(Context& ctx);
int runFactors(Context& ctx);
int runPredict(Context& ctx);
int runUpdateRacers(Context& ctx);
int runCard(Context& ctx);
int runFetch(Context& ctx);
int runBacktest(Context& ctx);
int runExport(Context& ctx);
// racer NUMBER --races [N]: the racer's latest races (called by runRacer).
int runRacerRaces(Context& ctx);

}  // namespace kyotei::cli
