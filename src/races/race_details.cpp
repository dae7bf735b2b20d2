/*
 * Turns the CP932 bytes of a results file into a ResultsDay. Each stadium block, from a "nnKBGN"
 * line to its "nnKEND" line, becomes one MeetingResults with its races, boats and payouts. Walk
 * reads lines through a LineReader and peeks by copying the reader. For each block it checks the
 * heading, reads the payout summary to learn which races exist and which were cancelled, then
 * matches each race's detail section to the summary in order. Each breach of the fixed-width
 * layout throws a layout error through expect; run adds the line number to any other Error. The
 * file also maps bet kinds to labels, names and boat counts, and derives winning combinations from
 * the places.
 */
#include "races/race_details.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "common/byte_text.h"
#include "common/cp932.h"
#include "common/numbers.h"
#include "common/text_file.h"

namespace kyotei {
namespace {

// CP932 texts of the layout.
constexpr std::string_view kFullWidthSpace = "\x81\x40";
constexpr std::string_view kCancelled = "\x92\x86\x81\x40\x8E\x7E";           // 中　止
constexpr std::string_view kPayoutHeading = "[\x95\xA5\x96\xDF\x8B\xE0]";     // [払戻金]
constexpr std::string_view kDayMark = "\x91\xE6";                             // 第
constexpr std::string_view kDaySuffix = "\x93\xFA";                           // 日
constexpr std::string_view kPlaceHeading = "\x92\x85";                        // 着
constexpr std::string_view kFixedEntry = "\x90\x69\x93\xFC\x8C\xC5\x92\xE8";  // 進入固定
constexpr std::string_view kVoidRace =
    "\x83\x8C\x81\x5B\x83\x58\x95\x73\x90\xAC\x97\xA7";             // レース不成立
constexpr std::string_view kPoolVoid = "\x95\x73\x90\xAC\x97\xA7";  // 不成立
constexpr std::string_view kSpecial = "\x93\xC1\x95\xA5\x82\xA2";   // 特払い
constexpr std::string_view kPopularity = "\x90\x6C\x8B\x43";        // 人気

// Indexed by BetKind value: betKindOfLabel casts the index back to a BetKind, so this order must
// follow the enum.
constexpr std::array<std::string_view, kBetKindCount> kBetLabels = {
    "\x92\x50\x8F\x9F",          // 単勝
    "\x95\xA1\x8F\x9F",          // 複勝
    "\x82\x51\x98\x41\x92\x50",  // ２連単
    "\x82\x51\x98\x41\x95\xA1",  // ２連複
    "\x8A\x67\x98\x41\x95\xA1",  // 拡連複
    "\x82\x52\x98\x41\x92\x50",  // ３連単
    "\x82\x52\x98\x41\x95\xA1",  // ３連複
};
// Same order as kBetLabels, read by betKindName through the enum value.
constexpr std::array<std::string_view, kBetKindCount> kBetNames = {
    "win", "place", "exacta", "quinella", "wide", "trifecta", "trio"};

constexpr std::size_t kBoatRows = 6;
// Lines below the stadium line: the meeting's title, its day and date, the "[払戻金]" heading.
constexpr std::size_t kTitleLine = 4;
constexpr std::size_t kDateLine = 6;
// The stadium line is followed by ten heading lines, and the tenth must be the payout heading.
constexpr std::size_t kHeadingToPayouts = 10;
constexpr std::size_t kEntryWidth = 14;        // one entry of a payout line
// Each entry is 14 bytes plus two blanks, so the entries start at 18 + 16k.
constexpr std::size_t kSingleBoatEntries = 3;  // 単勝 and 複勝 entries at 18, 34 and 50

bool isSpaceByte(char c) noexcept {
    return c == ' ';
}

bool isBlank(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), isSpaceByte);
}

// A CP932 lead byte; trimmed takes it together with the byte after it as one character.
bool isLeadByte(unsigned char c) noexcept {
    return (c >= 0x81 && c <= 0x9F) || c >= 0xE0;
}

// The text without leading ASCII spaces and without trailing ASCII and full-width spaces; the
// text is walked by characters so that a trail byte is never taken for padding.
std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ') {
        ++begin;
    }
    // end starts at begin, so text made only of padding gives an empty string.
    std::size_t end = begin;  // the end of the last character that is not padding
    for (std::size_t i = begin; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte in the last position counts as one byte, so the walk never reads past the
        // end.
        const std::size_t width = isLeadByte(c) && i + 1 < text.size() ? 2 : 1;
        const std::string_view ch = text.substr(i, width);
        if (ch != " " && ch != kFullWidthSpace) {
            end = i + width;
        }
        i += width;
    }
    return std::string(text.substr(begin, end - begin));
}

// Trims only ASCII spaces and returns a view into the same text; an all-blank text gives an empty
// view.
std::string_view blankTrimmed(std::string_view text) noexcept {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Error layoutError(const std::string& what) {
    return errors::other("競走成績の明細の形が崩れています: " + what);
}

std::string quoted(std::string_view cp932) {
    return "'" + cp932ToUtf8(cp932) + "'";
}

// A whole-number field: digits, right-aligned with spaces before them.
std::optional<int> numberField(std::string_view field) noexcept {
    // Up to nine digits, so any value fits in an int.
    const std::string_view digits = blankTrimmed(field);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos ||
        field.find_last_not_of(' ') + 1 != field.size()) {
        return std::nullopt;
    }
    const auto value = tryParseInteger(digits);
    if (!value) {
        return std::nullopt;
    }
    return *value;
}

int requireNumber(std::string_view field, const char* what) {
    const auto value = numberField(field);
    if (!value) {
        throw layoutError(std::string(what) + " " + quoted(field) + " は数ではありません");
    }
    return *value;
}

bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// "d.dd" as hundredths.
std::optional<int> hundredths(std::string_view text) noexcept {
    if (text.size() != 4 || !isDigit(text[0]) || text[1] != '.' || !isDigit(text[2]) ||
        !isDigit(text[3])) {
        return std::nullopt;
    }
    // "6.86" gives 686.
    return (text[0] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
}

// Throws the layout error when the condition does not hold; the message is made only then.
template <class Message>
void expect(bool ok, Message&& what) {
    // what is called only on failure, so the message lambdas, with their CP932 conversions, cost
    // nothing when a line is right.
    if (!ok) {
        throw layoutError(what());
    }
}

// When no label matches, found is false and the Win returned means nothing; callers test found.
BetKind betKindOfLabel(std::string_view label, bool& found) noexcept {
    for (std::size_t k = 0; k < kBetKindCount; ++k) {
        if (label == kBetLabels[k]) {
            found = true;
            return static_cast<BetKind>(k);
        }
    }
    found = false;
    return BetKind::Win;
}

// A combination of the kind: one to three distinct boats 1-6 joined by "-".
bool isCombination(std::string_view text, BetKind kind) noexcept {
    const auto boats = static_cast<std::size_t>(betKindBoats(kind));
    // n boats take 2n - 1 bytes: a trifecta "1-2-3" is five bytes.
    if (text.size() != 2 * boats - 1) {
        return false;
    }
    std::array<bool, 7> seen{};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 2 == 1) {
            if (text[i] != '-') {
                return false;
            }
            continue;
        }
        if (text[i] < '1' || text[i] > '6') {
            return false;
        }
        const auto b = static_cast<std::size_t>(text[i] - '0');
        // seen is indexed by boat 1 to 6, so a repeated boat such as "1-1" is rejected.
        if (seen[b]) {
            return false;
        }
        seen[b] = true;
    }
    return true;
}

// One entry of a payout line (14 bytes): a combination and its yen, "不成立", or "特払い" and
// its amount.
Payout payoutEntry(std::string_view entry, BetKind kind) {
    Payout p;
    p.kind = kind;
    // Void and special entries are tested first, because they carry no combination.
    if (entry.starts_with(kPoolVoid)) {
        p.status = PayoutStatus::Void;
        return p;
    }
    if (entry.starts_with(kSpecial)) {
        p.status = PayoutStatus::Special;
        p.yen = requireNumber(blankTrimmed(entry.substr(kSpecial.size())), "特払いの金額");
        return p;
    }
    // The combination runs up to the first space, and the rest is the right-aligned yen. An entry
    // with no space leaves an empty field, which requireNumber rejects.
    const std::size_t space = entry.find(' ');
    const std::string_view combination = entry.substr(0, space);
    expect(isCombination(combination, kind), [&] {
        return quoted(entry) + " は" + cp932ToUtf8(betKindLabel(kind)) +
               "の組番と払戻金ではありません";
    });
    p.combination = std::string(combination);
    p.yen = requireNumber(
        space == std::string_view::npos ? std::string_view() : entry.substr(space), "払戻金");
    return p;
}

bool isBlockStart(std::string_view line) noexcept {
    // Exactly six bytes; readBlock checks the two-digit code separately.
    return line.size() == 6 && line.substr(2) == "KBGN";
}

bool isBlockEnd(std::string_view line) noexcept {
    return line.size() == 6 && line.substr(2) == "KEND";
}

// A race head line: blank, the race number right-aligned in 3-4, "R" at 5, "H" at 42.
bool isHeadLine(std::string_view line) noexcept {
    if (line.size() < 47 || line.substr(0, 2) != "  " || line[4] != 'R' || line[41] != 'H') {
        return false;
    }
    return (line[2] == ' ' || isDigit(line[2])) && isDigit(line[3]);
}

// A payout summary line with its race label ("1R" ... "12R" ending at byte 13).
std::optional<int> summaryLabel(std::string_view line) noexcept {
    // The label ends at column 13 after ten blank columns, with a blank tens digit below ten: "
    // 1R" gives 1 and "12R" gives 12.
    if (line.size() < 13 || !isBlank(line.substr(0, 10)) || line[12] != 'R') {
        return std::nullopt;
    }
    const std::string_view number = cutBytes(line, 11, 12);
    if (!isDigit(number[1]) || !(number[0] == ' ' || isDigit(number[0]))) {
        return std::nullopt;
    }
    return (number[0] == ' ' ? 0 : number[0] - '0') * 10 + (number[1] - '0');
}

// The nn of "nnKBGN", 0 when it is not two digits.
int blockCode(std::string_view line) noexcept {
    // The 0 fails the 1 to kStadiumCount check in readBlock.
    if (!isDigit(line[0]) || !isDigit(line[1])) {
        return 0;
    }
    return (line[0] - '0') * 10 + (line[1] - '0');
}

class Walk {
  public:
    explicit Walk(std::string_view bytes) : reader_(bytes) {}

    ResultsDay run() {
        try {
            // Lines outside a block are passed over.
            while (!reader_.eof()) {
                const std::string_view line = next();
                if (isBlockStart(line)) {
                    readBlock(line);
                }
            }
        } catch (const RaceDetailsError&) {
            // A RaceDetailsError passes on unchanged so that it is not wrapped twice.
            throw;
        } catch (const Error& e) {
            // Adds the reader's line number at the time of the throw, which is the last line read.
            throw RaceDetailsError(e, reader_.lineNumber());
        }
        // day_ is moved out, so run is meant to be called once.
        return std::move(day_);
    }

  private:
    std::string_view next() noexcept { return reader_.next(); }

    std::string_view peek() const noexcept {
        LineReader ahead = reader_;
        return ahead.next();
    }

    // Reads a line that must exist inside the block.
    std::string_view nextInBlock() {
        if (reader_.eof()) {
            reader_.next();  // counts the missing line
            throw layoutError("ブロックの終わり (KEND) の前にファイルが終わっています");
        }
        const std::string_view line = next();
        // A new block start inside a block means the KEND line is missing.
        if (isBlockStart(line)) {
            throw layoutError("ブロックの終わり (KEND) の前に次のブロックが始まっています");
        }
        return line;
    }

    void readBlock(std::string_view startLine) {
        const int code = blockCode(startLine);
        expect(code >= 1 && code <= static_cast<int>(kStadiumCount), [&] {
            return "競艇場コード " + quoted(startLine.substr(0, 2)) +
                   " は 01 から 24 ではありません";
        });
        MeetingResults meeting;
        // The code picks the stadium by its position in display order: code 1 is the first.
        meeting.stadium = &stadiumsInDisplayOrder()[static_cast<std::size_t>(code - 1)];
        const std::string_view stadiumLine = nextInBlock();
        // An empty stadium line marks a stadium with no races that day. Its lines up to KEND are
        // skipped, and the meeting is still kept with hasData false.
        if (stadiumLine.empty()) {
            meeting.hasData = false;
            skipToBlockEnd(startLine);
        } else {
            readHeading(meeting, stadiumLine);
            const std::vector<RaceDetails> summary = readSummary();
            readRaces(meeting, summary, startLine);
        }
        // Meetings are kept in the order their blocks appear in the file.
        day_.meetings.push_back(std::move(meeting));
    }

    // A stadium without data: the lines up to the end line are not read.
    void skipToBlockEnd(std::string_view startLine) {
        while (true) {
            const std::string_view line = nextInBlock();
            if (isBlockEnd(line)) {
                checkEndCode(line, startLine);
                return;
            }
        }
    }

    void checkEndCode(std::string_view endLine, std::string_view startLine) {
        // The end line's two-digit code must repeat the start line's code.
        expect(endLine.substr(0, 2) == startLine.substr(0, 2), [&] {
            return "ブロック " + quoted(startLine) + " が " + quoted(endLine) + " で閉じています";
        });
    }

    void readHeading(MeetingResults& meeting, std::string_view stadiumLine) {
        // The first two bytes of the stadium line, one double-byte character, must name the same
        // stadium as the block code.
        const Stadium* named = findStadiumByKey(firstBytes(stadiumLine, 2));
        expect(named == meeting.stadium, [&] {
            return "競艇場名 " + quoted(firstBytes(stadiumLine, 2)) + " が競艇場コードの " +
                   cp932ToUtf8(meeting.stadium->name) + " と合いません";
        });
        // The heading lines below the stadium line, each checked as it is read.
        for (std::size_t i = 1; i <= kHeadingToPayouts; ++i) {
            const std::string_view line = nextInBlock();
            if (i == kTitleLine) {
                meeting.title = trimmed(cutBytes(line, 11, line.size()));
            } else if (i == kDateLine) {
                expect(cutBytes(line, 4, 5) == kDayMark && cutBytes(line, 8, 9) == kDaySuffix,
                       [&] { return "開催日の行 " + quoted(line) + " に「第 n日」がありません"; });
                // The meeting's day number sits in columns 6 to 7, between the day mark and the
                // day suffix.
                meeting.meetingDay = requireNumber(cutBytes(line, 6, 7), "開催日");
                readDate(cutBytes(line, 20, 29));
            } else if (i == kHeadingToPayouts) {
                expect(cutBytes(line, 4, 11) == kPayoutHeading,
                       [&] { return "払戻金の見出し " + quoted(line) + " がありません"; });
            }
        }
    }

    void readDate(std::string_view text) {
        expect(text.size() == 10 && text[4] == '/' && text[7] == '/',
               [&] { return "日付 " + quoted(text) + " は YYYY/MM/DD ではありません"; });
        const int year = requireNumber(text.substr(0, 4), "年");
        const int month = requireNumber(text.substr(5, 2), "月");
        const int day = requireNumber(text.substr(8, 2), "日");
        expect(isValidDate(year, month, day),
               [&] { return "日付 " + quoted(text) + " はありません"; });
        const RaceDate date{year, month, day};
        // The default RaceDate means no block has given a date yet. isValidDate rejects year 0, so
        // a real date never equals it. The first date read fixes the day, and each later block
        // must match it.
        if (day_.date == RaceDate{}) {
            day_.date = date;
        }
        expect(day_.date == date, [&] {
            return "日付 " + date.iso() + " が前のブロックの " + day_.date.iso() + " と違います";
        });
    }

    // The labelled lines of the payout summary (continuation lines are passed over), up to the
    // empty line after them.
    std::vector<RaceDetails> readSummary() {
        std::vector<RaceDetails> races;
        while (true) {
            // Peeking leaves the empty line or KEND line unread for readRaces.
            const std::string_view line = peek();
            if (line.empty() || isBlockEnd(line)) {
                break;
            }
            nextInBlock();
            const auto number = summaryLabel(line);
            if (!number) {
                // A line without a race label is a continuation line: blank for 15 columns, and
                // allowed only after a labelled line.
                expect(!races.empty() && line.size() > 15 && isBlank(line.substr(0, 15)),
                       [&] { return "払戻金の行 " + quoted(line) + " にレース番号がありません"; });
                continue;
            }
            expect(
                *number >= 1 && *number <= 12 && (races.empty() || *number > races.back().number),
                [&] {
                    return "払戻金の行のレース番号 " + std::to_string(*number) +
                           " が順に並んでいません";
                });
            RaceDetails race;
            race.number = *number;
            // The cancellation mark sits in columns 16 to 21.
            race.cancelled = cutBytes(line, 16, 21) == kCancelled;
            races.push_back(std::move(race));
        }
        // Guarantees that summary is not empty; readRaces relies on this when it indexes
        // summary.size() - 1.
        expect(!races.empty(), [&] { return "払戻金の行がありません"; });
        return races;
    }

    void readRaces(MeetingResults& meeting, const std::vector<RaceDetails>& summary,
                   std::string_view startLine) {
        std::size_t nextRace = 0;  // in the summary
        // Cancelled races have no detail section. They are copied straight from the summary as
        // they are reached, so meeting.races keeps the summary's order. With races 1, 2
        // (cancelled) and 3, race 2 is added after race 1 is read, and the next head line must be
        // race 3.
        auto passCancelled = [&] {
            while (nextRace < summary.size() && summary[nextRace].cancelled) {
                meeting.races.push_back(summary[nextRace]);
                ++nextRace;
            }
        };
        passCancelled();
        while (true) {
            std::string_view line = nextInBlock();
            if (line.empty()) {
                continue;
            }
            if (isBlockEnd(line)) {
                checkEndCode(line, startLine);
                // At KEND, every summary race must have had its details. The message names the
                // first race still missing.
                expect(nextRace == summary.size(), [&] {
                    return std::to_string(summary[std::min(nextRace, summary.size() - 1)].number) +
                           "R の明細がありません";
                });
                return;
            }
            expect(isHeadLine(line),
                   [&] { return "レースの見出し行 " + quoted(line) + " がありません"; });
            const int number = requireNumber(cutBytes(line, 3, 4), "レース番号");
            // Each detail section must belong to the next race of the summary that was not
            // cancelled.
            expect(nextRace < summary.size() && summary[nextRace].number == number, [&] {
                return std::to_string(number) + "R の明細は払戻金の行にないレースのものです";
            });
            // Starting from the summary's copy carries over the race number and the cancelled
            // flag.
            RaceDetails race = summary[nextRace];
            ++nextRace;
            readRace(race, line);
            meeting.races.push_back(std::move(race));
            passCancelled();
        }
    }

    void readRace(RaceDetails& race, std::string_view head) {
        readHead(race, head);
        const std::string_view columns = nextInBlock();
        expect(cutBytes(columns, 3, 4) == kPlaceHeading,
               [&] { return "着順の見出し行 " + quoted(columns) + " がありません"; });
        // The finishing technique is read from column 67 to the end of the column heading line.
        race.technique = trimmed(cutBytes(columns, 67, columns.size()));
        const std::string_view rule = nextInBlock();
        expect(rule.size() >= 10 && rule.find_first_not_of('-') == std::string_view::npos,
               [&] { return "見出しの下の罫線 " + quoted(rule) + " がありません"; });
        // Exactly six rows, each of a different boat. seen can be indexed by boat because readBoat
        // allows only 1 to 6.
        std::array<bool, kBoatRows + 1> seen{};
        for (std::size_t row = 0; row < kBoatRows; ++row) {
            BoatResult boat = readBoat(nextInBlock());
            const auto b = static_cast<std::size_t>(boat.boat);
            expect(!seen[b], [&] { return std::to_string(boat.boat) + "号艇の行が 2 つあります"; });
            seen[b] = true;
            race.boats.push_back(std::move(boat));
        }
        readAfterBoats(race);
    }

    void readHead(RaceDetails& race, std::string_view line) {
        expect(line.size() >= 79,
               [&] { return "レースの見出し行 " + quoted(line) + " が短すぎます"; });
        race.name = trimmed(cutBytes(line, 13, 24));
        const std::string_view fixed = cutBytes(line, 27, 34);
        expect(fixed == kFixedEntry || isBlank(fixed),
               [&] { return "進入固定の欄 " + quoted(fixed) + " が読めません"; });
        race.fixedEntry = fixed == kFixedEntry;
        expect(cutBytes(line, 47, 47) == "m",
               [&] { return "距離 " + quoted(cutBytes(line, 42, 47)) + " の後に m がありません"; });
        race.distance = requireNumber(cutBytes(line, 43, 46), "距離");
        race.weather = trimmed(cutBytes(line, 50, 53));
        race.windDirection = trimmed(cutBytes(line, 60, 65));
        expect(cutBytes(line, 68, 68) == "m",
               [&] { return "風速 " + quoted(cutBytes(line, 66, 68)) + " の後に m がありません"; });
        race.windSpeed = requireNumber(cutBytes(line, 66, 67), "風速");
        expect(cutBytes(line, 78, 79) == "cm", [&] {
            return "波高 " + quoted(cutBytes(line, 75, 79)) + " の後に cm がありません";
        });
        race.wave = requireNumber(cutBytes(line, 75, 77), "波高");
    }

    BoatResult readBoat(std::string_view line) {
        expect(line.size() >= 55 && isBlank(cutBytes(line, 1, 2)) &&
                   isBlank(cutBytes(line, 5, 6)) && cutBytes(line, 8, 8) == " " &&
                   cutBytes(line, 13, 13) == " " && cutBytes(line, 30, 30) == " ",
               [&] { return "艇の行 " + quoted(line) + " の形が違います"; });
        BoatResult b;
        const std::string_view place = cutBytes(line, 3, 4);
        // "01" to "06" give places 1 to 6. A code such as "F " leaves place at 0 and keeps the
        // trimmed text, here "F".
        if (place.size() == 2 && place[0] == '0' && place[1] >= '1' && place[1] <= '6') {
            b.place = place[1] - '0';
            b.placeText = std::string(place);
        } else {
            static constexpr std::array<std::string_view, 9> kCodes = {"F ", "L0", "L1", "K0", "K1",
                                                                       "S0", "S1", "S2", "00"};
            expect(std::find(kCodes.begin(), kCodes.end(), place) != kCodes.end(),
                   [&] { return "着順 " + quoted(place) + " が読めません"; });
            b.placeText = std::string(blankTrimmed(place));
        }
        const std::string_view boat = cutBytes(line, 7, 7);
        expect(boat >= "1" && boat <= "6",
               [&] { return "艇番 " + quoted(boat) + " が 1 から 6 ではありません"; });
        b.boat = boat[0] - '0';
        const std::string_view registration = cutBytes(line, 9, 12);
        expect(registration.find_first_not_of("0123456789") == std::string_view::npos,
               [&] { return "登録番号 " + quoted(registration) + " が数字 4 桁ではありません"; });
        b.registration = std::string(registration);
        b.name = trimmed(cutBytes(line, 14, 29));
        b.motor = requireNumber(cutBytes(line, 31, 32), "モーター番号");
        b.boatNumber = requireNumber(cutBytes(line, 33, 37), "ボート番号");
        const std::string_view exhibition = cutBytes(line, 39, 43);
        // " 6.86" gives 686 hundredths. The "K ." form leaves exhibitionTime as it was.
        if (const auto t = hundredths(cutBytes(exhibition, 2, 5)); t && exhibition[0] == ' ') {
            b.exhibitionTime = *t;
        } else {
            expect(blankTrimmed(exhibition) == "K .",
                   [&] { return "展示タイム " + quoted(exhibition) + " が読めません"; });
        }
        const std::string_view course = cutBytes(line, 44, 47);
        expect(isBlank(cutBytes(course, 1, 3)) &&
                   (course[3] == ' ' || (course[3] >= '1' && course[3] <= '6')),
               [&] { return "進入コース " + quoted(course) + " が読めません"; });
        // A blank course digit gives 0.
        b.course = course[3] == ' ' ? 0 : course[3] - '0';
        readStart(b, cutBytes(line, 48, 55));
        readRaceTime(b, cutBytes(line, 56, 66));
        return b;
    }

    void readStart(BoatResult& b, std::string_view field) {
        const std::string_view flag = cutBytes(field, 4, 4);
        const std::string_view figure = cutBytes(field, 5, 8);
        expect(isBlank(cutBytes(field, 1, 3)) && flag.size() == 1,
               [&] { return "スタートタイミング " + quoted(field) + " が読めません"; });
        // A blank or "F" flag comes with a timing: "F.05" gives flag 'F' and 5. "L" and "K" come
        // with a bare "." and leave startTiming as it was.
        if (const auto t = hundredths(figure); t && (flag == " " || flag == "F")) {
            b.startFlag = flag[0];
            b.startTiming = *t;
            return;
        }
        expect((flag == "L" || flag == "K") && blankTrimmed(figure) == ".",
               [&] { return "スタートタイミング " + quoted(field) + " が読めません"; });
        b.startFlag = flag[0];
    }

    void readRaceTime(BoatResult& b, std::string_view field) {
        const std::string_view text = blankTrimmed(field);
        expect(isBlank(firstBytes(field, 5)),
               [&] { return "レースタイム " + quoted(field) + " が読めません"; });
        if (field.size() == 11 && text.size() == 6 && isDigit(text[0]) && text[1] == '.' &&
            isDigit(text[2]) && isDigit(text[3]) && text[4] == '.' && isDigit(text[5])) {
            // Minutes, two digits of seconds, then tenths: "1.49.8" gives (1 * 60 + 49) * 10 + 8 =
            // 1098 tenths of a second.
            b.raceTime = ((text[0] - '0') * 60 + (text[2] - '0') * 10 + (text[3] - '0')) * 10 +
                         (text[5] - '0');
            return;
        }
        // Both blank forms of the time are accepted and leave raceTime as it was.
        expect(cutBytes(field, 6, 11) == " .  . " || cutBytes(field, 6, 11) == " .  .",
               [&] { return "レースタイム " + quoted(field) + " が読めません"; });
    }

    // "レース不成立" and the payout lines, up to the next race or the block's end line.
    void readAfterBoats(RaceDetails& race) {
        std::optional<BetKind> current;
        while (true) {
            const std::string_view line = peek();
            // These lines stay unread for readRaces or run to handle.
            if (isBlockEnd(line) || isHeadLine(line) || isBlockStart(line) || reader_.eof()) {
                return;
            }
            nextInBlock();
            if (line.empty()) {
                continue;
            }
            // This line marks the whole race void and is not a payout line.
            if (trimmed(line) == kVoidRace) {
                race.isVoid = true;
                continue;
            }
            expect(line.size() >= 18 && isBlank(cutBytes(line, 1, 8)),
                   [&] { return "払戻金の行 " + quoted(line) + " の形が違います"; });
            const std::string label = trimmed(cutBytes(line, 9, 16));
            // A blank label continues the current bet kind on a further line, so at least one
            // labelled line must come first.
            if (label.empty()) {
                expect(current.has_value() && isBlank(cutBytes(line, 9, 17)),
                       [&] { return "払戻金の行 " + quoted(line) + " に券種がありません"; });
            } else {
                bool found = false;
                const BetKind kind = betKindOfLabel(label, found);
                expect(found && cutBytes(line, 17, 17) == " ",
                       [&] { return "券種 " + quoted(cutBytes(line, 9, 16)) + " が読めません"; });
                current = kind;
            }
            // current always holds a kind here: it was either just set or checked to be present.
            readPayoutLine(race, *current, line);
        }
    }

    void readPayoutLine(RaceDetails& race, BetKind kind, std::string_view line) {
        // A pool that did not stand: whatever follows "不成立" on its line is not read.
        if (cutBytes(line, 18, 18 + kPoolVoid.size() - 1) == kPoolVoid) {
            race.payouts.push_back(payoutEntry(cutBytes(line, 18, 31), kind));
            return;
        }
        const bool singleBoat = kind == BetKind::Win || kind == BetKind::Place;
        if (singleBoat) {
            // Entries at 18, 34 and 50, two blanks after each.
            for (std::size_t k = 0; k < kSingleBoatEntries; ++k) {
                const std::size_t first = 18 + 16 * k;
                const std::string_view entry = cutBytes(line, first, first + kEntryWidth - 1);
                if (isBlank(entry)) {
                    expect(isBlank(cutBytes(line, first, line.size())),
                           [&] { return "払戻金の行 " + quoted(line) + " の形が違います"; });
                    break;
                }
                expect(
                    entry.size() == kEntryWidth && isBlank(cutBytes(line, first + 14, first + 15)),
                    [&] { return "払戻金の行 " + quoted(line) + " の形が違います"; });
                race.payouts.push_back(payoutEntry(entry, kind));
            }
            // 18 + 16 * 3 = 66 bytes at most.
            expect(line.size() <= 18 + 16 * kSingleBoatEntries,
                   [&] { return "払戻金の行 " + quoted(line) + " が長すぎます"; });
            return;
        }
        // The other kinds have one entry in columns 18 to 31, optionally followed by the
        // popularity label in 34 to 37 and its number in 38 to 43.
        const std::string_view entry = cutBytes(line, 18, 31);
        Payout p = payoutEntry(entry, kind);
        const std::string_view rest = cutBytes(line, 32, line.size());
        if (!isBlank(rest)) {
            expect(cutBytes(line, 32, 33) == "  " && cutBytes(line, 34, 37) == kPopularity,
                   [&] { return "払戻金の行 " + quoted(line) + " の人気の欄が読めません"; });
            p.popularity = requireNumber(cutBytes(line, 38, 43), "人気");
            expect(isBlank(cutBytes(line, 44, line.size())),
                   [&] { return "払戻金の行 " + quoted(line) + " が長すぎます"; });
        }
        race.payouts.push_back(std::move(p));
    }

    LineReader reader_;
    ResultsDay day_;
};

}  // namespace

// kind must be one of the enum's values, since it indexes the table directly.
std::string_view betKindName(BetKind kind) noexcept {
    return kBetNames[static_cast<std::size_t>(kind)];
}

std::string_view betKindLabel(BetKind kind) noexcept {
    return kBetLabels[static_cast<std::size_t>(kind)];
}

int betKindBoats(BetKind kind) noexcept {
    switch (kind) {
        case BetKind::Win:
        case BetKind::Place:
            return 1;
        case BetKind::Exacta:
        case BetKind::Quinella:
        case BetKind::Wide:
            return 2;
        case BetKind::Trifecta:
        case BetKind::Trio:
            return 3;
    }
    // Reached only for a value outside the enum.
    return 1;
}

ResultsDay readRaceDetails(std::string_view resultsBytes) {
    return Walk(resultsBytes).run();
}

// The pointers point into race.payouts and stay valid only while that vector is not changed or
// destroyed.
std::vector<const Payout*> payoutsOf(const RaceDetails& race, BetKind kind) {
    std::vector<const Payout*> found;
    for (const Payout& p : race.payouts) {
        if (p.kind == kind) {
            found.push_back(&p);
        }
    }
    return found;
}

// Derives the combinations from the boats' places, not from the payouts. Only Win, Exacta,
// Quinella, Trifecta and Trio add texts. Tied places give several combinations. With boats 3, 1
// and 5 placed 1, 2 and 3, the results are exacta "3-1", quinella "1-3", trifecta "3-1-5" and trio
// "1-3-5".
std::vector<std::string> winningCombinations(const RaceDetails& race, BetKind kind) {
    std::array<int, kBoatRows + 1> place{};  // by boat; 0 for no place
    for (const BoatResult& b : race.boats) {
        if (b.boat >= 1 && b.boat <= 6) {
            place[static_cast<std::size_t>(b.boat)] = b.place;
        }
    }
    auto placed = [&](int boat, int atMost) {
        const int p = place[static_cast<std::size_t>(boat)];
        return p >= 1 && p <= atMost;
    };
    auto text = [](std::vector<int> boats, bool ascending) {
        if (ascending) {
            std::sort(boats.begin(), boats.end());
        }
        std::string t;
        for (const int b : boats) {
            if (!t.empty()) {
                t += '-';
            }
            t += static_cast<char>('0' + b);
        }
        return t;
    };
    std::set<std::string> found;
    for (int a = 1; a <= 6; ++a) {
        if (!placed(a, 1)) {
            continue;
        }
        if (kind == BetKind::Win) {
            found.insert(text({a}, false));
            continue;
        }
        for (int b = 1; b <= 6; ++b) {
            if (b == a || !placed(b, 2)) {
                continue;
            }
            if (kind == BetKind::Exacta || kind == BetKind::Quinella) {
                found.insert(text({a, b}, kind == BetKind::Quinella));
                continue;
            }
            for (int c = 1; c <= 6; ++c) {
                if (c == a || c == b || !placed(c, 3) ||
                    place[static_cast<std::size_t>(b)] > place[static_cast<std::size_t>(c)]) {
                    continue;
                }
                if (kind == BetKind::Trifecta || kind == BetKind::Trio) {
                    found.insert(text({a, b, c}, kind == BetKind::Trio));
                }
            }
        }
    }
    // The set gives the texts sorted and without repeats. When two boats tie for first, the
    // quinella is reached from both orders but appears only once.
    return {found.begin(), found.end()};
}

}  // namespace kyotei
