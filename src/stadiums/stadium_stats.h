// A stadium tendency file in memory: 370 signed 32-bit counters in eight sections, one per line
// of the file. For every trifecta, exacta, trifecta box and exacta box outcome it holds how many
// imported races ended so and the sum of their payouts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace kyotei {

inline constexpr std::size_t kStatsValueCount = 370;
inline constexpr std::size_t kTrifectaCount = 120;
inline constexpr std::size_t kExactaCount = 30;
inline constexpr std::size_t kTrifectaBoxCount = 20;
inline constexpr std::size_t kExactaBoxCount = 15;

enum class Section {
    TrifectaCount,         // lines 1-120, trifecta order
    ExactaCount,           // 121-150, exacta order
    TrifectaPayoutSum,     // 151-270
    ExactaPayoutSum,       // 271-300
    TrifectaBoxCount,      // 301-320, box order
    ExactaBoxCount,        // 321-335
    TrifectaBoxPayoutSum,  // 336-355
    ExactaBoxPayoutSum,    // 356-370
};

// The 0-based index of the section's first value and its number of values.
struct SectionRange {
    std::size_t first;
    std::size_t size;
};
SectionRange sectionRange(Section section) noexcept;

struct StadiumStats {
    std::array<std::int32_t, kStatsValueCount> values{};

    std::span<std::int32_t> section(Section s) noexcept;
    std::span<const std::int32_t> section(Section s) const noexcept;
    bool operator==(const StadiumStats&) const = default;
};

// Outcome orders. Trifecta (a, b, c): index 20(a-1) + 4b' + c', b' and c' the ranks of b and c
// among the boats left; exacta (a, b): 5(a-1) + b'. Texts are "a-b-c" and "a-b" (ASCII).
std::optional<std::size_t> trifectaIndexOf(std::string_view text) noexcept;
std::optional<std::size_t> exactaIndexOf(std::string_view text) noexcept;
std::string trifectaText(std::size_t index);
std::string exactaText(std::size_t index);
// Boxes: the set of boats, members ascending, sets in lexicographic order.
std::size_t trifectaBoxOf(std::size_t trifectaIndex) noexcept;
std::size_t exactaBoxOf(std::size_t exactaIndex) noexcept;
std::string trifectaBoxText(std::size_t boxIndex);  // "1-2-3"
std::string exactaBoxText(std::size_t boxIndex);    // "1-2"

// Loads lines 1 to 370 into the record. A missing file is the file error; a line that is not an
// integer (the integer rule) or a missing line is the conversion error with the line's text
// (empty for a missing line). Values read before the failing line stay in the record.
void loadAll(StadiumStats& stats, const std::filesystem::path& file);
void loadAllFromBytes(StadiumStats& stats, std::string_view bytes);
// Loads lines 1 to 120 into the trifecta counts; the other values are left as they were.
void loadTrifectaCounts(StadiumStats& stats, const std::filesystem::path& file);
void loadTrifectaCountsFromBytes(StadiumStats& stats, std::string_view bytes);

// The file's bytes: 370 lines of plain decimal integers, each ended by CR LF.
std::string statsFileBytes(const StadiumStats& stats);
// Replaces the file whole (atomically: a failure leaves the old file intact).
void saveAll(const StadiumStats& stats, const std::filesystem::path& file,
             FileSystem& files = systemFileSystem());
// Creates the file of a stadium with no race recorded (370 lines "0") unless a file of that
// name exists; an existing file is never touched. Returns whether it created the file.
bool createEmptyStatsFile(const std::filesystem::path& file);

// Records a trifecta result when the text is one of the 120 outcome texts, exactly: adds 1 to
// the outcome's and its box's count and the payout to both payout sums. The payout text is
// converted (integer rule) only after the text has matched. Returns whether it matched. A sum
// that would leave the signed 32-bit range is an error and changes nothing.
bool recordTrifecta(StadiumStats& stats, std::string_view outcome, std::string_view payoutText);
// The same for the 30 exacta outcome texts.
bool recordExacta(StadiumStats& stats, std::string_view outcome, std::string_view payoutText);

}  // namespace kyotei
