// A SQLite VFS for tests that reports every step of writing a database (each write, sync and
// truncation of one of its files, each removal of one) to a watch before taking it, so that a
// test can stop or kill the program at any step of a transaction. The database is opened
// through it by name (RaceDatabase's `vfs`, BatchOptions::databaseVfs).
#pragma once

#include <functional>
#include <string>

namespace kyotei::test {

enum class DatabaseStep { Write, Sync, Truncate, Remove };

// Registers the VFS (once, beside SQLite's own) and returns its name.
std::string databaseStepsVfs();
// The watch the VFS calls before each step; none by default. One per process: a test sets it
// in the child process it kills, or for one operation at a time.
void watchDatabaseSteps(std::function<void(DatabaseStep)> watch);

}  // namespace kyotei::test
