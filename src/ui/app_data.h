// The two application-wide data objects, the workspace folder and the file system the screens
// write through, created once at start-up and passed by reference to every screen. No screen
// owns them.
#pragma once

#include <filesystem>

#include "common/file_system.h"
#include "racers/racer_table.h"
#include "stadiums/stadium_stats.h"

namespace kyotei::app {

struct AppData {
    std::filesystem::path workspace;  // the working directory of the program
    RacerTable racers;
    StadiumStats stats;                       // the shared working record of the stadium operations
    FileSystem* files = &systemFileSystem();  // tests hand in one that fails
};

}  // namespace kyotei::app
