/*
 * Walks a results file with a LineReader. For each block it skips to the start marker and reads
 * the stadium line, then asks the handler for that stadium's record and skips the heading lines.
 * It then feeds twelve race lines, plus any dead-heat continuation lines, into recordTrifecta and
 * recordExacta. Walk holds the reader, the handler, the status callback and a running summary. Any
 * Error that escapes the walk gets the reader's current line number attached. Each beginBlock is
 * followed by its endBlock unless an error ends the walk between them.
 */
#include "stadiums/results_import.h"

#include "common/byte_text.h"
#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"
#include "common/text_file.h"

namespace kyotei {
namespace {

constexpr std::size_t kHeadingLines = 10;
constexpr std::size_t kRaceLines = 12;

// The marker of a line: bytes 4-6 of its first six bytes (the last three of a shorter line).
std::string_view markerOf(std::string_view line) noexcept {
    // For "01KBGN" the first six bytes are the whole line and the last three are "BGN". A
    // four-byte line "ab12" gives "b12".
    return lastBytes(firstBytes(line, 6), 3);
}

// An unlabelled payout line that a dead heat adds after its race's line: blank before the
// trifecta field and a trifecta outcome in it.
bool isContinuationLine(std::string_view line) noexcept {
    const FixedField& trifecta = payout_line::kTrifecta;
    // The line must be at least trifecta.last() bytes long, and its first non-space byte must not
    // come before the field. first is 1-based, so first - 1 is its 0-based offset.
    if (line.size() < trifecta.last() || line.find_first_not_of(' ') < trifecta.first - 1) {
        return false;
    }
    return trifectaIndexOf(cutField(line, trifecta)).has_value();
}

Error unknownStadium(std::string_view key, std::size_t lineNumber) {
    return errors::other("競走成績ファイルの " + std::to_string(lineNumber) + " 行目の競艇場 '" +
                         cp932ToUtf8(key) + "' は 24 場のどれにも当たりません");
}

class Walk {
  public:
    Walk(std::string_view bytes, ResultsBlockHandler& handler, const ImportStatus& status)
        : reader_(bytes), handler_(handler), status_(status) {}

    ImportSummary run() {
        try {
            walk();
        } catch (Error& e) {
            e.atLine(reader_.lineNumber());
            throw;
        }
        return std::move(summary_);
    }

  private:
    void walk() {
        while (findBlockStart()) {
            const std::string_view stadiumLine = reader_.next();
            // A stadium line that was the last line leaves no block to read, so the walk stops.
            if (reader_.eof()) {
                break;
            }
            if (stadiumLine.empty()) {
                continue;  // a stadium without data: its block holds no payout lines
            }
            // The key is the first two bytes of the stadium line, which is what findStadiumByKey
            // matches.
            const std::string_view key = firstBytes(stadiumLine, 2);
            show(key);
            const Stadium* stadium = findStadiumByKey(key);
            if (stadium == nullptr) {
                throw unknownStadium(key, reader_.lineNumber());
            }
            recordBlock(*stadium);
            if (reader_.eof()) {
                break;
            }
        }
    }

    void show(std::string_view text) const {
        if (status_) {
            status_(text);
        }
    }

    // Reads up to the next block start line. False when an end line or the end of the file
    // came first.
    bool findBlockStart() noexcept {
        std::string_view marker;
        while (!reader_.eof()) {
            const std::string_view line = reader_.next();
            // An empty line leaves marker as it was, so it can never match BGN or ALK by itself.
            if (!line.empty()) {
                marker = markerOf(line);
            }
            if (marker == "ALK") {
                return false;
            }
            if (marker == "BGN") {
                // A BGN line that is the file's last line counts as no block.
                return !reader_.eof();
            }
        }
        return false;
    }

    void recordBlock(const Stadium& stadium) {
        StadiumStats& stats = handler_.beginBlock(stadium);
        for (std::size_t i = 0; i < kHeadingLines; ++i) {
            reader_.next();
        }
        for (std::size_t race = 0; race < kRaceLines; ++race) {
            recordLine(stats, reader_.next());
            // Continuation lines follow the race line they belong to and do not count toward the
            // twelve. peek reads from a copy of the reader, so a failed check does not consume the
            // next race line.
            while (isContinuationLine(peek())) {
                recordLine(stats, reader_.next());
            }
        }
        handler_.endBlock(stadium, stats);
        summary_.stadiums.emplace_back(stadium.name);
        // The block adds the number of lines that recorded at least one outcome, and the counter
        // is then reset for the next block.
        summary_.races += blockRaces_;
        blockRaces_ = 0;
    }

    void recordLine(StadiumStats& stats, std::string_view line) {
        const std::string_view trifecta = cutField(line, payout_line::kTrifecta);
        show(trifecta);
        bool recorded =
            recordTrifecta(stats, trifecta, cutField(line, payout_line::kTrifectaPayout));
        const std::string_view exacta = cutField(line, payout_line::kExacta);
        show(exacta);
        // recordExacta is the left operand, so it runs even when the trifecta was already
        // recorded. A line that recorded either outcome counts once.
        recorded =
            recordExacta(stats, exacta, cutField(line, payout_line::kExactaPayout)) || recorded;
        if (recorded) {
            ++blockRaces_;
        }
    }

    std::string_view peek() const noexcept {
        LineReader ahead = reader_;
        return ahead.next();
    }

    LineReader reader_;
    ResultsBlockHandler& handler_;
    const ImportStatus& status_;
    ImportSummary summary_;
    int blockRaces_ = 0;
};

}  // namespace

ImportSummary applyRaceResults(std::string_view resultsBytes, ResultsBlockHandler& handler,
                               const ImportStatus& status) {
    return Walk(resultsBytes, handler, status).run();
}

}  // namespace kyotei
