// Downloaded results bytes, a results file or an LZH archive: whatever they hold, reading them
// gives texts or the program's error, and every text walks into records or stops with the
// program's error. The texts of an archive read back the same from a stored archive of them.
#include <array>

#include "common/error.h"
#include "samples/lzh_writer.h"
#include "stadiums/results_import.h"
#include "stadiums/results_source.h"
#include "targets.h"

namespace kyotei::fuzz {
namespace {

class InMemory final : public ResultsBlockHandler {
  public:
    StadiumStats& beginBlock(const Stadium& s) override {
        return records_[static_cast<std::size_t>(s.displayPosition - 1)];
    }
    void endBlock(const Stadium&, StadiumStats&) override {}

  private:
    std::array<StadiumStats, kStadiumCount> records_{};
};

}  // namespace

int resultsSourceTarget(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ResultsText> texts;
    try {
        texts = resultsTexts(bytes, "fuzz.lzh");
    } catch (const Error&) {
        return 0;
    }
    if (texts.empty()) {
        propertyFailed("a source gave no text and no error");
    }
    for (const ResultsText& text : texts) {
        InMemory records;
        try {
            applyRaceResults(text.bytes, records, {});
        } catch (const Error&) {
        }
    }
    if (!texts.front().member.empty()) {
        std::vector<samples::ArchiveEntry> entries;
        for (const ResultsText& text : texts) {
            entries.push_back({text.member, text.bytes});
        }
        const auto again = resultsTexts(samples::storedLzhArchive(entries), "again.lzh");
        if (again.size() != texts.size()) {
            propertyFailed("a stored archive of the texts reads back other texts");
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (again[i].bytes != texts[i].bytes) {
                propertyFailed("a stored archive of the texts reads back other texts");
            }
        }
    }
    return 0;
}

}  // namespace kyotei::fuzz
