#include "racers/racer_search.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/byte_text.h"
#include "racers/racer_table.h"

namespace kyotei {
namespace {

bool isLeadByte(unsigned char b) noexcept {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The characters of a CP932 text (one or two bytes each) without its spaces, ASCII and
// full-width (0x81 0x40).
std::vector<std::string_view> charactersWithoutSpaces(std::string_view text) {
    std::vector<std::string_view> chars;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t width = isLeadByte(b) && i + 1 < text.size() ? 2 : 1;
        const std::string_view c = text.substr(i, width);
        i += width;
        if (c != " " && c != "\x81\x40") {
            chars.push_back(c);
        }
    }
    return chars;
}

// The ASCII digits of characters that are all digits, ASCII or full-width (0x82 0x4F to
// 0x82 0x58); nothing when any other character is among them.
bool digitsOf(const std::vector<std::string_view>& chars, std::string& digits) {
    digits.clear();
    for (const std::string_view c : chars) {
        if (c.size() == 1 && c[0] >= '0' && c[0] <= '9') {
            digits += c[0];
        } else if (c.size() == 2 && c[0] == '\x82' && c[1] >= '\x4F' && c[1] <= '\x58') {
            digits += static_cast<char>('0' + (c[1] - '\x4F'));
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

bool racerMatchesQuery(std::string_view racerLine, std::string_view cp932Query) {
    const std::vector<std::string_view> query = charactersWithoutSpaces(cp932Query);
    if (query.empty()) {
        return true;
    }
    std::string digits;
    if (digitsOf(query, digits)) {
        return cutField(racerLine, racer_layout::kRegistration).starts_with(digits);
    }
    const std::vector<std::string_view> name =
        charactersWithoutSpaces(cutField(racerLine, racer_layout::kName));
    return std::search(name.begin(), name.end(), query.begin(), query.end()) != name.end();
}

}  // namespace kyotei
