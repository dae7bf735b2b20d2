// The 24 boat-race stadiums: name (CP932), tendency file name, the key that starts a stadium's
// line in the official results files, and their places in the display order and the file order.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace kyotei {

struct Stadium {
    std::string_view name;  // CP932 bytes, e.g. 桐生
    std::string_view key;   // two CP932 bytes: the first character of the stadium line
    int displayPosition;    // 1 to 24
    int filePosition;       // 1 to 24
};

inline constexpr std::size_t kStadiumCount = 24;

// Display order: 桐生 ... 尼崎, 鳴門, 丸亀, 児島 ... 大村 (the lists of the screens).
const std::array<Stadium, kStadiumCount>& stadiumsInDisplayOrder() noexcept;
// File order: 桐生 ... 尼崎, 児島, 宮島, 徳山, 下関, 鳴門, 丸亀, 若松 ... 大村 (course factors).
const std::array<const Stadium*, kStadiumCount>& stadiumsInFileOrder() noexcept;

// The stadium whose key equals the two bytes, or nullptr. びわこ is recognised both by "琵"
// (files up to 2020-11-17) and by "び" (the official files write it so since 2020-11-21).
const Stadium* findStadiumByKey(std::string_view twoBytes) noexcept;
// The stadium whose name equals the CP932 text exactly, or nullptr.
const Stadium* findStadiumByName(std::string_view cp932Name) noexcept;

// The tendency file name: the name followed by ".txt" (CP932).
std::string stadiumFileName(const Stadium& stadium);
// The tendency file's path in the workspace (its UTF-8 name).
std::filesystem::path stadiumFilePath(const std::filesystem::path& workspace,
                                      const Stadium& stadium);

}  // namespace kyotei
