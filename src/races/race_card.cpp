/*
 * Parses a day's race card, CP932 bytes framed by STARTB and FINALB, into a RaceCard of stadium
 * blocks, each holding races with six racer entries. A CardWalk pulls lines one at a time from a
 * LineReader and moves from block to heading to race head to racer lines. Free helpers cut fixed
 * 1-based byte columns and read full-width or half-width figures. Every layout breach is thrown as
 * an Error, which run() stamps with the reader's line number; raceCardFromBytes and readRaceCard
 * then add the source file and archive member. Lookup helpers find blocks and races in a parsed
 * card.
 */
#include "races/race_card.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/byte_text.h"
#include "common/cp932.h"
#include "common/error.h"
#include "common/text_file.h"
#include "stadiums/results_import.h"
#include "stadiums/results_source.h"

namespace kyotei {
namespace {

// Full-width characters of the layout (CP932).
constexpr std::string_view kFullWidthBlank = "\x81\x40";                      // 　
constexpr std::string_view kFullWidthR = "\x82\x71";                          // Ｒ
constexpr std::string_view kFullWidthH = "\x82\x67";                          // Ｈ
constexpr std::string_view kFullWidthM = "\x82\x8D";                          // ｍ
constexpr std::string_view kFullWidthColon = "\x81\x46";                      // ：
constexpr std::string_view kDayMark = "\x91\xE6";                             // 第
constexpr std::string_view kDayEnd = "\x93\xFA";                              // 日
constexpr std::string_view kYearMark = "\x94\x4E";                            // 年
constexpr std::string_view kMonthMark = "\x8C\x8E";                           // 月
constexpr std::string_view kFixedEntry = "\x90\x69\x93\xFC\x8C\xC5\x92\xE8";  // 進入固定
constexpr std::string_view kCloseHeading =
    "\x93\x64\x98\x62\x93\x8A\x95\x5B\x92\xF7\x90\xD8\x97\x5C\x92\xE8";  // 電話投票締切予定

// Heading lines are counted with the stadium line as 1, so the title is the fourth line after it
// and the day and date line the sixth; readBlock compares its counter against these two.
constexpr std::size_t kTitleLine = 5;  // heading lines counted from the stadium line (1)
constexpr std::size_t kDayDateLine = 7;
constexpr std::size_t kRaceHeadingLines = 4;  // "-----", two lines of column heads, "-----"
// Race numbers run 1 to 12: parseRaceHead rejects any other, and readBlock reserves this many
// races per block.
constexpr int kMaxRaces = 12;

// Layout errors are the program's general error kind; the text given is UTF-8, while card bytes
// are shown through shown().
Error layoutError(std::string_view utf8) {
    return errors::other(utf8);
}

// Quotes a piece of card text converted to UTF-8, so an error message can show the offending bytes
// readably.
std::string shown(std::string_view cp932) {
    return "'" + cp932ToUtf8(cp932) + "'";
}

// The value of a full-width digit ("０" to "９"), or nothing.
std::optional<int> fullWidthDigit(std::string_view twoBytes) noexcept {
    // A full-width digit is two bytes with lead 0x82 and a trail from 0x4F to 0x58 in order, so
    // the trail minus 0x4F is the digit: a trail of 0x53 gives 4.
    if (twoBytes.size() == 2 && twoBytes[0] == '\x82') {
        const auto b = static_cast<unsigned char>(twoBytes[1]);
        if (b >= 0x4F && b <= 0x58) {
            return b - 0x4F;
        }
    }
    return std::nullopt;
}

// A number in full-width digits, right-aligned with full-width blanks ("　８", "１２",
// "１８００"): at least one digit, blanks only in front. Nothing otherwise.
std::optional<int> fullWidthNumber(std::string_view text) noexcept {
    if (text.empty() || text.size() % 2 != 0 || text.size() > 8) {
        return std::nullopt;
    }
    int value = 0;
    bool digits = false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::string_view ch = text.substr(i, 2);
        if (const auto d = fullWidthDigit(ch)) {
            value = value * 10 + *d;  // at most four digits: no overflow
            digits = true;
        } else if (ch != kFullWidthBlank || digits) {
            return std::nullopt;
        }
    }
    return digits ? std::optional<int>(value) : std::nullopt;
}

// "２０２０年　８月　３日" (22 bytes), or nothing.
std::optional<CardDate> parseDate(std::string_view text) {
    // The marks sit at fixed zero-based offsets: year in bytes 0-7, month in 10-13, day in 16-19.
    // Month is checked 1 to 12 and day 1 to 31 only, so a day 31 in a shorter month passes.
    if (text.size() != 22 || text.substr(8, 2) != kYearMark || text.substr(14, 2) != kMonthMark ||
        text.substr(20, 2) != kDayEnd) {
        return std::nullopt;
    }
    const auto year = fullWidthNumber(text.substr(0, 8));
    const auto month = fullWidthNumber(text.substr(10, 4));
    const auto day = fullWidthNumber(text.substr(16, 4));
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
        return std::nullopt;
    }
    return CardDate{std::string(text), *year, *month, *day};
}

// A whole number right-aligned in its columns with blanks in front ("  1", " 47", "111"). A
// blank field is 0 when `blankIsZero`; anything else is the layout error naming the field.
CardNumber wholeNumber(std::string_view text, std::string_view fieldUtf8, bool blankIsZero) {
    // The text is kept as read even when the value stays 0. A blank field returns 0 at once when
    // blankIsZero is set; without it, the blank field is an error.
    CardNumber n{std::string(text), 0};
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos && blankIsZero) {
        return n;
    }
    if (first == std::string_view::npos) {
        throw layoutError(std::string(fieldUtf8) + " " + shown(text) + " が空です");
    }
    // Only leading blanks are allowed: from the first non-blank on, every byte must be a digit, so
    // "4 7" fails. Example: " 47" skips one blank and gives 4*10+7 = 47.
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            throw layoutError(std::string(fieldUtf8) + " " + shown(text) + " は数字ではありません");
        }
        n.value = n.value * 10 + (text[i] - '0');  // at most 4 digits: no overflow
    }
    return n;
}

// A rate with two decimals right-aligned in its columns (" 6.01", "100.00", "  0.00"); the value
// in hundredths. A blank field (a figure not yet recorded) is 0.
CardNumber rate(std::string_view text, std::string_view fieldUtf8) {
    CardNumber n{std::string(text), 0};
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return n;
    }
    // The figure must end in a point and two digits: with size s, the point sits at s-3. For
    // "38.52" (size 5) the point is at 2, the other bytes are digits, and the value builds as
    // 3852. A figure shorter than 4 bytes sets point to 0, which fails on its first byte.
    const std::string_view figure = text.substr(first);
    const std::size_t point = figure.size() < 4 ? 0 : figure.size() - 3;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < figure.size(); ++i) {
        if (point == 0 || (i == point ? figure[i] != '.' : !isDigit(figure[i]))) {
            throw layoutError(std::string(fieldUtf8) + " " + shown(text) + " は数字ではありません");
        }
        if (i != point) {
            n.value = n.value * 10 + (figure[i] - '0');  // at most 5 digits: no overflow
        }
    }
    return n;
}

// Copies the 1-based inclusive byte columns first to last of a line, the column convention every
// field below follows.
std::string cut(std::string_view line, std::size_t first, std::size_t last) {
    return std::string(cutBytes(line, first, last));
}

// Fills `e` from a racer line (in place: a day holds some two thousand of them).
void parseEntry(std::string_view line, int boat, CardEntry& e) {
    // The length is checked first, so every column cut below lies inside the line.
    if (line.size() != kCardRacerLineBytes) {
        throw layoutError(std::to_string(boat) + "号艇の行が " +
                          std::to_string(kCardRacerLineBytes) + " バイトではありません (" +
                          std::to_string(line.size()) + " バイト)");
    }
    // The boat column must hold the expected number and column 2 must be blank, so a line out of
    // order or shifted by a byte is rejected before any other field is read.
    e.boat = wholeNumber(cutBytes(line, 1, 1), "艇番", false);
    if (e.boat.value != boat || line[1] != ' ') {
        throw layoutError(std::to_string(boat) +
                          "号艇の行ではありません: " + shown(firstBytes(line, 6)));
    }
    // The registration takes no blank as zero and must fill all four columns: " 352" reads as 352
    // in wholeNumber but is rejected here for its blank.
    e.registration = wholeNumber(cutBytes(line, 3, 6), "登番", false);
    if (e.registration.text.find(' ') != std::string::npos) {
        throw layoutError("登番 " + shown(e.registration.text) + " は 4 桁の数字ではありません");
    }
    // Text fields keep their bytes with padding; numeric fields after the registration take a
    // blank as 0, as blank rates do.
    e.name = cut(line, 7, 14);
    e.age = wholeNumber(cutBytes(line, 15, 16), "年齢", true);
    e.branch = cut(line, 17, 20);
    e.weight = wholeNumber(cutBytes(line, 21, 22), "体重", true);
    e.racerClass = cut(line, 23, 24);
    e.nationalWinRate = rate(cutBytes(line, 25, 29), "全国勝率");
    e.nationalTwoPlaceRate = rate(cutBytes(line, 30, 35), "全国2率");
    e.localWinRate = rate(cutBytes(line, 36, 40), "当地勝率");
    e.localTwoPlaceRate = rate(cutBytes(line, 41, 46), "当地2率");
    e.motorNumber = wholeNumber(cutBytes(line, 47, 49), "モーターNO", true);
    e.motorTwoPlaceRate = rate(cutBytes(line, 50, 55), "モーター2率");
    e.boatNumber = wholeNumber(cutBytes(line, 56, 58), "ボートNO", true);
    e.boatTwoPlaceRate = rate(cutBytes(line, 59, 64), "ボート2率");
    e.meetingResults = cut(line, 65, 77);
    e.earlyRace = wholeNumber(cutBytes(line, 78, 79), "早見", true);
}

// A race head line: a race number in full-width digits at 1-4 followed by "Ｒ".
bool isRaceHead(std::string_view line) noexcept {
    // The "Ｒ" at columns 5-6 is compared before the number is read; the rest of the head's shape
    // is checked by parseRaceHead.
    return cutBytes(line, 5, 6) == kFullWidthR && fullWidthNumber(cutBytes(line, 1, 4));
}

void parseRaceHead(std::string_view line, CardRace& race) {
    // The number, kind and entry note are stored before the checks below; an unreadable number is
    // stored as 0, which then fails the 1 to 12 check.
    const std::string_view number = cutBytes(line, 1, 4);
    race.number = {std::string(number), fullWidthNumber(number).value_or(0)};
    race.kind = cut(line, 9, 20);
    race.entryNote = cut(line, 21, 30);
    const std::string_view distance = cutBytes(line, 33, 40);
    const auto metres = fullWidthNumber(distance);
    // The close time is ten bytes: hour in bytes 1-4 of it, colon in 5-6, minute in 7-10. Hours 0
    // to 29 and minutes 0 to 59 pass.
    const std::string_view close = cutBytes(line, 61, 70);
    const auto hour = fullWidthNumber(close.substr(0, 4));
    const auto minute = fullWidthNumber(cutBytes(close, 7, 10));
    if (race.number.value < 1 || race.number.value > kMaxRaces ||
        cutBytes(line, 31, 32) != kFullWidthH || !metres || cutBytes(line, 41, 42) != kFullWidthM ||
        cutBytes(line, 45, 60) != kCloseHeading || close.size() != 10 ||
        cutBytes(close, 5, 6) != kFullWidthColon || !hour || !minute || *hour > 29 ||
        *minute > 59) {
        throw layoutError("レースの見出しの形が違います: " + shown(line));
    }
    race.distance = {std::string(distance), *metres};
    race.closeTime = std::string(close);
    race.closeHour = *hour;
    race.closeMinute = *minute;
}

// "nnBBGN" / "nnBEND": the code nn, when the line is a block line of that kind.
std::optional<int> blockCode(std::string_view line, std::string_view marker) noexcept {
    // The line must be exactly six bytes, two ASCII digits and the four-letter marker: "07BEND"
    // gives 7, while "7BEND" and "07BEND " give nothing.
    if (line.size() != 6 || line.substr(2) != marker || line[0] < '0' || line[0] > '9' ||
        line[1] < '0' || line[1] > '9') {
        return std::nullopt;
    }
    return (line[0] - '0') * 10 + (line[1] - '0');
}

// Walks the card once, top to bottom, carrying the reader and the card being built; each parse
// makes one walk and calls run() on it.
class CardWalk {
  public:
    explicit CardWalk(std::string_view bytes) : reader_(bytes) {}

    // Any Error thrown below is stamped with the reader's current line number and rethrown; the
    // card is moved out only on success.
    RaceCard run() {
        try {
            walk();
        } catch (Error& e) {
            e.atLine(reader_.lineNumber());
            throw;
        }
        return std::move(card_);
    }

  private:
    void walk() {
        // The first line must be exactly STARTB; no blank line may precede it.
        if (reader_.next() != "STARTB") {
            throw layoutError("番組表ではありません (1 行目が STARTB ではありません)");
        }
        while (true) {
            const std::string_view line = nextLine();
            if (line == "FINALB") {
                break;
            }
            // Blank lines between blocks are skipped; any other line must open a block, so stray
            // text outside a block is an error.
            if (line.empty()) {
                continue;
            }
            const auto code = blockCode(line, "BBGN");
            if (!code) {
                throw layoutError("場の始まり (nnBBGN) ではない行です: " + shown(line));
            }
            readBlock(*code);
        }
        // The card's date comes from the first block in file order that has races; if every block
        // is unpublished, it stays the default CardDate.
        if (card_.stadiums.empty()) {
            throw layoutError("番組表に場が 1 つもありません");
        }
        for (const CardStadium& s : card_.stadiums) {
            if (!s.races.empty()) {
                card_.date = s.date;
                break;
            }
        }
    }

    // The next line; the end of the text before FINALB is an error.
    std::string_view nextLine() {
        // Every line read inside the card goes through here, so a text cut short anywhere ends in
        // the same missing-FINALB error.
        if (reader_.eof()) {
            reader_.next();  // counts the missing line
            throw layoutError("番組表が途中で終わっています (FINALB がありません)");
        }
        return reader_.next();
    }

    void readBlock(int code) {
        // Codes 1 to kStadiumCount index the stadium table in display order; 0 or anything above
        // is rejected before it is used as an index.
        if (code < 1 || code > static_cast<int>(kStadiumCount)) {
            throw layoutError("場コード '" + twoDigits(code) + "'" +
                              " は 01 から 24 のどれでもありません");
        }
        // The official codes follow the display order: 14 is 鳴門, 16 児島.
        const Stadium& stadium = stadiumsInDisplayOrder()[static_cast<std::size_t>(code - 1)];
        // A second block with the same code is rejected; the search is linear over the blocks
        // already read.
        for (const CardStadium& s : card_.stadiums) {
            if (s.code == code) {
                throw layoutError("場コード " + twoDigits(code) + " の番組が 2 度あります");
            }
        }
        CardStadium block;
        block.code = code;
        block.stadium = &stadium;

        const std::string_view stadiumLine = nextLine();
        // An empty stadium line marks an unpublished stadium: the block keeps its code and stadium
        // but no name, heading or race, and its lines up to BEND are skipped unread.
        if (stadiumLine.empty()) {
            skipToBlockEnd(code);  // a stadium whose card is not published yet
            card_.stadiums.push_back(std::move(block));
            return;
        }
        block.name = cut(stadiumLine, 13, 18);
        block.races.reserve(kMaxRaces);
        // The counter starts at 1 for the stadium line and rises with each heading line, so the
        // title and day-date lines are found by position; other heading lines are read and
        // dropped.
        std::size_t headingLine = 1;
        std::string_view line;
        while (true) {
            line = nextLine();
            if (isRaceHead(line) || endsBlock(line)) {
                break;
            }
            ++headingLine;
            if (headingLine == kTitleLine) {
                block.title = cut(line, 11, 60);
            } else if (headingLine == kDayDateLine) {
                readDayAndDate(block, line);
            }
        }
        // A race head arriving before the seventh heading line means the date line is missing. A
        // block that ends before any race head passes here even without a date, and expectBlockEnd
        // checks its end line.
        if (headingLine < kDayDateLine && !endsBlock(line)) {
            throw layoutError("場の見出しに日付の行がありません");
        }
        // Blank lines after each race's six racer lines are skipped, and the next non-blank line
        // must be another race head or the block's end.
        while (isRaceHead(line)) {
            readRace(block, line);
            do {
                line = nextLine();
            } while (line.empty());
        }
        expectBlockEnd(line, code);
        card_.stadiums.push_back(std::move(block));
    }

    // A line that ends the heading of a block: its end, or a line that only stands between
    // blocks (the next block's start, FINALB), which expectBlockEnd then reports.
    static bool endsBlock(std::string_view line) noexcept {
        // Stopping also at BBGN and FINALB keeps a block without its BEND from swallowing the next
        // block; expectBlockEnd then rejects that line.
        return blockCode(line, "BEND") || blockCode(line, "BBGN") || line == "FINALB";
    }

    static void expectBlockEnd(std::string_view line, int code) {
        // A missing BEND compares an empty optional with the code and fails, as does the BEND of
        // another code: "05BEND" closing block 03 is an error.
        if (blockCode(line, "BEND") != code) {
            throw layoutError("レースの見出しか場の終わり " + twoDigits(code) +
                              "BEND のはずの行です: " + shown(line));
        }
    }

    static std::string twoDigits(int code) {
        // Renders a code from 0 to 99 as two ASCII digits: 3 gives "03", 14 gives "14".
        return {static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
    }

    void skipToBlockEnd(int code) {
        std::string_view line;
        do {
            line = nextLine();
        } while (!endsBlock(line));
        expectBlockEnd(line, code);
    }

    static void readDayAndDate(CardStadium& block, std::string_view line) {
        // The day field must be the day mark, two full-width characters of number and the day-end
        // mark; otherwise its text is kept and its value stays 0. The date, in contrast, must
        // parse, or the block fails.
        const std::string_view day = cutBytes(line, 4, 11);
        block.day.text = std::string(day);
        // "第　５日"; a day written otherwise keeps its text with the value 0.
        if (day.size() == 8 && day.substr(0, 2) == kDayMark && day.substr(6, 2) == kDayEnd) {
            block.day.value = fullWidthNumber(day.substr(2, 4)).value_or(0);
        }
        const std::string_view date = cutBytes(line, 22, 43);
        const auto parsed = parseDate(date);
        if (!parsed) {
            throw layoutError("場の見出しの日付が読めません: " + shown(date));
        }
        block.date = *parsed;
    }

    void readRace(CardStadium& block, std::string_view head) {
        // The number must rise strictly from the previous race, so repeats and out-of-order races
        // fail; the first race only needs a number from 1 to 12.
        const int previous = block.races.empty() ? 0 : block.races.back().number.value;
        CardRace& race = block.races.emplace_back();
        parseRaceHead(head, race);
        if (race.number.value <= previous) {
            throw layoutError("レース番号 " + shown(race.number.text) +
                              " が前のレースの後に来ています");
        }
        // Of the four heading lines, only the first and last, the rules, are checked; the two
        // column-head lines are read unchecked.
        for (std::size_t i = 0; i < kRaceHeadingLines; ++i) {
            const std::string_view line = nextLine();
            if ((i == 0 || i + 1 == kRaceHeadingLines) && !line.starts_with("-----")) {
                throw layoutError("出走表の見出しの罫線がありません: " + shown(line));
            }
        }
        // The six racer lines must follow with no blank line between them, since a blank line
        // fails the 79-byte check; each is parsed in place into its slot.
        for (int boat = 1; boat <= kCardBoats; ++boat) {
            parseEntry(nextLine(), boat, race.entries[static_cast<std::size_t>(boat - 1)]);
        }
    }

    LineReader reader_;
    RaceCard card_;
};

}  // namespace

// A race counts as fixed entry when the marker appears anywhere in the entry note's bytes, with
// any padding around it.
bool CardRace::fixedEntry() const noexcept {
    return entryNote.find(kFixedEntry) != std::string::npos;
}

// Each call builds a fresh walk, so no state carries over between parses.
RaceCard parseRaceCard(std::string_view bytes) {
    return CardWalk(bytes).run();
}

RaceCard raceCardFromBytes(std::string bytes, std::string_view name) {
    const std::filesystem::path source{std::string(name)};
    std::vector<ResultsText> texts;
    try {
        // dayTexts yields the card texts found in the bytes, whether a plain card file or an LZH
        // archive; its errors are placed in the source before they leave.
        texts = dayTexts(std::move(bytes), name, kRaceCardFiles);
    } catch (Error& e) {
        throw e.inFile(source.string());
    }
    // An archive holding several days is refused rather than parsed, and the message names only
    // its first two members.
    if (texts.size() > 1) {
        throw Error::namingItsPlace(ErrorKind::Other,
                                    "LZH 書庫 '" + std::string(name) + "' に番組表が " +
                                        std::to_string(texts.size()) + " 日分あります ('" +
                                        cp932ToUtf8(texts[0].member) + "', '" +
                                        cp932ToUtf8(texts[1].member) + "' ...)",
                                    source.string());
    }
    try {
        // Errors from the parse already carry the line; the source name and the member's name,
        // converted to UTF-8, are added here.
        return parseRaceCard(texts.front().bytes);
    } catch (Error& e) {
        throw e.inFile(source.string()).inMember(cp932ToUtf8(texts.front().member));
    }
}

RaceCard readRaceCard(const std::filesystem::path& file) {
    std::string bytes;
    try {
        // A read failure is placed in the file; parse errors get their places from
        // raceCardFromBytes, which receives the path as its name.
        bytes = readRawFileBytes(file);
    } catch (Error& e) {
        throw e.inFile(file.string());
    }
    return raceCardFromBytes(std::move(bytes), file.string());
}

// Blocks are matched by the address of their stadium table entry, so the argument must be an entry
// of that table, not a copy.
const CardStadium* findCardStadium(const RaceCard& card, const Stadium& stadium) noexcept {
    for (const CardStadium& s : card.stadiums) {
        if (s.stadium == &stadium) {
            return &s;
        }
    }
    return nullptr;
}

std::vector<const CardStadium*> cardStadiumsInDisplayOrder(const RaceCard& card) {
    std::vector<const CardStadium*> list;
    // Walks the stadium table rather than the card, so the result follows display order whatever
    // the file order, and stadiums without a block are left out.
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        if (const CardStadium* found = findCardStadium(card, s)) {
            list.push_back(found);
        }
    }
    return list;
}

const CardRace* findCardRace(const CardStadium& stadium, int number) noexcept {
    // Returns the first race with that value; a parsed card holds each number at most once, since
    // readRace demands rising numbers.
    for (const CardRace& r : stadium.races) {
        if (r.number.value == number) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace kyotei
