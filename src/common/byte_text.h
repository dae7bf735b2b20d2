// Byte texts: CP932 bytes cut by 1-based byte positions. A double-byte character takes two
// positions. A range beyond the end yields the bytes that exist, possibly none; no cut fails.
// The results are views into the argument: keep the argument alive while using them.
#pragma once

#include <cstddef>
#include <string_view>

namespace kyotei {

// Bytes n to m (both counted from 1, inclusive).
std::string_view cutBytes(std::string_view text, std::size_t n, std::size_t m) noexcept;
// The first n bytes.
std::string_view firstBytes(std::string_view text, std::size_t n) noexcept;
// The last n bytes (the whole text if it is shorter).
std::string_view lastBytes(std::string_view text, std::size_t n) noexcept;

}  // namespace kyotei
