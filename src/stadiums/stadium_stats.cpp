/*
 * Keeps the counters of a stadium tendency file and maps outcome texts to their slots. Orders is
 * built once, on first use through orders(). It lists the boats of every trifecta, exacta and box
 * outcome in index order, plus each ordered outcome's box. The text parsers compute the same index
 * by arithmetic instead. recordTrifecta and recordExacta turn a result text into an index, find
 * its box and update four counters together through addResult. The load functions parse the file
 * line by line into the record, and the save and create functions write it back as decimal lines
 * ended by CR LF.
 */
#include "stadiums/stadium_stats.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/error.h"
#include "common/numbers.h"
#include "common/text_file.h"

namespace kyotei {
namespace {

// Offsets follow the Section enumerators in order, each section starting where the previous one
// ends: 0+120=120, 120+30=150, and so on up to 355+15=370, which is kStatsValueCount.
constexpr SectionRange kRanges[] = {
    {0, kTrifectaCount},      {120, kExactaCount},      {150, kTrifectaCount},
    {270, kExactaCount},      {300, kTrifectaBoxCount}, {320, kExactaBoxCount},
    {335, kTrifectaBoxCount}, {355, kExactaBoxCount},
};

// The boats of every outcome, built once in outcome order.
struct Orders {
    std::array<std::array<int, 3>, kTrifectaCount> trifecta{};
    std::array<std::array<int, 2>, kExactaCount> exacta{};
    std::array<std::array<int, 3>, kTrifectaBoxCount> trifectaBox{};
    std::array<std::array<int, 2>, kExactaBoxCount> exactaBox{};
    std::array<std::size_t, kTrifectaCount> trifectaToBox{};
    std::array<std::size_t, kExactaCount> exactaToBox{};

    // The loops run a, b and c upward and skip repeated boats, so trifecta 0 is 1-2-3, 1 is 1-2-4,
    // and a new first boat starts every 20 entries. Keeping only ascending triples and pairs gives
    // the box lists in lexicographic order, from 1-2-3 to 4-5-6.
    Orders() {
        std::size_t t = 0, e = 0, tb = 0, eb = 0;
        for (int a = 1; a <= 6; ++a) {
            for (int b = 1; b <= 6; ++b) {
                if (b == a) {
                    continue;
                }
                exacta[e++] = {a, b};
                if (a < b) {
                    exactaBox[eb++] = {a, b};
                }
                for (int c = 1; c <= 6; ++c) {
                    if (c == a || c == b) {
                        continue;
                    }
                    trifecta[t++] = {a, b, c};
                    if (a < b && b < c) {
                        trifectaBox[tb++] = {a, b, c};
                    }
                }
            }
        }
        // Each ordered outcome's box is found by sorting its boats and searching the box list;
        // e.g. 3-1-2 sorts to 1-2-3, which is box 0. Every sorted triple of distinct boats is in
        // that list, so each entry gets set.
        for (std::size_t i = 0; i < kTrifectaCount; ++i) {
            std::array<int, 3> set = trifecta[i];
            std::sort(set.begin(), set.end());
            for (std::size_t k = 0; k < kTrifectaBoxCount; ++k) {
                if (trifectaBox[k] == set) {
                    trifectaToBox[i] = k;
                }
            }
        }
        for (std::size_t i = 0; i < kExactaCount; ++i) {
            std::array<int, 2> set = exacta[i];
            std::sort(set.begin(), set.end());
            for (std::size_t k = 0; k < kExactaBoxCount; ++k) {
                if (exactaBox[k] == set) {
                    exactaToBox[i] = k;
                }
            }
        }
    }
};

// A function-local static: built on first use and shared by all later calls.
const Orders& orders() {
    static const Orders o;
    return o;
}

// Boats are the digits 1 to 6; any other character gives 0, which the parsers reject.
int boat(char c) noexcept {
    return c >= '1' && c <= '6' ? c - '0' : 0;
}

// Rank of `b` among the boats 1 to 6 other than those in `taken`.
std::size_t rankAmong(int b, std::initializer_list<int> taken) noexcept {
    std::size_t rank = 0;
    for (int x = 1; x < b; ++x) {
        bool isTaken = false;
        for (const int t : taken) {
            isTaken = isTaken || t == x;
        }
        if (!isTaken) {
            ++rank;
        }
    }
    return rank;
}

// Joins single-digit boats with '-', e.g. {1, 4, 6} gives "1-4-6"; each boat becomes one
// character, so boats must be 0 to 9.
std::string joined(std::initializer_list<int> boats) {
    std::string text;
    for (const int b : boats) {
        if (!text.empty()) {
            text += '-';
        }
        text += static_cast<char>('0' + b);
    }
    return text;
}

Error sumOverflow(std::string_view outcome) {
    return errors::other("'" + std::string(outcome) +
                         "' の集計値が整数の上限 (2147483647) を超えるため記録できません");
}

// Adds 1 to two counts and the payout to two sums, all or nothing.
void addResult(std::string_view outcome, std::int32_t& count, std::int32_t& boxCount,
               std::int32_t& sum, std::int32_t& boxSum, std::int32_t payout) {
    // All four sums are checked before any of them is written, so an overflow throws and leaves
    // the record unchanged.
    const auto c = checkedAdd(count, 1);
    const auto bc = checkedAdd(boxCount, 1);
    const auto s = checkedAdd(sum, payout);
    const auto bs = checkedAdd(boxSum, payout);
    if (!c || !bc || !s || !bs) {
        throw sumOverflow(outcome);
    }
    count = *c;
    boxCount = *bc;
    sum = *s;
    boxSum = *bs;
}

// Overwrites values[0] up to values[lineCount-1] in order; if parseInteger throws, the values
// already read stay in place.
void loadLines(StadiumStats& stats, std::string_view bytes, std::size_t lineCount) {
    LineReader reader(bytes);
    for (std::size_t n = 0; n < lineCount; ++n) {
        stats.values[n] = parseInteger(reader.next());
    }
}

}  // namespace

SectionRange sectionRange(Section section) noexcept {
    return kRanges[static_cast<std::size_t>(section)];
}

std::span<std::int32_t> StadiumStats::section(Section s) noexcept {
    const SectionRange r = sectionRange(s);
    // A view into values, so writes through the span change the record itself.
    return std::span<std::int32_t>(values).subspan(r.first, r.size);
}

std::span<const std::int32_t> StadiumStats::section(Section s) const noexcept {
    const SectionRange r = sectionRange(s);
    return std::span<const std::int32_t>(values).subspan(r.first, r.size);
}

std::optional<std::size_t> trifectaIndexOf(std::string_view text) noexcept {
    // Only the exact form "a-b-c" is accepted, with no spaces or extra characters.
    if (text.size() != 5 || text[1] != '-' || text[3] != '-') {
        return std::nullopt;
    }
    const int a = boat(text[0]), b = boat(text[2]), c = boat(text[4]);
    if (a == 0 || b == 0 || c == 0 || a == b || a == c || b == c) {
        return std::nullopt;
    }
    // Example "2-1-3": 20*1 + 4*0 + 0 = 20. Boat 1 ranks 0 among the boats other than 2, and boat
    // 3 ranks 0 among those other than 2 and 1. Orders puts 2-1-3 at 20 as well, the first entry
    // after the 20 that start with boat 1.
    return 20 * static_cast<std::size_t>(a - 1) + 4 * rankAmong(b, {a}) + rankAmong(c, {a, b});
}

std::optional<std::size_t> exactaIndexOf(std::string_view text) noexcept {
    if (text.size() != 3 || text[1] != '-') {
        return std::nullopt;
    }
    const int a = boat(text[0]), b = boat(text[2]);
    if (a == 0 || b == 0 || a == b) {
        return std::nullopt;
    }
    // Example "3-2": 5*2 + 1 = 11, because boat 1 is the only free boat below 2.
    return 5 * static_cast<std::size_t>(a - 1) + rankAmong(b, {a});
}

std::string trifectaText(std::size_t index) {
    // at() throws std::out_of_range for an index of 120 or more.
    const auto& t = orders().trifecta.at(index);
    return joined({t[0], t[1], t[2]});
}

std::string exactaText(std::size_t index) {
    const auto& e = orders().exacta.at(index);
    return joined({e[0], e[1]});
}

std::size_t trifectaBoxOf(std::size_t trifectaIndex) noexcept {
    // The modulo keeps any index inside the table; the valid indexes 0 to 119 pass through
    // unchanged.
    return orders().trifectaToBox[trifectaIndex % kTrifectaCount];
}

std::size_t exactaBoxOf(std::size_t exactaIndex) noexcept {
    return orders().exactaToBox[exactaIndex % kExactaCount];
}

std::string trifectaBoxText(std::size_t boxIndex) {
    const auto& t = orders().trifectaBox.at(boxIndex);
    return joined({t[0], t[1], t[2]});
}

std::string exactaBoxText(std::size_t boxIndex) {
    const auto& e = orders().exactaBox.at(boxIndex);
    return joined({e[0], e[1]});
}

void loadAllFromBytes(StadiumStats& stats, std::string_view bytes) {
    // Reads all 370 lines; loadTrifectaCountsFromBytes below reads only the first 120, the
    // trifecta counts.
    loadLines(stats, bytes, kStatsValueCount);
}

void loadAll(StadiumStats& stats, const std::filesystem::path& file) {
    loadAllFromBytes(stats, readFileBytes(file));
}

void loadTrifectaCountsFromBytes(StadiumStats& stats, std::string_view bytes) {
    loadLines(stats, bytes, kTrifectaCount);
}

void loadTrifectaCounts(StadiumStats& stats, const std::filesystem::path& file) {
    loadTrifectaCountsFromBytes(stats, readFileBytes(file));
}

std::string statsFileBytes(const StadiumStats& stats) {
    std::string out;
    // Six bytes per line covers values of up to four digits plus CR LF; larger values simply grow
    // the string.
    out.reserve(kStatsValueCount * 6);
    for (const std::int32_t v : stats.values) {
        out += std::to_string(v);
        out += "\r\n";
    }
    return out;
}

void saveAll(const StadiumStats& stats, const std::filesystem::path& file, FileSystem& files) {
    writeFileAtomic(file, statsFileBytes(stats), files);
}

bool createEmptyStatsFile(const std::filesystem::path& file) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as an existing name;
    // any status other than not_found means no file is created.
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found) {
        return false;
    }
    // Written beside the target and linked into place: link() fails when the name exists, so
    // a file made meanwhile by someone else is not replaced either.
    const std::filesystem::path temp = writeTemporaryBeside(file, statsFileBytes(StadiumStats{}));
    // errno is captured right after link() fails, before unlink can change it. The temporary name
    // is removed in every case; the target keeps the data through its own link.
    const int err = ::link(temp.c_str(), file.c_str()) == 0 ? 0 : errno;
    ::unlink(temp.c_str());
    if (err == EEXIST) {
        return false;
    }
    if (err != 0) {
        // Any other link failure is raised; only EEXIST means another file took the name first.
        throw errors::fromErrno(err);
    }
    return true;
}

bool recordTrifecta(StadiumStats& stats, std::string_view outcome, std::string_view payoutText) {
    // An unmatched outcome returns false before the payout text is read, so a bad payout on such a
    // line never raises an error.
    const auto index = trifectaIndexOf(outcome);
    if (!index) {
        return false;
    }
    const std::int32_t payout = parseInteger(payoutText);
    // The box of the ordered outcome: 2-1-3 and 1-3-2 both add to box 1-2-3.
    const std::size_t box = trifectaBoxOf(*index);
    addResult(outcome, stats.section(Section::TrifectaCount)[*index],
              stats.section(Section::TrifectaBoxCount)[box],
              stats.section(Section::TrifectaPayoutSum)[*index],
              stats.section(Section::TrifectaBoxPayoutSum)[box], payout);
    return true;
}

bool recordExacta(StadiumStats& stats, std::string_view outcome, std::string_view payoutText) {
    const auto index = exactaIndexOf(outcome);
    if (!index) {
        return false;
    }
    const std::int32_t payout = parseInteger(payoutText);
    // Exacta 2-1 and 1-2 share box 0, which is 1-2.
    const std::size_t box = exactaBoxOf(*index);
    addResult(outcome, stats.section(Section::ExactaCount)[*index],
              stats.section(Section::ExactaBoxCount)[box],
              stats.section(Section::ExactaPayoutSum)[*index],
              stats.section(Section::ExactaBoxPayoutSum)[box], payout);
    return true;
}

}  // namespace kyotei
