// The race details of an official results file ("K191031.TXT"): for every stadium block the
// day's meeting and every race with its six boats and every pool's payouts, beyond the payout
// summary that the stadium statistics count.
//
// Layout, in CP932 byte columns counted from 1 (a double-byte character takes two):
// - "nnKBGN" opens a block, "nnKEND" closes it; nn is the official stadium code 01-24, which
//   runs in the stadium table's display order (... 13 尼崎, 14 鳴門, 15 丸亀, 16 児島, 17 宮島
//   ...), not in its file order; the stadium line must name the same stadium. Lines outside
//   blocks are not read.
// - A stadium without data has an empty line where the stadium line stands; its block holds
//   nothing else that is read.
// - Otherwise the stadium line (its first two bytes are the stadium key), then fixed heading
//   lines: the meeting's title 4 lines below it (from byte 11), the meeting's day "第 n日"
//   (bytes 4-9) and the date "YYYY/ M/ D" (bytes 20-29) 6 lines below, the "[払戻金]" heading 10
//   lines below; then the payout summary: one labelled line per race ("1R" to "12R" ending at
//   byte 13; "中　止" at bytes 16-21 for a cancelled race) and unlabelled continuation lines.
// - Then, for every race that was not cancelled, in race order:
//   - the head line: race number 3-4 and "R" 5, race name 13-24, "進入固定" 27-34 when the
//     entry was fixed, "H" 42, distance 43-46, "m" 47, weather 50-53, wind direction 60-65,
//     wind speed 66-67 and "m" 68, wave 75-77 and "cm" 78-79;
//   - the column heading ("着" at 3-4; the winning technique from 67) and a line of "-";
//   - six boat rows in finishing order: place 3-4 ("01"-"06", a dead heat repeating a place,
//     or F, L0, L1, K0, K1, S0, S1, S2, or 00 in a void race), boat 7, registration number
//     9-12, name 14-29, motor 31-32, boat number 35-37, exhibition time 39-43 ("K ." when the
//     boat did not show), entry course 47 (blank when it never started), start timing 51-55
//     (" 0.21", "F0.06", "L .", "K ."), race time 61-66 ("1.50.1", or " .  . ");
//   - "レース不成立" (the race was void) and the payout lines, in any order with empty lines
//     between: the pool at 9-16 (単勝 複勝 ２連単 ２連複 拡連複 ３連単 ３連複; 17 blanks continue
//     the pool above), then entries of 14 bytes from 18 (単勝 and 複勝 have up to three, at 18,
//     34 and 50): a boat or combination with its yen right-aligned to the entry's last byte, or
//     "不成立" (the pool is void; the rest of its line is not read), or "特払い" and the amount
//     paid per 100 yen; the popularity after "人気" at 34-37, in 38-43.
// A line in a block that breaks this layout is an error naming it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "races/race_date.h"
#include "stadiums/stadium_table.h"

namespace kyotei {

// The pools, in the order the details list them.
enum class BetKind { Win, Place, Exacta, Quinella, Wide, Trifecta, Trio };
inline constexpr std::size_t kBetKindCount = 7;

// "win", "place", "exacta", "quinella", "wide", "trifecta", "trio".
std::string_view betKindName(BetKind kind) noexcept;
// The label of the details in CP932: 単勝 複勝 ２連単 ２連複 拡連複 ３連単 ３連複.
std::string_view betKindLabel(BetKind kind) noexcept;
// Boats in a combination of the kind: 1, 1, 2, 2, 2, 3, 3.
int betKindBoats(BetKind kind) noexcept;

enum class PayoutStatus {
    Paid,     // a winning combination and its payout
    Void,     // 不成立: the pool did not stand, every ticket is refunded
    Special,  // 特払い: no winning ticket was sold; every ticket gets the amount
};

struct Payout {
    BetKind kind = BetKind::Win;
    PayoutStatus status = PayoutStatus::Paid;
    std::string combination;      // "1", "1-3", "1-3-4"; empty unless Paid
    std::int32_t yen = 0;         // per 100 yen: the payout, the special amount; 0 when Void
    std::int32_t popularity = 0;  // 0 when the line gives none (単勝, 複勝)

    bool operator==(const Payout&) const = default;
};

struct BoatResult {
    std::string placeText;     // "01" ... "06", "F", "L0", "L1", "K0", "K1", "S0", "S1", "S2", "00"
    int place = 0;             // 1 to 6 for "01" to "06"; 0 for every code
    int boat = 0;              // 1 to 6
    std::string registration;  // four digits
    std::string name;          // CP932, without its trailing padding
    int motor = 0;             // motor number
    int boatNumber = 0;        // the boat's own number
    int exhibitionTime = -1;   // hundredths of a second (6.86 -> 686); -1 when not shown
    int course = 0;            // entry course 1 to 6; 0 when blank
    char startFlag = ' ';      // ' ', or 'F' (flying), 'L' (late), 'K' (absent)
    int startTiming = -1;      // hundredths of a second (0.21 -> 21, F0.06 -> 6); -1 when none
    int raceTime = -1;         // tenths of a second (1.50.1 -> 1101); -1 when none

    bool operator==(const BoatResult&) const = default;
};

struct RaceDetails {
    int number = 0;                 // 1 to 12
    bool cancelled = false;         // 中止: nothing below is known
    bool isVoid = false;            // レース不成立
    std::string name;               // CP932 ("予　選"), without trailing padding
    int distance = 0;               // metres
    std::string weather;            // CP932 ("晴")
    std::string windDirection;      // CP932 ("北西", "無風")
    int windSpeed = 0;              // metres per second
    int wave = 0;                   // centimetres
    bool fixedEntry = false;        // 進入固定
    std::string technique;          // CP932 winning technique ("逃げ"); may be empty
    std::vector<BoatResult> boats;  // the six rows in finishing order
    std::vector<Payout> payouts;    // in the order listed

    bool operator==(const RaceDetails&) const = default;
};

struct MeetingResults {
    const Stadium* stadium = nullptr;
    bool hasData = true;  // false: the block of a stadium whose results were not registered
    std::string title;    // CP932, without padding
    int meetingDay = 0;   // 第 n日
    std::vector<RaceDetails> races;  // as the payout summary lists them, cancelled ones included
};

struct ResultsDay {
    RaceDate date;                         // {0,0,0} when no block had data
    std::vector<MeetingResults> meetings;  // in file order of the blocks
};

// A line that breaks the layout, or a date that differs between blocks: the error with the
// number of the line (from 1). The caller names the file and the archive member, as it does
// for the payout summary's errors.
class RaceDetailsError : public Error {
  public:
    RaceDetailsError(const Error& cause, std::size_t line) : Error(cause), line_(line) {}
    std::size_t line() const noexcept { return line_; }

  private:
    std::size_t line_;
};

// Reads every block of one results text. Errors are thrown as RaceDetailsError.
ResultsDay readRaceDetails(std::string_view resultsBytes);

// The payouts of a pool in the race.
std::vector<const Payout*> payoutsOf(const RaceDetails& race, BetKind kind);
// The combinations the places make win: win, the boats placed 1; exacta (a, b), place(a) = 1
// and place(b) <= 2; trifecta (a, b, c), place(a) = 1, place(b) <= 2, place(c) <= 3 and
// place(a) <= place(b) <= place(c); for quinella and trio the same sets written ascending.
// Boats without a place (codes) make nothing win. Combinations sorted.
std::vector<std::string> winningCombinations(const RaceDetails& race, BetKind kind);

}  // namespace kyotei
