// A racer's latest races as the command line and the profile screen list them.
#include "races/racer_races.h"

#include <gtest/gtest.h>

#include "races/generated_days.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;

// Checks how a racer's race rows become the seven text cells of the racer table, and that the
// workspace lookup of latest races agrees with the race database's own query. The first test
// traces hand-made rows through racerRaceCells, the header and the no-races message. The second
// builds a generated workspace and compares the lookup with RaceDatabase::latestRacesOf cell by
// cell. It also checks the count argument, an unknown number, and a workspace without kyotei.db.
TEST(RacerRaces, CellsOfARace) {
    const Stadium* kiryu = findStadiumByName(sj("桐生"));
    struct Case {
        RacerRaceRow row;
        RacerRaceCells cells;
    };
    // Timings are hundredths: 15 shows as 0.15, 107 as 1.07, F with 6 as F0.06. A timing of -1
    // leaves only the letter, or nothing for a space. Course 0 gives an empty cell. Places 01 and
    // 06 show as 1 and 6, while 00 stays 00.
    const Case cases[] = {
        {{{2020, 8, 3}, kiryu, 12, 1, 1, ' ', 15, "01"},
         {"2020-08-03", "桐生", "12R", "1", "1", "0.15", "1"}},
        {{{2020, 8, 3}, kiryu, 1, 3, 4, ' ', 107, "06"},
         {"2020-08-03", "桐生", "1R", "3", "4", "1.07", "6"}},
        // A flying start, an absent racer (no course, no timing), a late start, a void race.
        {{{2019, 10, 31}, kiryu, 5, 2, 2, 'F', 6, "F"},
         {"2019-10-31", "桐生", "5R", "2", "2", "F0.06", "F"}},
        {{{2019, 10, 31}, kiryu, 9, 2, 0, 'K', -1, "K1"},
         {"2019-10-31", "桐生", "9R", "2", "", "K", "K1"}},
        {{{2019, 10, 31}, kiryu, 9, 6, 6, 'L', -1, "L0"},
         {"2019-10-31", "桐生", "9R", "6", "6", "L", "L0"}},
        {{{2019, 10, 31}, kiryu, 10, 4, 0, ' ', -1, "00"},
         {"2019-10-31", "桐生", "10R", "4", "", "", "00"}},
    };
    for (const Case& c : cases) {
        // Two cases share 9R, so the boat cell is also needed to tell a failing case apart.
        EXPECT_EQ(racerRaceCells(c.row), c.cells) << c.cells[2] << " boat " << c.cells[3];
    }
    EXPECT_EQ(racerRaceHeader(),
              (RacerRaceCells{"日付", "競艇場", "レース", "艇", "コース", "ST", "着"}));
    EXPECT_EQ(noRacesOfRacerText("9999"), "登録番号 9999 のレースはデータベースにありません");
}

TEST(RacerRaces, LatestFromTheWorkspacesDatabase) {
    const test::GeneratedWorkspace f;
    const std::vector<RacerRaceRow> rows = latestRacesOf(f.ws.path(), "4001");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kDefaultRacerRaces));
    const auto expected = RaceDatabase(f.ws.path()).latestRacesOf("4001", kDefaultRacerRaces);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(racerRaceCells(rows[i]), racerRaceCells(expected[i]));
    }
    // The newest day comes first, and 2021-04-06 is the last generated day.
    EXPECT_EQ(rows.front().date, (RaceDate{2021, 4, 6}));
    EXPECT_EQ(latestRacesOf(f.ws.path(), "4001", 3).size(), 3u);
    EXPECT_TRUE(latestRacesOf(f.ws.path(), "9999").empty());

    // Without kyotei.db the lookup fails with this message and must not create the file.
    test::TempWorkspace empty;
    EXPECT_EQ(test::errorOf([&] { latestRacesOf(empty.path(), "4001"); }),
              "kyotei.db がありません。競走成績を取り込むと作られます");
    EXPECT_FALSE(empty.exists("kyotei.db"));
}

}  // namespace
}  // namespace kyotei
