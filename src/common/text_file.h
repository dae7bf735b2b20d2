// Text files of the workspace: read whole (a Ctrl+Z byte ends the file), split into lines that
// end with CR LF or LF; written whole with CR LF line ends into a temporary file beside the
// target, flushed, and renamed over it, so a failure leaves the old file intact. Writes go
// through a FileSystem (the system's unless a test hands in another).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace kyotei {

// The bytes of a file up to (not including) its first Ctrl+Z byte. A file that cannot be
// opened or read is the file error of its errno ("ファイルが見つかりません" when missing).
std::string readFileBytes(const std::filesystem::path& path);
// Every byte of a file, a Ctrl+Z byte included (for binary files such as archives); the same
// errors.
std::string readRawFileBytes(const std::filesystem::path& path);

// Walks the lines of a text held in memory. A line ends at LF; a CR right before the LF is
// not part of it. The text ends at its first Ctrl+Z byte. A final line break makes no extra
// line; eof() is true once everything has been read, and next() then yields empty lines.
class LineReader {
  public:
    explicit LineReader(std::string_view text) noexcept;
    bool eof() const noexcept { return pos_ >= text_.size(); }
    std::string_view next() noexcept;
    // Bytes consumed so far.
    std::size_t position() const noexcept { return pos_; }
    // Number of lines read so far (counting empty reads at the end).
    std::size_t lineNumber() const noexcept { return lineNumber_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
};

// All lines of a file, read with LineReader: an empty file gives no line.
std::vector<std::string> readLines(const std::filesystem::path& path);

// The lines joined, each followed by CR LF.
std::string joinLinesCrLf(const std::vector<std::string>& lines);

// Temporary files: a file is replaced by writing its new bytes to the hidden temporary file
// ".<name>.tmp-XXXXXX" beside it (the X made unique), which is then renamed over it. The names
// are made and recognised here only.
//
// The name pattern of a temporary file of the file named `targetName`.
std::string temporaryNamePattern(std::string_view targetName);
// The name of the file whose temporary file is named `name`, or nothing when `name` is not the
// name of a temporary file.
std::optional<std::string> temporaryTarget(std::string_view name);

// Every writer of the program goes through here. An existing target that the running user may
// not write, as the system decides for that user (its effective ids, groups and ACLs), is
// refused with the access-denied error ("ファイルへのアクセスが拒否されました") before anything is
// created. Then the bytes go to a new temporary file beside the target, flushed to disk; returns
// its path. The temporary file has the permission bits of the target it will replace (and its
// owner and group where the user may give them), or those of a new file. On failure nothing is
// left behind and the file error is thrown.
std::filesystem::path writeTemporaryBeside(const std::filesystem::path& target,
                                           std::string_view content,
                                           FileSystem& files = systemFileSystem());
// Renames `from` over `to` and flushes the folder. On failure `from` is removed.
void renameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                FileSystem& files = systemFileSystem());
// Renames `from` to `to` (replacing `to` atomically) and flushes the folder. On failure both
// files stay as they were.
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                FileSystem& files = systemFileSystem());
// writeTemporaryBeside, then renameOver.
void writeFileAtomic(const std::filesystem::path& target, std::string_view content,
                     FileSystem& files = systemFileSystem());
void writeLinesAtomic(const std::filesystem::path& target, const std::vector<std::string>& lines,
                      FileSystem& files = systemFileSystem());

}  // namespace kyotei
