/*
 * Cuts CP932 byte texts by 1-based byte positions, clamping every range to the text so no cut
 * fails.
 */
#include "common/byte_text.h"

namespace kyotei {

// Position 0 counts as 1. For "ABCDE", n=2 and m=9 clamp the end to 5 and yield "BCDE"; m < n, or
// n past the end, yields an empty view.
std::string_view cutBytes(std::string_view text, std::size_t n, std::size_t m) noexcept {
    if (n == 0) {
        n = 1;
    }
    if (m < n || n > text.size()) {
        return {};
    }
    const std::size_t end = m < text.size() ? m : text.size();
    return text.substr(n - 1, end - (n - 1));
}

std::string_view firstBytes(std::string_view text, std::size_t n) noexcept {
    return text.substr(0, n < text.size() ? n : text.size());
}

std::string_view lastBytes(std::string_view text, std::size_t n) noexcept {
    return n >= text.size() ? text : text.substr(text.size() - n);
}

}  // namespace kyotei
