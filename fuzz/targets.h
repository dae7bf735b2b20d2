// Fuzz targets: one entry per reader of outside bytes. Each takes arbitrary bytes, runs the
// reader and checks what must hold for any input; the program's own errors (kyotei::Error) are
// expected outcomes, anything else is a crash. The same entries replay the regression corpus in
// the normal test build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kyotei::fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

struct NamedTarget {
    std::string_view name;  // also the folder name under fuzz/corpus and fuzz/regressions
    Target run;
};

int numbersTarget(const std::uint8_t* data, std::size_t size);
int racerFileTarget(const std::uint8_t* data, std::size_t size);
int stadiumFileTarget(const std::uint8_t* data, std::size_t size);
int resultsImportTarget(const std::uint8_t* data, std::size_t size);
int savedPredictionTarget(const std::uint8_t* data, std::size_t size);
int resultsSourceTarget(const std::uint8_t* data, std::size_t size);
int raceCardTarget(const std::uint8_t* data, std::size_t size);
int raceDetailsTarget(const std::uint8_t* data, std::size_t size);

inline constexpr NamedTarget kTargets[] = {
    {"numbers", numbersTarget},
    {"racer_file", racerFileTarget},
    {"stadium_file", stadiumFileTarget},
    {"results_import", resultsImportTarget},
    {"saved_prediction", savedPredictionTarget},
    {"results_source", resultsSourceTarget},
    {"race_card", raceCardTarget},
    {"race_details", raceDetailsTarget},
};

// Stops the run with a message when a property does not hold.
[[noreturn]] void propertyFailed(const char* what);

}  // namespace kyotei::fuzz
