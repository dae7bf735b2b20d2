/*
 * Reads whole files into strings, splits text into lines, and writes files by way of a hidden
 * temporary beside the target. readRawFileBytes reads every byte, while readFileBytes and
 * LineReader cut the text at the first 0x1A byte. writeFileAtomic writes and flushes the temporary
 * through the given FileSystem, then renames it over the target and flushes the folder. The
 * temporary is removed when a step fails with an Error. temporaryNamePattern and temporaryTarget
 * build and recognise the same ".<name>.tmp-XXXXXX" form.
 */
#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/error.h"

namespace kyotei {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::string_view kTemporaryUnique = "XXXXXX";  // made unique by mkostemp
// The size of the parts written at a time.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

// Owns one descriptor and closes it on destruction, so every throw in readRawFileBytes closes the
// file; a negative value owns nothing.
class Fd {
  public:
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const noexcept { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::string readFileBytes(const std::filesystem::path& path) {
    std::string data = readRawFileBytes(path);
    // Everything from the first 0x1A end-of-file mark onward is dropped.
    if (const auto eofMark = data.find('\x1A'); eofMark != std::string::npos) {
        data.resize(eofMark);
    }
    return data;
}

std::string readRawFileBytes(const std::filesystem::path& path) {
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw errors::fromErrno(errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throw errors::fromErrno(errno);
    }
    // Opening a folder read-only can succeed, so it is refused here as access denied rather than
    // failing at read.
    if (S_ISDIR(st.st_mode)) {
        throw errors::accessDenied();
    }
    // Read straight into the string, sized by the file's length (one byte more, so that the
    // end is seen without growing); a file that grows meanwhile, or a pipe, grows it.
    std::string data;
    // A 100-byte file gets 101 bytes, so the second read returns 0 with room to spare and no
    // resize happens; a size of 0 (an empty file, a pipe) starts at 65536.
    data.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1
                                                      : 65536);
    std::size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            data.resize(data.size() * 2);
        }
        const ssize_t n = ::read(fd.get(), data.data() + used, data.size() - used);
        if (n < 0) {
            // A read interrupted by a signal is retried instead of reported.
            if (errno == EINTR) {
                continue;
            }
            throw errors::fromErrno(errno);
        }
        if (n == 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    data.resize(used);
    return data;
}

LineReader::LineReader(std::string_view text) noexcept : text_(text) {
    if (const auto eofMark = text_.find('\x1A'); eofMark != std::string_view::npos) {
        text_ = text_.substr(0, eofMark);
    }
}

std::string_view LineReader::next() noexcept {
    ++lineNumber_;
    // The line number still advances past the end, and an empty view is returned.
    if (pos_ >= text_.size()) {
        return {};
    }
    const std::size_t lf = text_.find('\n', pos_);
    std::string_view line;
    if (lf == std::string_view::npos) {
        line = text_.substr(pos_);
        pos_ = text_.size();
    } else {
        line = text_.substr(pos_, lf - pos_);
        pos_ = lf + 1;
    }
    // The CR is stripped only before an LF: "a\r\nb\r" yields "a" and "b\r".
    if (!line.empty() && line.back() == '\r' && lf != std::string_view::npos) {
        line.remove_suffix(1);
    }
    return line;
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
    const std::string data = readFileBytes(path);
    std::vector<std::string> lines;
    LineReader reader(data);
    while (!reader.eof()) {
        lines.emplace_back(reader.next());
    }
    return lines;
}

std::string joinLinesCrLf(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) {
        size += line.size() + 2;
    }
    std::string out;
    out.reserve(size);
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string temporaryNamePattern(std::string_view targetName) {
    std::string name = ".";
    name += targetName;
    name += kTemporaryMark;
    name += kTemporaryUnique;
    return name;
}

std::optional<std::string> temporaryTarget(std::string_view name) {
    const std::size_t tail = kTemporaryMark.size() + kTemporaryUnique.size();
    // The shortest accepted name is a dot, one character, then ".tmp-" and six more characters,
    // which may be any bytes except '/' and NUL; ".race.txt.tmp-a1B2c3" yields "race.txt".
    if (name.size() < 2 + tail || name.front() != '.' ||
        name.substr(name.size() - tail, kTemporaryMark.size()) != kTemporaryMark ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(name.substr(1, name.size() - 1 - tail));
}

std::filesystem::path writeTemporaryBeside(const std::filesystem::path& target,
                                           std::string_view content, FileSystem& files) {
    // Made in the target's own folder, so the rename replaces the target there and only that
    // folder needs flushing.
    std::string name =
        (target.parent_path() / temporaryNamePattern(target.filename().string())).string();
    std::unique_ptr<NewFile> file = files.createUnique(name, target);
    const std::filesystem::path temp(name);
    try {
        // Written in 1 MiB parts; empty content writes nothing, but the file is still created and
        // flushed.
        for (std::size_t done = 0; done < content.size();) {
            const std::string_view chunk = content.substr(done, kWriteChunk);
            file->write(chunk);
            done += chunk.size();
        }
        file->flushAndClose();
    } catch (const Error&) {
        // Closes the file, if still open, before it is removed.
        file.reset();
        removeQuietly(files, temp);
        throw;
    }
    return temp;
}

void renameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                FileSystem& files) {
    try {
        renameFile(from, to, files);
    } catch (const Error&) {
        removeQuietly(files, from);
        throw;
    }
}

void renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                FileSystem& files) {
    files.rename(from, to);
    // Flushing the folder after the rename makes the replacement durable where the file system
    // allows it.
    files.flushFolder(to.parent_path());
}

void writeFileAtomic(const std::filesystem::path& target, std::string_view content,
                     FileSystem& files) {
    // The temporary is complete and flushed before the rename, so the target holds either its old
    // content or the whole new content.
    renameOver(writeTemporaryBeside(target, content, files), target, files);
}

void writeLinesAtomic(const std::filesystem::path& target, const std::vector<std::string>& lines,
                      FileSystem& files) {
    writeFileAtomic(target, joinLinesCrLf(lines), files);
}

}  // namespace kyotei
