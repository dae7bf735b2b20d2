/*
 * Builds seeded, repeatable results days for tests and writes them into temporary workspaces.
 * DayGenerator draws each race's finishing order, cancellations, void races, non-finishers, dead
 * heats, swapped courses and payouts, and day() strings twelve races per stadium together. Every
 * draw advances the one shared rng, so the order of calls decides every later value.
 * GeneratedWorkspace drives one generator through the days, the kdata lines and the cards in a
 * fixed order. OfficialDaysWorkspace instead imports the archived days and derives kdata lines
 * from registration numbers.
 */
#include "races/generated_days.h"

#include <algorithm>
#include <set>

#include "samples/racer_lines.h"
#include "stadiums/results_source.h"

namespace kyotei::test {

std::array<int, 6> DayGenerator::finishingOrder() {
    std::array<int, 6> order = {1, 2, 3, 4, 5, 6};
    std::shuffle(order.begin(), order.end(), rng);
    if (chance(40)) {
        // Moves boat 1 to the front and shifts the boats before it back by one: {3,5,1,2,4,6}
        // becomes {1,3,5,2,4,6}. With the shuffle's own one-in-six, boat 1 wins 0.4 + 0.6 × 1/6 =
        // 0.5 of the time.
        std::rotate(order.begin(), std::find(order.begin(), order.end(), 1),
                    std::find(order.begin(), order.end(), 1) + 1);
    }
    return order;
}

RaceDetails DayGenerator::race(int number) {
    RaceDetails r;
    r.number = number;
    // A cancelled race returns with no boats and no payouts.
    if (chance(3)) {
        r.cancelled = true;
        return r;
    }
    r.isVoid = chance(2);
    r.distance = 1800;
    const std::array<int, 6> order = finishingOrder();
    // A code of 1 to 4 indexes kCodes below, skipping its empty first entry.
    const int code = chance(15) ? 1 + below(4) : 0;  // a boat that did not finish
    const bool tieForSecond = chance(5);
    std::array<int, 7> courseOf = {0, 1, 2, 3, 4, 5, 6};
    if (chance(30)) {  // two boats swap their courses
        const int a = 1 + below(6);
        const int b = 1 + below(6);
        // a and b may be equal, and then no course changes.
        std::swap(courseOf[static_cast<std::size_t>(a)], courseOf[static_cast<std::size_t>(b)]);
    }
    for (std::size_t row = 0; row < 6; ++row) {
        BoatResult b;
        b.boat = order[row];
        b.registration = std::to_string(4001 + below(kGeneratedRacers));
        b.name = sj("選手");
        // courseOf is indexed by boat number, so index 0 is never read here.
        b.course = courseOf[static_cast<std::size_t>(b.boat)];
        int place = static_cast<int>(row) + 1;
        // A dead heat turns places 1,2,3,… into 1,2,2,4,5,6.
        if (tieForSecond && row == 2) {
            place = 2;
        }
        b.place = place;
        b.placeText = "0" + std::to_string(place);
        if (r.isVoid) {
            b.place = 0;
            b.placeText = "00";
        } else if (code != 0 && row == 5 - static_cast<std::size_t>(below(2))) {
            static const char* const kCodes[] = {"", "F", "K0", "L1", "S0"};
            b.place = 0;
            b.placeText = kCodes[code];
            if (b.placeText == "K0") {
                // A K0 boat keeps no course.
                b.course = 0;
            }
        }
        r.boats.push_back(std::move(b));
    }
    // Void races get no payouts.
    if (r.isVoid) {
        return r;
    }
    // Each kind takes one draw: a Trifecta draw under 4 makes the pool void, and an Exacta or
    // Trifecta draw of 96 or more pays the special 70. Otherwise each winning combination is paid
    // between 100 and 20090 in steps of 10.
    for (const BetKind kind : {BetKind::Win, BetKind::Exacta, BetKind::Trifecta}) {
        const int draw = below(100);
        if (kind == BetKind::Trifecta && draw < 4) {
            r.payouts.push_back({kind, PayoutStatus::Void, "", 0, 0});
        } else if (kind != BetKind::Win && draw >= 96) {
            r.payouts.push_back({kind, PayoutStatus::Special, "", 70, 0});
        } else {
            for (const std::string& c : winningCombinations(r, kind)) {
                r.payouts.push_back({kind, PayoutStatus::Paid, c, 100 + 10 * below(2000), 1});
            }
        }
    }
    return r;
}

ResultsDay DayGenerator::day(const RaceDate& date, const std::vector<const Stadium*>& stadiums) {
    ResultsDay d;
    d.date = date;
    for (const Stadium* s : stadiums) {
        MeetingResults m;
        m.stadium = s;
        m.title = sj("テスト杯");
        m.meetingDay = 1;
        for (int n = 1; n <= 12; ++n) {
            m.races.push_back(race(n));
        }
        d.meetings.push_back(std::move(m));
    }
    return d;
}

const std::vector<const Stadium*>& generatedStadiums() {
    // Built on the first call and shared by every later one.
    static const std::vector<const Stadium*> stadiums = {
        findStadiumByName(sj("大村")), findStadiumByName(sj("児島")), findStadiumByName(sj("津")),
        findStadiumByName(sj("桐生"))};
    return stadiums;
}

std::string generatedRacerLine(int registration, DayGenerator& g) {
    samples::RacerFields f;
    f.number = std::to_string(registration);
    f.name = "選手" + std::to_string(registration % 100);
    for (std::string& rate : f.placeRates) {
        const int r = g.chance(5) ? 0 : 100 + g.below(700);  // some 0000: counts as 0.1
        // Pads with zeros to the field's preset length: with length four, r = 345 gives 0345 and r
        // = 0 gives 0000.
        rate = std::string(rate.size() - std::to_string(r).size(), '0') + std::to_string(r);
    }
    return samples::racerLine(f);
}

GeneratedWorkspace::GeneratedWorkspace() {
    // One fixed seed, so every run yields the same days, lines and cards.
    DayGenerator g(20210401);
    for (int day = 1; day <= 10; ++day) {
        before.push_back(g.day({2021, 3, day}, generatedStadiums()));
    }
    for (int day = 1; day <= 6; ++day) {
        span.push_back(g.day({2021, 4, day}, generatedStadiums()));
    }
    std::vector<std::string> lines;
    // Stops at 4038, leaving 4039 and 4040 out of kdata.txt.
    for (int r = 4001; r <= 4000 + kGeneratedRacers - 2; ++r) {
        lines.push_back(generatedRacerLine(r, g));
        kdata[std::to_string(r)] = lines.back();
    }
    ws.writeLines("kdata.txt", lines);

    RaceDatabase db(ws.path());
    RaceDatabase::Writer writer = db.begin();
    for (const auto& days : {before, span}) {
        for (const ResultsDay& d : days) {
            writer.writeResultsDay(d, "generated");
        }
    }
    // Cards for the first two days of the span; a few figures blank or not numbers.
    for (int day = 1; day <= 2; ++day) {
        std::vector<CardEntryRow> rows;
        for (const Stadium* s : generatedStadiums()) {
            for (int race = 1; race <= 12; ++race) {
                for (int boat = 1; boat <= 6; ++boat) {
                    CardEntryRow row;
                    row.stadium = s;
                    row.race = race;
                    row.boat = boat;
                    const int draw = g.below(100);
                    // Draws 0–4 give a blank, 5–7 give "--.--", and the rest a number. Only that
                    // branch takes two more draws, which shifts every later value.
                    row.motorPlaceRate = draw < 5   ? ""
                                         : draw < 8 ? "--.--"
                                                    : std::to_string(10 + g.below(50)) + "." +
                                                          std::to_string(10 + g.below(90));
                    row.boatPlaceRate = std::to_string(20 + g.below(40)) + ".5";
                    cards[{RaceDate{2021, 4, day}, s, race, boat}] = {row.motorPlaceRate,
                                                                      row.boatPlaceRate};
                    rows.push_back(std::move(row));
                }
            }
        }
        writer.writeCardDay({2021, 4, day}, rows, "generated");
    }
    // Nothing is committed until both days' results and all cards are written.
    writer.commit();
}

OfficialDaysWorkspace::OfficialDaysWorkspace() {
    RaceDatabase db(path());
    RaceDatabase::Writer writer = db.begin();
    std::set<std::string> registrations;
    for (const char* name : {"k191031.lzh", "k200803.lzh", "k201121.lzh", "k231118.lzh"}) {
        // Only the first entry of each archive is read.
        const ResultsDay day = readRaceDetails(
            readResultsSource(std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "archives" / name)
                .front()
                .bytes);
        for (const MeetingResults& m : day.meetings) {
            for (const RaceDetails& r : m.races) {
                for (const BoatResult& b : r.boats) {
                    registrations.insert(b.registration);
                }
            }
        }
        writer.writeResultsDay(day, name);
    }
    writer.commit();
    std::vector<std::string> lines;
    for (const std::string& number : registrations) {
        // 4420 is kept out of kdata.txt.
        if (number == "4420") {
            continue;
        }
        samples::RacerFields f;
        f.number = number;
        f.name = number == "4506" ? "稗田　聖也" : "選手";
        const int n = std::stoi(number);
        for (std::size_t c = 0; c < 6; ++c) {
            // For 4506 and c = 0, 31542 % 800 = 342 gives "0442". For c = 1, (31542 + 131) % 800 =
            // 473 gives "0573".
            f.placeRates[c] = "0" + std::to_string(100 + (n * 7 + static_cast<int>(c) * 131) % 800);
        }
        lines.push_back(samples::racerLine(f));
    }
    writeLines("kdata.txt", lines);
}

}  // namespace kyotei::test
