/*
 * Runs the backtest over races already read from the database. For each race it refills a reused
 * prediction sheet from kdata.txt racer lines, courses and, optionally, card figures. It then
 * takes four orders (the sheet's prediction, fixed 1-6, course order, and a prediction from a
 * neutral sheet) and prices their win, exacta and trifecta tickets with ticketReturn. Totals,
 * per-day and per-stadium sums, and moments are accumulated in the loop, then turned into Wilson
 * or normal 95% intervals and running daily balances. The workspace overload loads the input and
 * delegates, while backtestTable and backtestCsv only format a finished result.
 */
#include "races/backtest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "common/byte_text.h"
#include "common/cp932.h"
#include "common/error.h"
#include "prediction/course_factors.h"
#include "prediction/prediction_sheet.h"
#include "prediction/scoring.h"

namespace kyotei {
namespace {

constexpr double kZ95 = 1.959963984540054;  // the two-sided 95% point of the normal law
// Progress is reported after every 256 races and once more after the last one.
constexpr std::size_t kProgressEvery = 256;
// This is the stake of one ticket. It is also the amount a refunded or void ticket returns, and
// what each race costs in the daily balance.
constexpr std::int32_t kStake = 100;

// These arrays are indexed by the enum value, so their order must follow Method (Sheet, Boat1,
// CourseOrder, RateOnly) and Ticket (Win, Exacta, Trifecta).
constexpr std::array<std::string_view, kMethodCount> kMethodNames = {"sheet", "boat1",
                                                                     "course_order", "rate_only"};
constexpr std::array<std::string_view, kMethodCount> kMethodLabels = {
    "予想", "1号艇から", "進入コース順", "2連対率のみ"};
constexpr std::array<std::string_view, kTicketCount> kTicketNames = {"win", "exacta", "trifecta"};
constexpr std::array<std::string_view, kTicketCount> kTicketLabels = {"単勝", "2連単", "3連単"};

// The return after the switch only serves values outside the enumerators.
BetKind poolOf(Ticket ticket) noexcept {
    switch (ticket) {
        case Ticket::Win:
            return BetKind::Win;
        case Ticket::Exacta:
            return BetKind::Exacta;
        case Ticket::Trifecta:
            return BetKind::Trifecta;
    }
    return BetKind::Win;
}

// This relies on the enum order: Win gives 1 boat, Exacta 2 and Trifecta 3.
std::size_t boatsOf(Ticket ticket) noexcept {
    return static_cast<std::size_t>(ticket) + 1;
}

// F, L0, L1, K0 and K1 are refunded; S0 to S2 (disqualified after the start) are not.
bool isRefunded(std::string_view placeText) noexcept {
    return placeText == "F" || placeText == "L0" || placeText == "L1" || placeText == "K0" ||
           placeText == "K1";
}

// Joins the first `boats` entries as single digits. For example, order {3,1,2,...} with 2 boats
// and '-' gives "3-1", which is the form compared with payout combinations.
std::string joinedOrder(const Order& order, std::size_t boats, char separator) {
    std::string text;
    for (std::size_t i = 0; i < boats; ++i) {
        if (i > 0) {
            text += separator;
        }
        text += static_cast<char>('0' + order[i]);
    }
    return text;
}

// Sums of a per-race figure and of its squares, for a mean with its normal interval.
struct Moments {
    long double sum = 0.0L;
    long double squares = 0.0L;
    void add(long double x) noexcept {
        sum += x;
        squares += x * x;
    }
};

// With no races, the interval is all zero. With one race, it collapses to the mean because a
// sample variance needs two. Otherwise it uses the (n-1) sample variance taken from the sums. For
// example, values 0 and 200 give mean 100, variance (40000 - 20000) / 1 = 20000, and half-width
// 1.96 * sqrt(10000) ≈ 196, so the result is 100 (-96 to 296).
Interval meanInterval(const Moments& m, std::int64_t n) {
    if (n <= 0) {
        return {};
    }
    const long double count = static_cast<long double>(n);
    const long double mean = m.sum / count;
    if (n < 2) {
        const auto v = static_cast<double>(mean);
        return {v, v, v};
    }
    // Rounding in squares - n*mean² can dip slightly below zero when all values are equal, so the
    // variance is clamped to zero before the square root.
    const long double variance = std::max(0.0L, (m.squares - count * mean * mean) / (count - 1));
    const long double half = kZ95 * std::sqrt(variance / count);
    return {static_cast<double>(mean), static_cast<double>(mean - half),
            static_cast<double>(mean + half)};
}

// Racer lines by registration number (bytes 1-4): the first line of a number.
class RacerIndex {
  public:
    // emplace does not overwrite an existing key, so the first line of a duplicated number wins.
    // Lines shorter than four bytes are not indexed. The index keeps a reference to the table,
    // which must outlive it.
    explicit RacerIndex(const RacerTable& racers) : racers_(racers) {
        for (std::size_t k = 0; k < racers.count(); ++k) {
            const std::string_view number = firstBytes(racers.lines[k], 4);
            if (number.size() == 4) {
                index_.emplace(std::string(number), k);
            }
        }
    }
    // The pointer refers into the table's own lines; it is null when the number has no line.
    const std::string* lineOf(const std::string& registration) const {
        const auto it = index_.find(registration);
        return it == index_.end() ? nullptr : &racers_.lines[it->second];
    }

  private:
    const RacerTable& racers_;
    std::unordered_map<std::string, std::size_t> index_;
};

using Factors = std::array<float, kCourseCount>;

// The course each boat takes on the sheet.
std::array<int, 6> coursesOf(const StoredRace& race, CourseSource source) {
    // An entry course is used only with CourseSource::Entry and only when it lies in 1-6. Anything
    // else, such as a stored 0, falls back to the boat number.
    std::array<int, 6> courses{};
    for (std::size_t k = 0; k < 6; ++k) {
        const int c = race.boats[k].course;
        courses[k] =
            source == CourseSource::Entry && c >= 1 && c <= 6 ? c : static_cast<int>(k) + 1;
    }
    return courses;
}

// A figure typed from the card's text; 30 when there is none or it is no number.
float figureOf(const std::optional<std::string>& text) {
    // A text that applyFigureText rejects with an Error also falls back to kAverageFigure, so a
    // malformed card figure does not stop the run.
    float figure = kAverageFigure;
    if (text) {
        try {
            applyFigureText(figure, *text);
        } catch (const Error&) {
            figure = kAverageFigure;
        }
    }
    return figure;
}

// A sheet before any race: 無風, every correction "5", the average figure 30.
PredictionSheet emptySheet() {
    // fillSheet never touches wind, averageFigure or the corrections, so the values set here hold
    // for every race the sheet is reused on.
    PredictionSheet sheet;
    sheet.averageFigure = kAverageFigure;
    applyWind(sheet, windTexts().front());  // 無風
    for (BoatEntry& entry : sheet.boats) {
        entry.correction = "5";
    }
    return sheet;
}

// Fills the sheet with the race as the user would fill it. `neutral`: every factor 1 and every
// figure 30, for the place rate alone. The sheet is reused from race to race: everything the
// scoring reads is set here.
void fillSheet(PredictionSheet& sheet, const StoredRace& race, const BacktestOptions& options,
               const RacerIndex& racers, const Factors& factors, const std::array<int, 6>& courses,
               bool neutral) {
    // For the neutral sheet, the factors argument is ignored and all six course factors are 1.
    sheet.courseFactor = neutral ? Factors{1, 1, 1, 1, 1, 1} : factors;
    for (int k = 1; k <= kBoatCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        BoatEntry& entry = sheet.boat(k);
        const std::string* line = racers.lineOf(race.boats[i].registration);
        if (line != nullptr) {
            entry.racerLine.assign(*line);
        } else {
            // Clearing is needed because the sheet is reused: a racer missing from kdata.txt would
            // otherwise inherit the previous race's line.
            entry.racerLine.clear();
        }
        entry.course = courses[i];
        // Both figures are reset every race before the optional card values, so a race without a
        // card never keeps the last race's figures.
        entry.motorFigure = kAverageFigure;
        entry.boatFigure = kAverageFigure;
        if (!neutral && options.useCards) {
            entry.motorFigure = figureOf(race.motorRate[i]);
            entry.boatFigure = figureOf(race.boatRate[i]);
        }
    }
}

// predictRace writes its result into sheet.ranking, and that ranking is copied in order into the
// returned Order.
Order predicted(PredictionSheet& sheet, const Stadium& stadium) {
    predictRace(sheet, stadium.name);
    Order order{};
    std::copy(sheet.ranking.begin(), sheet.ranking.end(), order.begin());
    return order;
}

// Boats are sorted by their course. stable_sort keeps boat-number order when two boats share a
// course. For example, courses {2,1,3,4,5,6} give the order {2,1,3,4,5,6}, because boat 2 took
// course 1.
Order byCourse(const std::array<int, 6>& courses) {
    Order order = {1, 2, 3, 4, 5, 6};
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return courses[static_cast<std::size_t>(a - 1)] < courses[static_cast<std::size_t>(b - 1)];
    });
    return order;
}

// A boat with place 0 has no finishing place, so its code text (such as "F") is shown instead.
std::string placeOf(const StoredBoat& boat) {
    return boat.place != 0 ? std::to_string(boat.place) : boat.placeText;
}

// For example, fixed(94.123, 1) gives "94.1".
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "94.1 (92.0 〜 96.2)", or with a unit "54.6% (54.0% 〜 55.2%)".
std::string withInterval(const Interval& i, int decimals, double scale = 1.0,
                         const std::string& unit = "") {
    // scale lets hit rates, which are stored as fractions, print as percentages (a rate of 0.546
    // with scale 100 prints as 54.6%).
    return fixed(i.value * scale, decimals) + unit + " (" + fixed(i.low * scale, decimals) + unit +
           " 〜 " + fixed(i.high * scale, decimals) + unit + ")";
}

// The same date six months earlier (the day clamped to that month's length).
RaceDate sixMonthsBefore(const RaceDate& date) noexcept {
    // Six months back from month 3 gives month 9 of the previous year. A day that month lacks,
    // such as 31 moved into a 30-day month, is lowered one at a time. The loop starts only above
    // 28, because every month has a 28th.
    RaceDate earlier = date;
    earlier.month -= 6;
    if (earlier.month < 1) {
        earlier.month += 12;
        --earlier.year;
    }
    while (earlier.day > 28 && !isValidDate(earlier.year, earlier.month, earlier.day)) {
        --earlier.day;
    }
    return earlier;
}

// The stadium name is held as CP932 and converted so the whole message is UTF-8.
std::string spanText(const BacktestOptions& options) {
    return options.from.iso() + " から " + options.to.iso() + " まで" +
           (options.stadium != nullptr ? "の" + cp932ToUtf8(options.stadium->name) : "");
}

}  // namespace

std::string_view methodName(Method method) noexcept {
    return kMethodNames[static_cast<std::size_t>(method)];
}
std::string_view methodLabel(Method method) noexcept {
    return kMethodLabels[static_cast<std::size_t>(method)];
}
std::string_view ticketName(Ticket ticket) noexcept {
    return kTicketNames[static_cast<std::size_t>(ticket)];
}
std::string_view ticketLabel(Ticket ticket) noexcept {
    return kTicketLabels[static_cast<std::size_t>(ticket)];
}

// The hit test walks the ticket's boats in order. Each place must be at least 1, no higher than
// its position plus one, and not below the previous boat's place. A trifecta whose boats finished
// 1, 2, 2 (a dead heat) passes: 2 ≤ 2 and 2 ≥ 1, then 2 ≤ 3 and 2 ≥ 2.
std::int32_t ticketReturn(const StoredRace& race, Ticket ticket, const Order& order, bool& hit) {
    const std::size_t boats = boatsOf(ticket);
    auto placeOfBoat = [&](std::size_t i) {
        return race.boats[static_cast<std::size_t>(order[i] - 1)].place;
    };
    // Hit by the places; a boat without a place (0) never makes a ticket hit.
    hit = placeOfBoat(0) == 1;
    for (std::size_t i = 1; hit && i < boats; ++i) {
        const int p = placeOfBoat(i);
        hit = p >= 1 && p <= static_cast<int>(i) + 1 && p >= placeOfBoat(i - 1);
    }
    // The refund check comes before any payout is looked at. The hit flag still reports the
    // finishing places even when the stake comes back.
    for (std::size_t i = 0; i < boats; ++i) {
        if (isRefunded(race.boats[static_cast<std::size_t>(order[i] - 1)].placeText)) {
            return kStake;
        }
    }
    const BetKind pool = poolOf(ticket);
    const std::string combination = joinedOrder(order, boats, '-');
    std::int32_t listed = 0;
    std::optional<std::int32_t> special;
    // Only payouts of the ticket's pool count. A void entry ends the search with the stake. A
    // special payout is remembered, and a listed payout is taken only when its combination text
    // equals the ticket's "a-b-c".
    for (const Payout& p : race.payouts) {
        if (p.kind != pool) {
            continue;
        }
        if (p.status == PayoutStatus::Void) {
            return kStake;
        }
        if (p.status == PayoutStatus::Special) {
            special = p.yen;
        } else if (p.combination == combination) {
            listed = p.yen;
        }
    }
    // A special payout is paid whether or not the ticket hit.
    if (special) {
        return *special;
    }
    return hit ? listed : 0;
}

// This is the Wilson score interval. Its value is the plain rate, and its ends are clamped to 0-1.
// For example, 0 hits in 10 give the value 0, center ≈ 0.1388 and half-width ≈ 0.1388, so the
// interval is 0 to about 0.278.
Interval wilsonInterval(std::int64_t hits, std::int64_t n) {
    if (n <= 0) {
        return {};
    }
    const double count = static_cast<double>(n);
    const double p = static_cast<double>(hits) / count;
    const double z2 = kZ95 * kZ95;
    const double denominator = 1.0 + z2 / count;
    const double center = (p + z2 / (2.0 * count)) / denominator;
    const double half =
        kZ95 / denominator *
        std::sqrt(std::max(0.0, p * (1.0 - p) / count + z2 / (4.0 * count * count)));
    return {p, std::max(0.0, center - half), std::min(1.0, center + half)};
}

std::optional<RaceDate> racerFilePeriodEnd(const RacerTable& racers) {
    std::optional<RaceDate> latest;
    for (const std::string& line : racers.lines) {
        const std::string_view text = cutField(line, racer_layout::kPeriodEnd);
        // Only a field of exactly eight digits is parsed, and parseRaceDate may still reject it.
        // The latest accepted date across all lines is kept.
        if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string_view::npos) {
            continue;
        }
        const auto date = parseRaceDate(text);
        if (date && (!latest || *date > *latest)) {
            latest = date;
        }
    }
    return latest;
}

BacktestResult runBacktest(const BacktestInput& input, const BacktestOptions& options,
                           const BacktestProgress& progress) {
    // The span is checked again here because this overload can be called with an input built
    // elsewhere.
    if (options.to < options.from) {
        throw errors::other("検証期間の始め (" + options.from.iso() + ") が終わり (" +
                            options.to.iso() + ") より後です");
    }
    if (input.races.empty()) {
        throw errors::other(spanText(options) + "の、行われたレースがデータベースにありません");
    }
    BacktestResult result;
    result.options = options;
    // If the racer file's period reaches the span's first day, the racers' rates already contain
    // results of the races being tested; the warning reports that.
    if (const auto end = racerFilePeriodEnd(input.racers); end && *end >= options.from) {
        result.warnings.push_back("選手データ (kdata.txt) の算出期間が " + end->iso() +
                                  " まであり、検証期間の始め (" + options.from.iso() +
                                  ") より前に終わっていません。レースの後に分かった成績で予想して"
                                  "います");
    }
    // daysBefore is used only for this warning. Factors are still computed from input.before.
    if (input.daysBefore == 0) {
        result.warnings.push_back("検証期間の始め (" + options.from.iso() +
                                  ") より前の競走成績がデータベースにないため、コース補正はすべて "
                                  "1.0 です");
    }

    const RacerIndex racers(input.racers);
    // Course factors are computed the first time a stadium appears and then cached under its
    // pointer. std::map keeps references valid across later inserts, so the returned reference
    // stays good. An Error from the computation is rethrown with the same kind and the stadium
    // name added.
    std::map<const Stadium*, Factors> factorsOf;
    auto factors = [&](const Stadium* stadium) -> const Factors& {
        auto it = factorsOf.find(stadium);
        if (it == factorsOf.end()) {
            PredictionSheet sheet;
            try {
                computeCourseFactorsFromRecords(sheet, input.before, stadium->name);
            } catch (const Error& e) {
                throw Error(e.kind(), cp932ToUtf8(stadium->name) + " のコース補正を " +
                                          options.from.iso() +
                                          " より前の成績から計算できません: " + e.what());
            }
            it = factorsOf.emplace(stadium, sheet.courseFactor).first;
        }
        return it->second;
    };

    // Per method and ticket: the returns, the hits, and their differences from 1号艇から.
    struct Sums {
        Moments yen, hits, yenDiff, hitDiff;
    };
    // For each method and ticket, this holds moments of the returns, the hits, and their paired
    // differences against 1号艇から.
    std::array<std::array<Sums, kTicketCount>, kMethodCount> sums{};
    const std::size_t boat1 = static_cast<std::size_t>(Method::Boat1);
    // The two sheets are set up once and refilled for every race, one for the full prediction and
    // one for the rate-only baseline.
    PredictionSheet sheet = emptySheet();
    PredictionSheet neutral = emptySheet();
    result.lines.reserve(input.races.size());
    // The slot is displayPosition - 1, so copying the used slots in index order later lists
    // stadiums in display order.
    std::array<BacktestStadium, kStadiumCount> byStadium{};  // by display position

    for (std::size_t r = 0; r < input.races.size(); ++r) {
        const StoredRace& race = input.races[r];
        const std::array<int, 6> courses = coursesOf(race, options.course);
        RaceLine line;
        line.date = race.date;
        line.stadium = race.stadium;
        line.race = race.number;
        for (std::size_t k = 0; k < 6; ++k) {
            line.places[k] = placeOf(race.boats[k]);
        }
        fillSheet(sheet, race, options, racers, factors(race.stadium), courses, false);
        line.orders[static_cast<std::size_t>(Method::Sheet)] = predicted(sheet, *race.stadium);
        line.orders[boat1] = {1, 2, 3, 4, 5, 6};
        line.orders[static_cast<std::size_t>(Method::CourseOrder)] = byCourse(courses);
        fillSheet(neutral, race, options, racers, {}, courses, true);
        line.orders[static_cast<std::size_t>(Method::RateOnly)] = predicted(neutral, *race.stadium);
        // A race counts as having a card only when cards are in use and at least one motor rate
        // text is present.
        if (options.useCards && std::any_of(race.motorRate.begin(), race.motorRate.end(),
                                            [](const auto& t) { return t.has_value(); })) {
            ++result.racesWithCard;
        }

        std::array<std::array<bool, kTicketCount>, kMethodCount> hits{};
        for (std::size_t m = 0; m < kMethodCount; ++m) {
            for (std::size_t t = 0; t < kTicketCount; ++t) {
                bool hit = false;
                line.returns[m][t] =
                    ticketReturn(race, static_cast<Ticket>(t), line.orders[m], hit);
                hits[m][t] = hit;
            }
        }
        // The races come by date: a new date starts a new day.
        if (result.days.empty() || result.days.back().date != race.date) {
            result.days.push_back({race.date, 0, {}, {}});
        }
        BacktestDay& day = result.days.back();
        BacktestStadium& stadium =
            byStadium[static_cast<std::size_t>(race.stadium->displayPosition - 1)];
        stadium.stadium = race.stadium;
        ++day.races;
        ++stadium.races;
        for (std::size_t m = 0; m < kMethodCount; ++m) {
            for (std::size_t t = 0; t < kTicketCount; ++t) {
                TicketResult& tr = result.methods[m][t];
                Sums& s = sums[m][t];
                const std::int32_t yen = line.returns[m][t];
                tr.yen += yen;
                tr.hits += hits[m][t] ? 1 : 0;
                day.yen[m][t] += yen;
                stadium.yen[m][t] += yen;
                stadium.hits[m][t] += hits[m][t] ? 1 : 0;
                s.yen.add(yen);
                s.hits.add(hits[m][t] ? 1 : 0);
                // The difference is taken race by race against 1号艇から's return on the same race.
                // For 1号艇から itself it is always 0.
                s.yenDiff.add(static_cast<long double>(yen) - line.returns[boat1][t]);
                s.hitDiff.add((hits[m][t] ? 1 : 0) - (hits[boat1][t] ? 1 : 0));
            }
        }
        result.lines.push_back(std::move(line));
        ++result.races;
        if (progress && ((r + 1) % kProgressEvery == 0 || r + 1 == input.races.size())) {
            progress(r + 1, input.races.size());
        }
    }

    for (std::size_t m = 0; m < kMethodCount; ++m) {
        for (std::size_t t = 0; t < kTicketCount; ++t) {
            TicketResult& tr = result.methods[m][t];
            const Sums& s = sums[m][t];
            // result.races is above zero here because an empty race list was rejected at the
            // start.
            tr.hitRate = wilsonInterval(tr.hits, result.races);
            tr.yenPer100 = meanInterval(s.yen, result.races);
            tr.vsBoat1Yen = meanInterval(s.yenDiff, result.races);
            tr.vsBoat1HitRate = meanInterval(s.hitDiff, result.races);
        }
    }
    // The balance is cumulative, adding each day's returns minus 100 per race. For example, day 1
    // has 3 races returning 150, giving -150, and day 2 has 2 races returning 500, adding 300, for
    // a running 150.
    ByMethodAndTicket<std::int64_t> balance{};
    for (BacktestDay& day : result.days) {
        for (std::size_t m = 0; m < kMethodCount; ++m) {
            for (std::size_t t = 0; t < kTicketCount; ++t) {
                balance[m][t] += day.yen[m][t] - kStake * day.races;
                day.balance[m][t] = balance[m][t];
            }
        }
    }
    // Stadiums with no races are skipped, and the rest keep their display order.
    for (BacktestStadium& stadium : byStadium) {
        if (stadium.races == 0) {
            continue;
        }
        for (std::size_t m = 0; m < kMethodCount; ++m) {
            for (std::size_t t = 0; t < kTicketCount; ++t) {
                stadium.hitRate[m][t] = wilsonInterval(stadium.hits[m][t], stadium.races);
            }
        }
        result.stadiums.push_back(stadium);
    }
    return result;
}

BacktestResult runBacktest(const std::filesystem::path& workspace, const BacktestOptions& options,
                           const BacktestProgress& progress) {
    // The span is checked before any file or database is opened, so a reversed span fails without
    // loading anything.
    if (options.to < options.from) {
        throw errors::other("検証期間の始め (" + options.from.iso() + ") が終わり (" +
                            options.to.iso() + ") より後です");
    }
    BacktestInput input;
    loadRacerTable(input.racers, workspace);
    const RaceDatabase db(workspace, RaceDatabase::Open::ExistingOnly);
    // Races are read for the three pools that ticketReturn prices.
    input.races = db.runRaces(options.from, options.to, options.stadium,
                              {BetKind::Win, BetKind::Exacta, BetKind::Trifecta});
    // The results days are read after the span's races, and an empty list aborts the run.
    const std::vector<RaceDate> held = db.resultsDays();
    if (held.empty()) {
        throw errors::other("kyotei.db に競走成績がありません。競走成績を取り込んでください");
    }
    // These are the statistics the course factors are computed from, read with the span's first
    // day as the limit.
    input.before = db.stadiumStats(std::nullopt, options.from);
    // Only held days strictly before the span's first day are counted; their order does not
    // matter.
    for (const RaceDate& day : held) {
        if (day < options.from) {
            ++input.daysBefore;
        }
    }
    return runBacktest(input, options, progress);
}

// The table has one row per method and ticket, 12 in all, in enum order. Hit rates are printed as
// percentages.
BacktestTable backtestTable(const BacktestResult& result) {
    const BacktestOptions& o = result.options;
    BacktestTable table;
    table.span = {"検証期間", o.from.iso() + " 〜 " + o.to.iso(),
                  o.stadium != nullptr ? cp932ToUtf8(o.stadium->name) : "全場",
                  std::string("コース: ") + (o.course == CourseSource::Entry ? "進入" : "艇番"),
                  "出走表: " + (o.useCards ? std::to_string(result.racesWithCard) + " レース"
                                           : std::string("使わない"))};
    table.races = {"レース数", std::to_string(result.races)};
    table.header = {"方式",
                    "券種",
                    "的中",
                    "的中率 (95%)",
                    "回収 円/100円 (95%)",
                    "1号艇からとの差 円/100円 (95%)"};
    for (std::size_t m = 0; m < kMethodCount; ++m) {
        const auto method = static_cast<Method>(m);
        for (std::size_t t = 0; t < kTicketCount; ++t) {
            const auto ticket = static_cast<Ticket>(t);
            const TicketResult& tr = result.of(method, ticket);
            table.rows.push_back({std::string(methodLabel(method)),
                                  std::string(ticketLabel(ticket)), std::to_string(tr.hits),
                                  withInterval(tr.hitRate, 1, 100.0, "%"),
                                  withInterval(tr.yenPer100, 1),
                                  method == Method::Boat1 ? "-" : withInterval(tr.vsBoat1Yen, 1)});
        }
    }
    return table;
}

// heldDays is taken to be ascending, since back() is the end and front() the floor. For example, a
// last held day of month 9 day 30 goes back to month 3 day 30, so the span starts on month 3 day
// 31, unless that is before the first held day.
std::pair<RaceDate, RaceDate> defaultBacktestSpan(const std::vector<RaceDate>& heldDays,
                                                  const RaceDate& today) {
    const RaceDate to = heldDays.empty() ? today : heldDays.back();
    RaceDate from = nextDay(sixMonthsBefore(to));
    if (!heldDays.empty() && from < heldDays.front()) {
        from = heldDays.front();
    }
    return {from, to};
}

// The sheet's columns have no prefix, and its order is the "order" column. course_order and
// rate_only each put their own order column before their three returns. boat1 has no order column
// because its order is fixed. The body below must follow this same layout.
std::string backtestCsv(const BacktestResult& result) {
    std::string out = "date,stadium,race,order,places";
    for (std::size_t m = 0; m < kMethodCount; ++m) {
        const std::string prefix =
            m == 0 ? std::string() : std::string(methodName(static_cast<Method>(m))) + "_";
        if (m == static_cast<std::size_t>(Method::CourseOrder) ||
            m == static_cast<std::size_t>(Method::RateOnly)) {
            out += "," + std::string(methodName(static_cast<Method>(m)));
        }
        for (std::size_t t = 0; t < kTicketCount; ++t) {
            out += "," + prefix + std::string(ticketName(static_cast<Ticket>(t)));
        }
    }
    out += "\r\n";
    for (const RaceLine& line : result.lines) {
        out += line.date.iso() + "," + cp932ToUtf8(line.stadium->name) + "," +
               std::to_string(line.race) + "," + joinedOrder(line.orders[0], 6, '-') + ",";
        for (std::size_t k = 0; k < 6; ++k) {
            // A boat's places are separated by spaces, so the CSV field itself holds no commas.
            out += (k > 0 ? " " : "") + line.places[k];
        }
        for (std::size_t m = 0; m < kMethodCount; ++m) {
            if (m == static_cast<std::size_t>(Method::CourseOrder) ||
                m == static_cast<std::size_t>(Method::RateOnly)) {
                out += "," + joinedOrder(line.orders[m], 6, '-');
            }
            for (std::size_t t = 0; t < kTicketCount; ++t) {
                out += "," + std::to_string(line.returns[m][t]);
            }
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace kyotei
