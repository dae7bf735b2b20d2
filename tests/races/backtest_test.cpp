// The backtest over a generated span of days, confirmed by a small computation of its own here:
// course factors from the days before, scores, hits and returns by the rules.
#include "races/backtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "common/cp932.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "races/generated_days.h"
#include "samples/racer_lines.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::DayGenerator;
using test::generatedStadiums;
using test::sj;
using Fixture = test::GeneratedWorkspace;

// --- the computation of its own --------------------------------------------------------------

using Factors = std::array<float, 6>;

// trunc(1000 x / y) / 1000, the form of every quotient of the course factors.
float truncatedThousandths(long double x, long double y) {
    // The quotient is taken in long double and truncated toward zero before the narrowing to
    // float. For example, x = 2 and y = 3 gives 1000·2/3 = 666.67, which truncates to 666 and
    // returns 0.666.
    return static_cast<float>(std::trunc(1000.0L * x / y) / 1000.0L);
}

// Rebuilds the course factors from the results of the days before the span. For each stadium, it
// takes each boat's share of paid trifecta wins, truncated to thousandths. It averages each
// course's share over the stadiums that had any wins. Each stadium's factor for a course is its
// share divided by that average, truncated again.
std::map<const Stadium*, Factors> expectedFactors(const std::vector<ResultsDay>& before) {
    // Wins by stadium (file order) and boat: the first boat of every listed trifecta.
    std::array<std::array<long double, 6>, kStadiumCount> wins{};
    // Only the days before the span count here; the span itself never feeds its own factors.
    for (const ResultsDay& d : before) {
        for (const MeetingResults& m : d.meetings) {
            for (const RaceDetails& r : m.races) {
                for (const Payout& p : r.payouts) {
                    // A race adds a win only through a paid trifecta row. Its first character, '1'
                    // to '6', gives the index 0 to 5 of the winning boat.
                    if (p.kind == BetKind::Trifecta && p.status == PayoutStatus::Paid) {
                        // filePosition is 1-based, so stadium n lands in row n-1.
                        wins[static_cast<std::size_t>(m.stadium->filePosition - 1)]
                            [static_cast<std::size_t>(p.combination[0] - '1')] += 1;
                    }
                }
            }
        }
    }
    // Rows of stadiums that had no wins stay all zero.
    std::array<std::array<float, 6>, kStadiumCount> rates{};
    std::array<long double, 6> sums{};
    // Counts only the stadiums with at least one win; it is the divisor of each course's average.
    int withRaces = 0;
    for (std::size_t s = 0; s < kStadiumCount; ++s) {
        long double total = 0;
        for (const long double w : wins[s]) {
            total += w;
        }
        // A stadium without wins adds nothing to the sums or the count, so it does not pull the
        // average down. Its rates remain 0, so its factors come out 0 wherever the course average
        // is nonzero.
        if (total == 0) {
            continue;
        }
        ++withRaces;
        for (std::size_t c = 0; c < 6; ++c) {
            // For example, 4 wins by boat 1 out of 10 counted wins gives a rate of 0.4.
            rates[s][c] = truncatedThousandths(wins[s][c], total);
            sums[c] += rates[s][c];
        }
    }
    std::map<const Stadium*, Factors> factors;
    // Every generated stadium gets an entry, including those with no wins before the span, so the
    // factors.at() lookup below finds each stadium in the span.
    for (const Stadium* stadium : generatedStadiums()) {
        Factors f{};
        for (std::size_t c = 0; c < 6; ++c) {
            // The average is cast to float before the second quotient. For example, course-1 rates
            // of 0.5 and 0.3 give an average of 0.4, and the 0.5 stadium gets trunc(1250)/1000 =
            // 1.25.
            const float average = static_cast<float>(sums[c] / withRaces);
            f[c] = truncatedThousandths(
                rates[static_cast<std::size_t>(stadium->filePosition - 1)][c], average);
        }
        factors[stadium] = f;
    }
    return factors;
}

// Orders boats 1 to 6 by descending score. stable_sort keeps the lower boat number first on ties,
// so scores {5, 7, 7, 1, 1, 1} give 2, 3, 1, 4, 5, 6.
std::array<int, 6> expectedOrder(const std::array<float, 6>& scores) {
    std::array<int, 6> order = {1, 2, 3, 4, 5, 6};
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return scores[static_cast<std::size_t>(a - 1)] > scores[static_cast<std::size_t>(b - 1)];
    });
    return order;
}

// A missing, empty or unparsable figure falls back to 30, the same value a boat gets when it has
// no card at all.
float figure(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return 30.0f;
    }
    const auto v = tryParseDecimal(*text);
    return v ? static_cast<float>(*v) : 30.0f;
}

// Totals for one scope. hits and yen are indexed by method, then by ticket index t: 0 win, 1
// exacta, 2 trifecta.
struct Counts {
    std::int64_t races = 0;
    std::array<std::array<std::int64_t, 3>, kMethodCount> hits{};
    std::array<std::array<std::int64_t, 3>, kMethodCount> yen{};
};

// The std::map keys keep days in date order and stadiums in display-position order. The test walks
// the result's lists in step with these maps.
struct Expected : Counts {
    std::int64_t withCard = 0;
    std::map<RaceDate, Counts> days;
    std::map<int, Counts> stadiums;  // by display position
};

// Replays every standing race of the span. For each race it builds the four orders (sheet score,
// boat 1 first, course order, rate only), then settles each method's win, exacta and trifecta
// tickets by the rules.
Expected expected(const Fixture& f, CourseSource source, bool cards) {
    const auto factors = expectedFactors(f.before);
    Expected e;
    for (const ResultsDay& d : f.span) {
        for (const MeetingResults& m : d.meetings) {
            for (const RaceDetails& r : m.races) {
                // Cancelled and void races count neither as races nor as stakes.
                if (r.cancelled || r.isVoid) {
                    continue;
                }
                ++e.races;
                Counts& day = e.days[d.date];
                Counts& stadium = e.stadiums[m.stadium->displayPosition];
                ++day.races;
                ++stadium.races;
                // A race counts as having a card when boat 1's card exists. The key is (date,
                // stadium, race, boat).
                if (cards && f.cards.count({d.date, m.stadium, r.number, 1}) != 0) {
                    ++e.withCard;
                }
                // byBoat[k-1] points at boat k's result. The loop below dereferences all six
                // entries, so every race must list boats 1 to 6.
                std::array<const BoatResult*, 6> byBoat{};
                for (const BoatResult& b : r.boats) {
                    byBoat[static_cast<std::size_t>(b.boat - 1)] = &b;
                }
                std::array<int, 6> courses{};
                std::array<float, 6> sheetScores{}, rateScores{};
                for (int k = 1; k <= 6; ++k) {
                    const BoatResult& b = *byBoat[static_cast<std::size_t>(k - 1)];
                    // The entry course is used only with CourseSource::Entry and a recorded
                    // nonzero course; otherwise the course is the boat number.
                    const int course =
                        source == CourseSource::Entry && b.course != 0 ? b.course : k;
                    courses[static_cast<std::size_t>(k - 1)] = course;
                    // A racer missing from kdata keeps both scores at their zero initial value, so
                    // that boat sorts last unless others also score 0.
                    const auto line = f.kdata.find(b.registration);
                    if (line == f.kdata.end()) {
                        continue;  // absent: 0
                    }
                    // The column is 1-based, hence the column-1 in substr. For example, course 3
                    // gives column 86 + 26 = 112, and the four characters from index 111 are
                    // parsed as an integer.
                    const std::size_t column = 86 + 13 * static_cast<std::size_t>(course - 1);
                    float rate = static_cast<float>(std::stoi(line->second.substr(column - 1, 4)));
                    // A zero rate becomes 0.1, so the score stays above an absent racer's 0
                    // whenever the factor and figures are positive.
                    if (rate == 0) {
                        rate = 0.1f;
                    }
                    float motor = 30, boat = 30;
                    if (cards) {
                        const auto card = f.cards.find({d.date, m.stadium, r.number, k});
                        if (card != f.cards.end()) {
                            motor = figure(card->second.first);
                            boat = figure(card->second.second);
                        }
                    }
                    // Each figure is pulled halfway toward 30 and rounded through float. For
                    // example, a motor figure of 40 becomes 35.
                    const long double pulledMotor = static_cast<float>((30.0L + motor) / 2);
                    const long double pulledBoat = static_cast<float>((30.0L + boat) / 2);
                    // The factor looked up is the one for the course actually taken, not for the
                    // boat number.
                    const long double factor =
                        factors.at(m.stadium)[static_cast<std::size_t>(course - 1)];
                    // The rate-only score fixes both pulled figures at 30 and leaves out the
                    // factor, so it orders the boats by rate alone. Because of the truncations
                    // above, the sheet score must be computed in this same type order to tie-break
                    // identically.
                    sheetScores[static_cast<std::size_t>(k - 1)] =
                        static_cast<float>(5 * (rate * factor * pulledMotor * pulledBoat));
                    rateScores[static_cast<std::size_t>(k - 1)] =
                        static_cast<float>(5 * (rate * 30.0L * 30.0L));
                }
                // Boats sorted by ascending course. With CourseSource::Boat every course equals
                // its boat number, so this yields 1 to 6.
                std::array<int, 6> byCourse = {1, 2, 3, 4, 5, 6};
                std::stable_sort(byCourse.begin(), byCourse.end(), [&](int a, int b) {
                    return courses[static_cast<std::size_t>(a - 1)] <
                           courses[static_cast<std::size_t>(b - 1)];
                });
                // Index 1, the fixed order 1 to 6, is the baseline that vsBoat1Yen subtracts.
                const std::array<std::array<int, 6>, kMethodCount> orders = {
                    expectedOrder(sheetScores), std::array<int, 6>{1, 2, 3, 4, 5, 6}, byCourse,
                    expectedOrder(rateScores)};
                for (std::size_t method = 0; method < kMethodCount; ++method) {
                    for (std::size_t t = 0; t < 3; ++t) {
                        // Ticket t names the first t+1 boats of the method's order.
                        const std::size_t n = t + 1;
                        const BetKind kind = t == 0   ? BetKind::Win
                                             : t == 1 ? BetKind::Exacta
                                                      : BetKind::Trifecta;
                        std::string combination;
                        bool hit = true, refunded = false;
                        int previous = 1;
                        for (std::size_t i = 0; i < n; ++i) {
                            const BoatResult& b =
                                *byBoat[static_cast<std::size_t>(orders[method][i] - 1)];
                            combination += (i > 0 ? "-" : "") + std::to_string(b.boat);
                            // The places must not decrease, each must lie between 1 and i+1, and
                            // the first boat must have won. With a dead heat at 2nd, order 1-3
                            // still hits: boat 3's place 2 is ≥ 1 and ≤ 2. A place of 0 always
                            // misses.
                            hit = hit && b.place >= previous && b.place >= 1 &&
                                  b.place <= static_cast<int>(i) + 1 && (i > 0 || b.place == 1);
                            previous = b.place;
                            // Naming any boat whose place text is F, K0 or L1 refunds the whole
                            // ticket, whether it hit or not.
                            refunded = refunded || b.placeText == "F" || b.placeText == "K0" ||
                                       b.placeText == "L1";
                        }
                        std::int64_t yen = 0;
                        const auto pool = payoutsOf(r, kind);
                        // The order of these checks is the precedence. A refund or a void pool
                        // returns 100. A special pool returns its first row's yen whether the
                        // ticket hit or not. Otherwise only a hit pays, and only through a row
                        // matching the combination. A hit with no matching row returns 0.
                        if (refunded || (!pool.empty() && pool[0]->status == PayoutStatus::Void)) {
                            yen = 100;
                        } else if (!pool.empty() && pool[0]->status == PayoutStatus::Special) {
                            yen = pool[0]->yen;
                        } else if (hit) {
                            // If several rows match, the last one's yen is kept.
                            for (const Payout* p : pool) {
                                if (p->combination == combination) {
                                    yen = p->yen;
                                }
                            }
                        }
                        // The same hit and yen go into the total, the day and the stadium, so the
                        // breakdowns sum to the total.
                        for (Counts* c : {static_cast<Counts*>(&e), &day, &stadium}) {
                            c->hits[method][t] += hit ? 1 : 0;
                            c->yen[method][t] += yen;
                        }
                    }
                }
            }
        }
    }
    return e;
}

// --- the tests -------------------------------------------------------------------------------

class GeneratedSpan : public ::testing::Test {
  protected:
    // The generated workspace is built once and shared by both tests of the suite. It is freed
    // after the last test.
    static void SetUpTestSuite() { fixture_ = new Fixture; }
    static void TearDownTestSuite() {
        delete fixture_;
        fixture_ = nullptr;
    }
    static Fixture* fixture_;
};
Fixture* GeneratedSpan::fixture_ = nullptr;

// Runs all four combinations of course source (entry or boat) and cards (on or off), each over
// April 2021.
TEST_F(GeneratedSpan, CountsAgreeWithAComputationOfTheirOwn) {
    const Fixture& f = *fixture_;
    for (const CourseSource source : {CourseSource::Entry, CourseSource::Boat}) {
        for (const bool cards : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(source)) + (cards ? " cards" : ""));
            BacktestOptions options;
            options.from = {2021, 4, 1};
            options.to = {2021, 4, 30};
            options.course = source;
            options.useCards = cards;
            // The progress callback must report strictly increasing counts that never exceed the
            // total.
            std::size_t lastDone = 0;
            const BacktestResult result =
                runBacktest(f.ws.path(), options, [&](std::size_t done, std::size_t total) {
                    EXPECT_GT(done, lastDone);
                    EXPECT_LE(done, total);
                    lastDone = done;
                });
            const Expected e = expected(f, source, cards);
            ASSERT_EQ(result.races, e.races);
            // The last reported count must equal the number of standing races.
            EXPECT_EQ(lastDone, static_cast<std::size_t>(e.races));
            EXPECT_EQ(result.racesWithCard, e.withCard);
            // With cards, more than 80 races must carry boat 1's card so the card path is really
            // exercised. Without cards, withCard stays 0 and the bound of -1 always holds.
            EXPECT_GT(e.withCard, cards ? 80 : -1);
            for (std::size_t m = 0; m < kMethodCount; ++m) {
                for (std::size_t t = 0; t < kTicketCount; ++t) {
                    SCOPED_TRACE(std::string(methodName(static_cast<Method>(m))) + " " +
                                 std::string(ticketName(static_cast<Ticket>(t))));
                    const TicketResult& r = result.methods[m][t];
                    EXPECT_EQ(r.hits, e.hits[m][t]);
                    EXPECT_EQ(r.yen, e.yen[m][t]);
                    // Each race stakes 100 yen per ticket, so total yen divided by races is the
                    // return per 100 yen. vsBoat1Yen is the same quotient taken over the
                    // difference from method 1.
                    EXPECT_DOUBLE_EQ(r.yenPer100.value, static_cast<double>(e.yen[m][t]) /
                                                            static_cast<double>(e.races));
                    EXPECT_DOUBLE_EQ(r.vsBoat1Yen.value,
                                     static_cast<double>(e.yen[m][t] - e.yen[1][t]) /
                                         static_cast<double>(e.races));
                    EXPECT_LE(r.yenPer100.low, r.yenPer100.value);
                    EXPECT_GE(r.yenPer100.high, r.yenPer100.value);
                }
            }
            // Day by day, with the balance carried from day to day.
            ASSERT_EQ(result.days.size(), e.days.size());
            // A running balance per method and ticket. Each day adds its returns minus 100 per
            // race; for example, 10 races returning 800 yen add -200.
            std::array<std::array<std::int64_t, 3>, kMethodCount> balance{};
            auto day = e.days.begin();
            // Both the result and the expected map are in date order, so the two are walked in
            // step.
            for (const BacktestDay& d : result.days) {
                SCOPED_TRACE(d.date.iso());
                EXPECT_EQ(d.date, day->first);
                EXPECT_EQ(d.races, day->second.races);
                EXPECT_EQ(d.yen, day->second.yen);
                for (std::size_t m = 0; m < kMethodCount; ++m) {
                    for (std::size_t t = 0; t < kTicketCount; ++t) {
                        balance[m][t] += day->second.yen[m][t] - 100 * day->second.races;
                    }
                }
                EXPECT_EQ(d.balance, balance);
                ++day;
            }
            // Stadium by stadium, in the display order.
            ASSERT_EQ(result.stadiums.size(), e.stadiums.size());
            auto stadium = e.stadiums.begin();
            for (const BacktestStadium& s : result.stadiums) {
                SCOPED_TRACE(cp932ToUtf8(s.stadium->name));
                EXPECT_EQ(s.stadium->displayPosition, stadium->first);
                EXPECT_EQ(s.races, stadium->second.races);
                EXPECT_EQ(s.hits, stadium->second.hits);
                EXPECT_EQ(s.yen, stadium->second.yen);
                // The sheet method's win hit rate. The strict bounds need each stadium to have at
                // least one hit and at least one miss, since a Wilson interval touches its value
                // at 0 or all hits.
                const Interval& win = s.hitRate[0][0];
                EXPECT_DOUBLE_EQ(win.value, static_cast<double>(stadium->second.hits[0][0]) /
                                                static_cast<double>(stadium->second.races));
                EXPECT_LT(win.low, win.value);
                EXPECT_GT(win.high, win.value);
                ++stadium;
            }
        }
    }
}

// Restricts the backtest to one stadium over two days. The CSV must hold a header plus one line
// per race.
TEST_F(GeneratedSpan, OneStadiumAndTheCsvLines) {
    const Fixture& f = *fixture_;
    BacktestOptions options;
    options.from = {2021, 4, 2};
    options.to = {2021, 4, 3};
    options.stadium = findStadiumByName(sj("児島"));
    const BacktestResult result = runBacktest(f.ws.path(), options);
    ASSERT_FALSE(result.lines.empty());
    for (const RaceLine& line : result.lines) {
        EXPECT_EQ(line.stadium, options.stadium);
    }
    const std::string csv = backtestCsv(result);
    std::vector<std::string> lines;
    LineReader reader(csv);
    while (!reader.eof()) {
        lines.emplace_back(reader.next());
    }
    ASSERT_EQ(lines.size(), result.lines.size() + 1);
    EXPECT_EQ(lines[0],
              "date,stadium,race,order,places,win,exacta,trifecta,boat1_win,boat1_exacta,"
              "boat1_trifecta,course_order,course_order_win,course_order_exacta,"
              "course_order_trifecta,rate_only,rate_only_win,rate_only_exacta,rate_only_trifecta");
    // Rebuilds the first line's leading fields: the places joined by spaces, and the sheet
    // method's order joined by dashes.
    const RaceLine& first = result.lines.front();
    std::string places;
    for (const std::string& p : first.places) {
        places += (places.empty() ? "" : " ") + p;
    }
    std::string order;
    for (const int b : first.orders[0]) {
        order += (order.empty() ? "" : "-") + std::to_string(b);
    }
    // rfind(prefix, 0) == 0 is a prefix test. It checks the fields up to and including the sheet
    // method's win return, returns[0][0].
    EXPECT_EQ(lines[1].rfind("2021-04-02,児島," + std::to_string(first.race) + "," + order + "," +
                                 places + "," + std::to_string(first.returns[0][0]) + ",",
                             0),
              0u)
        << lines[1];
}

// A hand-built race where boat k finishes in place k. The second and third fields are the place
// and its text, as the lines below set for the dead heat.
TEST(Backtest, TicketsReturnByTheRules) {
    StoredRace race;
    for (int k = 1; k <= 6; ++k) {
        race.boats[static_cast<std::size_t>(k - 1)] = {k, k, "0" + std::to_string(k), "4001", k};
    }
    // A dead heat for 2nd (boats 2 and 3), boat 6 flying.
    race.boats[2].place = 2;
    race.boats[2].placeText = "02";
    // Boat 6 flying: place 0 with text F, so naming it refunds any ticket.
    race.boats[5] = {6, 0, "F", "4001", 6};
    // There are two exacta rows for the dead heat, and the trifecta pool is special with a single
    // 70-yen row.
    race.payouts = {{BetKind::Win, PayoutStatus::Paid, "1", 150, 0},
                    {BetKind::Exacta, PayoutStatus::Paid, "1-2", 300, 1},
                    {BetKind::Exacta, PayoutStatus::Paid, "1-3", 400, 2},
                    {BetKind::Trifecta, PayoutStatus::Special, "", 70, 0}};
    struct Case {
        Ticket ticket;
        Order order;
        std::int32_t yen;
        bool hit;
    };
    const Case cases[] = {
        {Ticket::Win, {1, 2, 3, 4, 5, 6}, 150, true},
        {Ticket::Win, {2, 1, 3, 4, 5, 6}, 0, false},
        {Ticket::Win, {6, 1, 2, 3, 4, 5}, 100, false},    // names a flying boat
        {Ticket::Exacta, {1, 3, 2, 4, 5, 6}, 400, true},  // the dead heat's other exacta
        {Ticket::Exacta, {2, 1, 3, 4, 5, 6}, 0, false},
        {Ticket::Exacta, {1, 6, 2, 3, 4, 5}, 100, false},    // refunded before anything else
        {Ticket::Trifecta, {1, 3, 2, 4, 5, 6}, 70, true},    // 特払い, and it hit
        {Ticket::Trifecta, {4, 5, 1, 2, 3, 6}, 70, false},   // 特払い pays every ticket
        {Ticket::Trifecta, {1, 2, 6, 3, 4, 5}, 100, false},  // a refund beats 特払い
    };
    // hit is an out parameter, reset here before each call.
    for (const Case& c : cases) {
        bool hit = false;
        EXPECT_EQ(ticketReturn(race, c.ticket, c.order, hit), c.yen)
            << ticketName(c.ticket) << " " << c.order[0] << c.order[1] << c.order[2];
        EXPECT_EQ(hit, c.hit);
    }
    // A pool that did not stand refunds every ticket of it.
    race.payouts.push_back({BetKind::Win, PayoutStatus::Void, "", 0, 0});
    bool hit = false;
    EXPECT_EQ(ticketReturn(race, Ticket::Win, {2, 1, 3, 4, 5, 6}, hit), 100);
}

// The cells are formatted with rates as percentages and returns to one decimal. The span row names
// the stadium (or all), the course source and the card count.
TEST(Backtest, TheTableCellByCell) {
    BacktestResult r;
    r.options.from = {2020, 5, 1};
    r.options.to = {2020, 10, 31};
    r.races = 27215;
    r.racesWithCard = 26001;
    for (std::size_t m = 0; m < kMethodCount; ++m) {
        for (std::size_t t = 0; t < kTicketCount; ++t) {
            TicketResult& tr = r.methods[m][t];
            // hits = 100m + t makes each cell name its place. Row 2 is m = 0, t = 2, giving "2";
            // row 11 is m = 3, t = 2, giving 302.
            tr.hits = static_cast<std::int64_t>(100 * m + t);
            tr.hitRate = {0.546, 0.54, 0.5521};
            tr.yenPer100 = {94.06, 91.99, 96.25};
            tr.vsBoat1Yen = {-0.96, -3.049, 1.2};
        }
    }
    BacktestTable table = backtestTable(r);
    EXPECT_EQ(table.span, (std::vector<std::string>{"検証期間", "2020-05-01 〜 2020-10-31", "全場",
                                                    "コース: 進入", "出走表: 26001 レース"}));
    EXPECT_EQ(table.races, (std::vector<std::string>{"レース数", "27215"}));
    EXPECT_EQ(table.header,
              (std::vector<std::string>{"方式", "券種", "的中", "的中率 (95%)",
                                        "回収 円/100円 (95%)", "1号艇からとの差 円/100円 (95%)"}));
    // The rows are method-major: row = 3m + t, one row per method and ticket.
    ASSERT_EQ(table.rows.size(), kMethodCount * kTicketCount);
    EXPECT_EQ(table.rows[2],
              (std::vector<std::string>{"予想", "3連単", "2", "54.6% (54.0% 〜 55.2%)",
                                        "94.1 (92.0 〜 96.2)", "-1.0 (-3.0 〜 1.2)"}));
    // The baseline method shows "-" in the difference column, since it is compared against itself.
    EXPECT_EQ(table.rows[3],
              (std::vector<std::string>{"1号艇から", "単勝", "100", "54.6% (54.0% 〜 55.2%)",
                                        "94.1 (92.0 〜 96.2)", "-"}));
    EXPECT_EQ(table.rows[7][0], "進入コース順");
    EXPECT_EQ(table.rows[11][0] + " " + table.rows[11][1] + " " + table.rows[11][2],
              "2連対率のみ 3連単 302");

    r.options.stadium = findStadiumByName(sj("びわこ"));
    r.options.course = CourseSource::Boat;
    r.options.useCards = false;
    table = backtestTable(r);
    EXPECT_EQ(table.span, (std::vector<std::string>{"検証期間", "2020-05-01 〜 2020-10-31",
                                                    "びわこ", "コース: 艇番", "出走表: 使わない"}));
}

TEST(Backtest, TheDefaultSpanIsTheLastSixMonthsHeld) {
    struct Case {
        std::vector<RaceDate> held;
        RaceDate today;
        RaceDate from, to;
    };
    // The span is the six months ending on the last held day: from is that day minus six months,
    // clamped to the month's end, plus one day. It is cut back to the first held day when fewer
    // days exist. For example, 2020-10-31 minus six months clamps to 2020-04-30, giving a start of
    // 05-01; 2024-08-31 clamps to 02-29, giving 03-01.
    const Case cases[] = {
        // More than six months held: days before the span are left for the course factors.
        {{{2020, 1, 1}, {2020, 6, 2}, {2020, 10, 31}}, {2024, 1, 1}, {2020, 5, 1}, {2020, 10, 31}},
        // Less: every held day.
        {{{2020, 8, 1}, {2020, 10, 31}}, {2024, 1, 1}, {2020, 8, 1}, {2020, 10, 31}},
        {{{2021, 1, 10}}, {2024, 1, 1}, {2021, 1, 10}, {2021, 1, 10}},
        {{{2019, 1, 1}, {2021, 1, 10}}, {2024, 1, 1}, {2020, 7, 11}, {2021, 1, 10}},
        // Nothing held: the six months up to today; a day the month lacks is its last day.
        {{}, {2024, 8, 31}, {2024, 3, 1}, {2024, 8, 31}},
        {{}, {2023, 8, 31}, {2023, 3, 1}, {2023, 8, 31}},
        {{}, {2021, 3, 15}, {2020, 9, 16}, {2021, 3, 15}},
    };
    for (const Case& c : cases) {
        const auto [from, to] = defaultBacktestSpan(c.held, c.today);
        EXPECT_EQ(from.iso() + " " + to.iso(), c.from.iso() + " " + c.to.iso())
            << c.held.size() << " held, today " << c.today.iso();
    }
}

// 95% Wilson intervals. At 0 hits the low is exactly 0, and at all hits the high is exactly 1. The
// 5e-5 tolerance matches the four-decimal expected values.
TEST(Backtest, WilsonIntervalsOfKnownCases) {
    struct Case {
        std::int64_t hits, n;
        double low, high;
    };
    const Case cases[] = {{5, 10, 0.2366, 0.7634},
                          {0, 10, 0.0, 0.2775},
                          {10, 10, 0.7225, 1.0},
                          {545, 1000, 0.5140, 0.5756}};
    for (const Case& c : cases) {
        const Interval i = wilsonInterval(c.hits, c.n);
        EXPECT_NEAR(i.value, static_cast<double>(c.hits) / c.n, 1e-12);
        EXPECT_NEAR(i.low, c.low, 5e-5) << c.hits << "/" << c.n;
        EXPECT_NEAR(i.high, c.high, 5e-5) << c.hits << "/" << c.n;
    }
}

// Each test starts with one racer line in kdata.txt and one generated results day, 2021-04-01, for
// all generated stadiums.
class BacktestWorkspace : public ::testing::Test {
  protected:
    void SetUp() override {
        samples::RacerFields f;
        f.number = "4001";
        f.name = "選手";
        std::string line = samples::racerLine(f);
        // Overwrites eight characters at the 0-based offset 187 of the sample line.
        line.replace(187, 8, "20210331");  // the period the file's figures cover ends here
        ws.writeLines("kdata.txt", {line});
        RaceDatabase db(ws.path());
        DayGenerator g(7);
        RaceDatabase::Writer w = db.begin();
        w.writeResultsDay(g.day({2021, 4, 1}, generatedStadiums()), "generated");
        w.commit();
    }
    test::TempWorkspace ws;
};

TEST_F(BacktestWorkspace, WarningsAndSpansWithoutRaces) {
    BacktestOptions options;
    options.from = {2021, 3, 31};
    options.to = {2021, 4, 1};
    // Starting on 2021-03-31 raises two warnings. The racer figures do not end before the start,
    // and no results precede the start, so every factor is 1.0.
    const BacktestResult result = runBacktest(ws.path(), options);
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{
                  "選手データ (kdata.txt) の算出期間が 2021-03-31 まであり、検証期間の始め "
                  "(2021-03-31) より前に終わっていません。レースの後に分かった成績で予想しています",
                  "検証期間の始め (2021-03-31) より前の競走成績がデータベースにないため、コース補正"
                  "はすべて 1.0 です"}));
    options.from = {2021, 4, 1};
    // Starting on 04-01 clears the racer warning, since 03-31 is before the start. No results
    // exist before 04-01 yet, so the factor warning remains.
    EXPECT_EQ(runBacktest(ws.path(), options).warnings.size(), 1u);

    options.from = {2021, 5, 1};
    options.to = {2021, 5, 31};
    // A span with no standing races is an error, not an empty result.
    EXPECT_EQ(test::errorOf([&] { runBacktest(ws.path(), options); }),
              "2021-05-01 から 2021-05-31 までの、行われたレースがデータベースにありません");
    // The stadium filter narrows the error to stadiums with no races in the span.
    options.stadium = findStadiumByName(sj("丸亀"));
    options.from = options.to = {2021, 4, 1};
    EXPECT_EQ(test::errorOf([&] { runBacktest(ws.path(), options); }),
              "2021-04-01 から 2021-04-01 までの丸亀の、行われたレースがデータベースにありません");
    // From later than to is reported even with a stadium set.
    options.from = {2021, 4, 2};
    EXPECT_EQ(test::errorOf([&] { runBacktest(ws.path(), options); }),
              "検証期間の始め (2021-04-02) が終わり (2021-04-01) より後です");

    // Before the span only 大村 has a race, won by boat 1: the average rate of every other course
    // is 0, so 大村's factors cannot be computed; the other stadiums have factors 1.0.
    {
        RaceDatabase db(ws.path());
        DayGenerator g(8);
        ResultsDay before = g.day({2021, 3, 30}, {findStadiumByName(sj("大村"))});
        before.meetings[0].races.resize(1);
        RaceDetails& race = before.meetings[0].races[0];
        // The single race is made to stand, with six boats and one paid trifecta won by boat 1.
        race.cancelled = race.isVoid = false;
        race.boats.clear();
        for (int b = 1; b <= 6; ++b) {
            race.boats.push_back(
                {"0" + std::to_string(b), b, b, "4001", sj("選手"), 1, 1, 680, b, ' ', 15, 1100});
        }
        race.payouts = {{BetKind::Trifecta, PayoutStatus::Paid, "1-2-3", 1000, 1}};
        RaceDatabase::Writer w = db.begin();
        w.writeResultsDay(before, "generated");
        w.commit();
    }
    options.from = options.to = {2021, 4, 1};
    options.stadium = findStadiumByName(sj("大村"));
    // Only 大村 has results before the span; its factor computation fails and the error names that
    // stadium.
    EXPECT_EQ(test::errorOf([&] { runBacktest(ws.path(), options); }),
              "大村 のコース補正を 2021-04-01 より前の成績から計算できません: "
              "不正な浮動小数点数演算命令");
    options.stadium = findStadiumByName(sj("津"));
    // 津 has no results before 04-01, yet it still runs.
    EXPECT_GT(runBacktest(ws.path(), options).races, 0);

    options.from = {2021, 4, 2};
    // An empty workspace. The span check comes before the database check, so a reversed span gives
    // the span error even with no database.
    test::TempWorkspace empty;
    empty.writeLines("kdata.txt", {});
    EXPECT_EQ(test::errorOf([&] { runBacktest(empty.path(), options); }),
              "検証期間の始め (2021-04-02) が終わり (2021-04-01) より後です");
    options.from = {2021, 4, 1};
    EXPECT_EQ(test::errorOf([&] { runBacktest(empty.path(), options); }),
              "kyotei.db がありません。競走成績を取り込むと作られます");
    // A failed run does not create the database file.
    EXPECT_FALSE(empty.exists("kyotei.db"));
    // Constructing RaceDatabase creates the file. The next run then fails for lack of results
    // rather than lack of a file.
    RaceDatabase{empty.path()};  // created, holding no day yet
    EXPECT_EQ(test::errorOf([&] { runBacktest(empty.path(), options); }),
              "kyotei.db に競走成績がありません。競走成績を取り込んでください");
}

}  // namespace
}  // namespace kyotei
