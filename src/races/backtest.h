// The backtest: how the prediction would have done on the races the database holds.
//
// For every race of the span that was run (not cancelled, not void), the sheet is filled as a
// user would have filled it before the race: each boat's racer by registration number from
// kdata.txt (a racer not in it is absent), its course the entry course of the result (or its
// boat number with CourseSource::Boat, and whenever the result gives none), wind 無風, the motor
// and boat figures the day's race card gives (its 2-place rates, as typed texts) or 30, every
// correction "5"; the course factors come from the stadium statistics of exactly the held days
// before the span (computeCourseFactorsFromRecords). The order is predictRace's. One 100-yen
// ticket per race and bet: win (the first boat), exacta (the first two), trifecta (the first
// three). Three baselines run on the same races: 1号艇から (1-2-3...), 進入コース順 (the boats in
// the order of their courses), 2連対率のみ (the scoring with every factor 1 and figure 30: the
// place rate from the course alone).
//
// A ticket hits by the finishing places: win, place(a) = 1; exacta (a, b), place(a) = 1 and
// place(b) <= 2; trifecta (a, b, c), also place(c) <= 3 and place(a) <= place(b) <= place(c).
// It returns 100 yen when it names a boat coded F, L0, L1, K0 or K1; otherwise 100 when its pool
// did not stand (不成立); otherwise the special amount when the pool paid 特払い; otherwise the
// listed payout of its combination when it hit; otherwise 0.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "racers/racer_table.h"
#include "races/race_database.h"
#include "races/race_date.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace kyotei {

enum class CourseSource { Entry, Boat };

enum class Method { Sheet, Boat1, CourseOrder, RateOnly };
inline constexpr std::size_t kMethodCount = 4;
// "sheet", "boat1", "course_order", "rate_only".
std::string_view methodName(Method method) noexcept;
// UTF-8: "予想", "1号艇から", "進入コース順", "2連対率のみ".
std::string_view methodLabel(Method method) noexcept;

enum class Ticket { Win, Exacta, Trifecta };
inline constexpr std::size_t kTicketCount = 3;
// "win", "exacta", "trifecta".
std::string_view ticketName(Ticket ticket) noexcept;
// UTF-8: "単勝", "2連単", "3連単".
std::string_view ticketLabel(Ticket ticket) noexcept;

struct BacktestOptions {
    RaceDate from;
    RaceDate to;
    const Stadium* stadium = nullptr;  // all stadiums when null
    CourseSource course = CourseSource::Entry;
    bool useCards = true;
};

// A figure with its 95% interval.
struct Interval {
    double value = 0.0;
    double low = 0.0;
    double high = 0.0;
};

struct TicketResult {
    std::int64_t hits = 0;
    std::int64_t yen = 0;     // the total returned for one 100-yen ticket per race
    Interval hitRate;         // hits / races, with the Wilson interval
    Interval yenPer100;       // yen returned per 100 staked, with the normal interval
    Interval vsBoat1Yen;      // the paired difference against 1号艇から, yen per 100
    Interval vsBoat1HitRate;  // the paired difference of the hit rates
};

using Order = std::array<int, 6>;

// One race for the CSV.
struct RaceLine {
    RaceDate date;
    const Stadium* stadium = nullptr;
    int race = 0;
    std::array<Order, kMethodCount> orders{};
    std::array<std::string, 6> places;  // by boat: "1" ... "6" or the code
    std::array<std::array<std::int32_t, kTicketCount>, kMethodCount> returns{};
};

// A count or sum for each method and ticket.
template <class T>
using ByMethodAndTicket = std::array<std::array<T, kTicketCount>, kMethodCount>;

// One day of the span that had races.
struct BacktestDay {
    RaceDate date;
    std::int64_t races = 0;
    ByMethodAndTicket<std::int64_t> yen{};  // returned that day, one 100-yen ticket a race
    // Returned minus staked, from the first day of the span through this one.
    ByMethodAndTicket<std::int64_t> balance{};
};

// One stadium of the span that had races.
struct BacktestStadium {
    const Stadium* stadium = nullptr;
    std::int64_t races = 0;
    ByMethodAndTicket<std::int64_t> hits{};
    ByMethodAndTicket<std::int64_t> yen{};
    ByMethodAndTicket<Interval> hitRate{};  // hits / races, with the Wilson interval
};

struct BacktestResult {
    BacktestOptions options;
    std::int64_t races = 0;
    std::int64_t racesWithCard = 0;  // races whose card figures were used
    std::array<std::array<TicketResult, kTicketCount>, kMethodCount> methods{};
    std::vector<std::string> warnings;  // UTF-8
    std::vector<RaceLine> lines;
    std::vector<BacktestDay> days;          // the days with races, in date order
    std::vector<BacktestStadium> stadiums;  // the stadiums with races, in display order

    const TicketResult& of(Method m, Ticket t) const {
        return methods[static_cast<std::size_t>(m)][static_cast<std::size_t>(t)];
    }
};

// Called now and then with the races done and the races in all.
using BacktestProgress = std::function<void(std::size_t done, std::size_t total)>;

// What the backtest works on, loaded.
struct BacktestInput {
    std::vector<StoredRace> races;                     // the span's races that were run
    std::array<StadiumStats, kStadiumCount> before{};  // statistics of the held days before it
    std::size_t daysBefore = 0;                        // how many such days
    RacerTable racers;                                 // kdata.txt
};

// Loads the input from the workspace (kyotei.db and kdata.txt) and runs the backtest. A span
// without any race that was run, a span that ends before it starts, a missing database, one that
// holds no results day, or a missing kdata.txt are Errors.
BacktestResult runBacktest(const std::filesystem::path& workspace, const BacktestOptions& options,
                           const BacktestProgress& progress = {});
// The same over an input already loaded.
BacktestResult runBacktest(const BacktestInput& input, const BacktestOptions& options,
                           const BacktestProgress& progress = {});

// What a ticket of the order returns for the race (yen per 100), and whether it hit.
std::int32_t ticketReturn(const StoredRace& race, Ticket ticket, const Order& order, bool& hit);

// The 95% Wilson interval of hits in n (n > 0).
Interval wilsonInterval(std::int64_t hits, std::int64_t n);

// The latest end of the racer file's period (bytes 188-195 of its lines, YYYYMMDD), if any line
// holds a date there.
std::optional<RaceDate> racerFilePeriodEnd(const RacerTable& racers);

// The result as the command line prints it and the screen shows it, cell by cell (UTF-8):
// the span line (検証期間, the dates, 全場 or the stadium, the course variant, the card figures),
// the race count line, the column heads, and a row per method and ticket (方式, 券種, 的中,
// 的中率 with its interval, 回収 per 100 yen with its interval, the difference from 1号艇から
// with its interval, "-" for 1号艇から itself).
struct BacktestTable {
    std::vector<std::string> span;
    std::vector<std::string> races;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};
BacktestTable backtestTable(const BacktestResult& result);

// The span a backtest starts from when none is chosen: the last six months of the held results
// days (from the day after the same date six months before the last one, but not before the
// first), so that days before it are left for the course factors when the database holds more;
// with no days held, the six months up to `today`.
std::pair<RaceDate, RaceDate> defaultBacktestSpan(const std::vector<RaceDate>& heldDays,
                                                  const RaceDate& today);

// One line per race: date, stadium, race, the predicted order, the places by boat and every
// ticket's return, for the method and each baseline (UTF-8, CR LF, a header line).
std::string backtestCsv(const BacktestResult& result);

}  // namespace kyotei
