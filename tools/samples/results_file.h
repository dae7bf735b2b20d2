// Generates official race results files (the daily "Kyymmdd.TXT" files) from a seed, for
// tests, benchmarks and the demo workspace: CP932, CR LF, "STARTK", one "nnKBGN" ... "nnKEND"
// block per stadium in descending stadium code, "FINALK". Each block has the stadium line, the
// 10 heading lines, the payout summary of 12 races and a detail section per race, laid out
// as the official files are.
//
// Finishing orders are drawn so that boat 1 wins about half the races and the outer boats
// rarely; payouts follow the odds of the drawn outcome. Some races are cancelled ("中　止"),
// some whole days at a stadium too, a few races have no valid trifecta ("不成立"), a few end in
// a dead heat (an extra unlabelled payout line), and rarely a stadium's block holds no data
// (its stadium line is empty).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stadiums/stadium_table.h"

namespace kyotei::samples {

// One payout line as an import reads it: the trifecta and exacta outcome and payout, an
// empty outcome where the line holds none.
struct GeneratedPayout {
    std::string trifecta;
    std::int32_t trifectaPayout = 0;
    std::string exacta;
    std::int32_t exactaPayout = 0;
    bool continuation = false;  // the extra line of a dead heat
};

struct GeneratedBlock {
    const Stadium* stadium = nullptr;
    bool hasData = true;                   // false: the block of a stadium without data
    std::vector<GeneratedPayout> payouts;  // the lines of the payout summary, in file order
};

struct GeneratedResults {
    std::string fileName;  // "K241001.TXT"
    std::string bytes;     // the file
    std::vector<GeneratedBlock> blocks;
};

struct ResultsDayOptions {
    std::uint32_t seed = 1;
    int year = 2024;
    int month = 10;
    int day = 1;
    int stadiums = 12;  // blocks in the file, 1 to 24
    // Chances per race line, per block and per dead heat kind.
    double cancelledRace = 0.01;
    double cancelledDay = 0.01;
    double noValidTrifecta = 0.003;
    double deadHeat = 0.006;
    double noData = 0.004;
};

// One day's file.
GeneratedResults generateResultsDay(const ResultsDayOptions& options);

// Moves the options' date to the next calendar day.
void advanceDay(ResultsDayOptions& options);

// Consecutive days from the given first day, each with its own seed drawn from `seed`.
std::vector<GeneratedResults> generateSeason(std::uint32_t seed, int year, int month, int day,
                                             int days);

}  // namespace kyotei::samples
