// CP932 (Shift-JIS as Windows writes it) <-> UTF-8, through iconv. Data stays in CP932 bytes;
// UTF-8 is made only for display, terminals and the names of files in the workspace.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kyotei {

// For display: every byte that is not valid CP932 becomes U+FFFD. Never store the result as data.
std::string cp932ToUtf8(std::string_view cp932);
// Exact conversion, or nothing when the bytes are not valid CP932.
std::optional<std::string> cp932ToUtf8Strict(std::string_view cp932);

// Text typed by the user: characters that CP932 cannot hold become "?".
std::string utf8ToCp932(std::string_view utf8);
// Exact conversion, or nothing when a character has no CP932 form (or the UTF-8 is invalid).
std::optional<std::string> utf8ToCp932Strict(std::string_view utf8);

// True when the CP932 text names a plain file in the workspace itself: not empty, valid CP932,
// no "/" or "\" character, not "." or "..", no control character.
bool isPlainFileName(std::string_view cp932Name);

// The path of a workspace file named by CP932 text: the workspace joined with the UTF-8 form of
// the name. A name that is not a plain file name is the invalid-file-name error.
std::filesystem::path workspaceFile(const std::filesystem::path& workspace,
                                    std::string_view cp932Name);

}  // namespace kyotei
