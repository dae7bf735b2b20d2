/*
 * Holds the 24 stadiums as a constant table in display order. From it the code derives the file
 * order, lookups by key or by name, and each stadium's tendency file name and path. The file order
 * is an array of pointers into the same table, built once on first use by placing each entry at
 * its filePosition. Both orders therefore share the same Stadium objects, and pointers from
 * different lookups can be compared.
 */
#include "stadiums/stadium_table.h"

#include "common/cp932.h"

namespace kyotei {
namespace {

// Each entry holds the CP932 name, the two-byte key, the display position and the file position.
// Display positions follow the array order; only entries 14 to 19 have different file positions,
// and makeFileOrder turns these into the second order.
constexpr std::array<Stadium, kStadiumCount> kStadiums = {{
    {"\x8B\xCB\x90\xB6", "\x8B\xCB", 1, 1},            // 桐生 (桐)
    {"\x8C\xCB\x93\x63", "\x8C\xCB", 2, 2},            // 戸田 (戸)
    {"\x8D\x5D\x8C\xCB\x90\xEC", "\x8D\x5D", 3, 3},    // 江戸川 (江)
    {"\x95\xBD\x98\x61\x93\x87", "\x95\xBD", 4, 4},    // 平和島 (平)
    {"\x91\xBD\x96\x80\x90\xEC", "\x91\xBD", 5, 5},    // 多摩川 (多)
    {"\x95\x6C\x96\xBC\x8C\xCE", "\x95\x6C", 6, 6},    // 浜名湖 (浜)
    {"\x8A\x97\x8C\x53", "\x8A\x97", 7, 7},            // 蒲郡 (蒲)
    {"\x8F\xED\x8A\x8A", "\x8F\xED", 8, 8},            // 常滑 (常)
    {"\x92\xC3", "\x81\x40", 9, 9},                    // 津 (full-width space)
    {"\x8E\x4F\x8D\x91", "\x8E\x4F", 10, 10},          // 三国 (三)
    {"\x82\xD1\x82\xED\x82\xB1", "\x94\xFA", 11, 11},  // びわこ (琵)
    {"\x8F\x5A\x94\x56\x8D\x5D", "\x8F\x5A", 12, 12},  // 住之江 (住)
    {"\x93\xF2\x8D\xE8", "\x93\xF2", 13, 13},          // 尼崎 (尼)
    {"\x96\xC2\x96\xE5", "\x96\xC2", 14, 18},          // 鳴門 (鳴)
    {"\x8A\xDB\x8B\x54", "\x8A\xDB", 15, 19},          // 丸亀 (丸)
    {"\x8E\x99\x93\x87", "\x8E\x99", 16, 14},          // 児島 (児)
    {"\x8B\x7B\x93\x87", "\x8B\x7B", 17, 15},          // 宮島 (宮)
    {"\x93\xBF\x8E\x52", "\x93\xBF", 18, 16},          // 徳山 (徳)
    {"\x89\xBA\x8A\xD6", "\x89\xBA", 19, 17},          // 下関 (下)
    {"\x8E\xE1\x8F\xBC", "\x8E\xE1", 20, 20},          // 若松 (若)
    {"\x88\xB0\x89\xAE", "\x88\xB0", 21, 21},          // 芦屋 (芦)
    {"\x95\x9F\x89\xAA", "\x95\x9F", 22, 22},          // 福岡 (福)
    {"\x93\x82\x92\xC3", "\x93\x82", 23, 23},          // 唐津 (唐)
    {"\x91\xE5\x91\xBA", "\x91\xE5", 24, 24},          // 大村 (大)
}};

// Index in kStadiums of the entry that the extra key kBiwakoHiraganaKey also names; it must stay
// in step with the table order.
constexpr std::size_t kBiwakoIndex = 10;
constexpr std::string_view kBiwakoHiraganaKey = "\x82\xD1";  // び

std::array<const Stadium*, kStadiumCount> makeFileOrder() noexcept {
    std::array<const Stadium*, kStadiumCount> order{};
    for (const Stadium& s : kStadiums) {
        // Requires each filePosition from 1 to 24 exactly once; a repeated position would leave a
        // slot null.
        order[static_cast<std::size_t>(s.filePosition - 1)] = &s;
    }
    return order;
}

}  // namespace

const std::array<Stadium, kStadiumCount>& stadiumsInDisplayOrder() noexcept {
    return kStadiums;
}

const std::array<const Stadium*, kStadiumCount>& stadiumsInFileOrder() noexcept {
    // Built on the first call and kept; later calls return the same array.
    static const std::array<const Stadium*, kStadiumCount> order = makeFileOrder();
    return order;
}

const Stadium* findStadiumByKey(std::string_view twoBytes) noexcept {
    // Keys are compared as raw bytes. The table's keys are tried first, and the extra key only
    // when none of them matches.
    for (const Stadium* s : stadiumsInFileOrder()) {
        if (s->key == twoBytes) {
            return s;
        }
    }
    if (twoBytes == kBiwakoHiraganaKey) {
        return &kStadiums[kBiwakoIndex];
    }
    return nullptr;
}

const Stadium* findStadiumByName(std::string_view cp932Name) noexcept {
    for (const Stadium& s : kStadiums) {
        if (s.name == cp932Name) {
            return &s;
        }
    }
    return nullptr;
}

// Raw CP932 bytes followed by ".txt"; stadiumFilePath passes this name to workspaceFile to form
// the path.
std::string stadiumFileName(const Stadium& stadium) {
    return std::string(stadium.name) + ".txt";
}

std::filesystem::path stadiumFilePath(const std::filesystem::path& workspace,
                                      const Stadium& stadium) {
    return workspaceFile(workspace, stadiumFileName(stadium));
}

}  // namespace kyotei
