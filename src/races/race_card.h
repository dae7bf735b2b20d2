// Race cards (番組表): the official "B" file of a day, "BYYMMDD.TXT" (distributed as
// "bYYMMDD.lzh"). CP932 text, CR LF line ends:
//
//   STARTB
//   nnBBGN                      one block per stadium; nn is the official stadium code 01-24,
//                               the stadium table's display order (01 桐生 ... 13 尼崎,
//                               14 鳴門, 15 丸亀, 16 児島 ... 24 大村), in descending order
//   ボートレース唐　津   　８月　３日  <short title>  第　５日        stadium line
//   (blank) ＊＊＊　番組表　＊＊＊ (blank)
//             <the meeting's title, bytes 11-60>                  heading line 5
//   (blank)
//      第　５日          ２０２０年　８月　３日   ...            heading line 7: day 4-11,
//                                                                 date 22-43
//   ... more heading lines, then per race:
//   　１Ｒ  予選　　　　          Ｈ１８００ｍ  電話投票締切予定１０：１５     head line
//   ------ / two lines of column heads / ------
//   1 3527中嶋誠一49長崎51A2 6.01 38.52 5.29 34.29 47 33.18 60 32.05 444 244      6
//   ... six racer lines of 79 bytes, boats 1 to 6, then a blank line
//   nnBEND
//   FINALB
//
// A stadium whose card is not published yet has an empty stadium line; its block holds no
// meeting and no race. Columns are 1-based byte positions (a full-width character takes two).
// Every field keeps its bytes as they stand; figures are also read as numbers.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "stadiums/stadium_table.h"

namespace kyotei {

inline constexpr int kCardBoats = 6;
inline constexpr std::size_t kCardRacerLineBytes = 79;

// A number of the card: its text as it stands in its columns (blanks and full-width digits
// included) and its value. A rate's value is in hundredths (" 6.01" is 601, " 38.52" 3852).
// A figure left blank (as for a new racer) has the value 0.
struct CardNumber {
    std::string text;
    std::int32_t value = 0;

    bool operator==(const CardNumber&) const = default;
};

// A date in full-width digits, "２０２０年　８月　３日".
struct CardDate {
    std::string text;
    int year = 0;
    int month = 0;
    int day = 0;

    bool operator==(const CardDate&) const = default;
};

// One racer line.
struct CardEntry {
    CardNumber boat;                  // 1
    CardNumber registration;          // 3-6, the racer's registration number (登番)
    std::string name;                 // 7-14, padded with full-width blanks
    CardNumber age;                   // 15-16
    std::string branch;               // 17-20 (支部)
    CardNumber weight;                // 21-22, kg
    std::string racerClass;           // 23-24: A1, A2, B1, B2
    CardNumber nationalWinRate;       // 25-29, hundredths
    CardNumber nationalTwoPlaceRate;  // 30-35, hundredths of a percent
    CardNumber localWinRate;          // 36-40
    CardNumber localTwoPlaceRate;     // 41-46
    CardNumber motorNumber;           // 47-49
    CardNumber motorTwoPlaceRate;     // 50-55
    CardNumber boatNumber;            // 56-58
    CardNumber boatTwoPlaceRate;      // 59-64
    std::string meetingResults;       // 65-77: the finishes of this meeting so far (今節成績)
    CardNumber earlyRace;             // 78-79: the early-race mark (早見), 0 when blank

    bool operator==(const CardEntry&) const = default;
};

struct CardRace {
    CardNumber number;      // 1-4: "　１" ... "１２"
    std::string kind;       // 9-20: "予選　　　　", "準優勝戦　　"
    std::string entryNote;  // 21-30: blank, or " 進入固定 " for a race with fixed entry
    CardNumber distance;    // 33-40 between "Ｈ" and "ｍ": "１８００", metres
    std::string closeTime;  // 61-70 after "電話投票締切予定": "０８：４７"
    int closeHour = 0;
    int closeMinute = 0;
    std::array<CardEntry, kCardBoats> entries{};  // boats 1 to 6

    bool fixedEntry() const noexcept;
    bool operator==(const CardRace&) const = default;
};

struct CardStadium {
    int code = 0;                      // 1-24, the display position of `stadium`
    const Stadium* stadium = nullptr;  // never null in a card that was read
    std::string name;                  // stadium line 13-18 as it stands ("唐　津", "琵琶湖")
    std::string title;                 // heading line 5, bytes 11-60, with its padding
    CardNumber day;                    // heading line 7, bytes 4-11: "第　５日", 5
    CardDate date;                     // heading line 7, bytes 22-43
    std::vector<CardRace> races;       // in race order; none for a stadium without data

    bool operator==(const CardStadium&) const = default;
};

struct RaceCard {
    CardDate date;                      // the date of the first stadium with races
    std::vector<CardStadium> stadiums;  // in the order of the file

    bool operator==(const RaceCard&) const = default;
};

// Reads the text of a card. A line that breaks the layout (no STARTB first, no block, a block
// code that is no stadium's or comes twice, a block without its end, no FINALB, a race head,
// racer line or heading date out of shape, letters where figures stand, a racer line that is
// not 79 bytes) is an Error placed at the number of that line.
RaceCard parseRaceCard(std::string_view bytes);

// Reads a card from bytes as a source is read (results_source.h: a card file or an LZH archive
// holding one, told by content). `name` (UTF-8) names the source in errors. Errors are placed
// in the source, the archive member and the line: "b200803.lzh (b200803.txt) の 20 行目: ...".
// An archive holding more than one card is an error.
RaceCard raceCardFromBytes(std::string bytes, std::string_view name);
// The same for a file; a file that cannot be read is the file error, named by the file.
RaceCard readRaceCard(const std::filesystem::path& file);

// The stadium's block of the card, or nullptr.
const CardStadium* findCardStadium(const RaceCard& card, const Stadium& stadium) noexcept;
// The stadiums of the card in the display order of the stadium table.
std::vector<const CardStadium*> cardStadiumsInDisplayOrder(const RaceCard& card);
// The race of that number, or nullptr.
const CardRace* findCardRace(const CardStadium& stadium, int number) noexcept;

}  // namespace kyotei
