#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/error.h"

namespace kyotei {
namespace {

IoFaultHook& faultHook() {
    static IoFaultHook hook;
    return hook;
}

int injectedFault(IoStep step) {
    const IoFaultHook& hook = faultHook();
    return hook ? hook(step) : 0;
}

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
    int release() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

}  // namespace

void flushFolder(const std::filesystem::path& folder) {
    const Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());  // best effort: some file systems refuse it for folders
    }
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::string data = readRawFileBytes(path);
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
    if (S_ISDIR(st.st_mode)) {
        throw errors::accessDenied();
    }
    // Read straight into the string, sized by the file's length (one byte more, so that the
    // end is seen without growing); a file that grows meanwhile, or a pipe, grows it.
    std::string data;
    data.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1
                                                      : 65536);
    std::size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            data.resize(data.size() * 2);
        }
        const ssize_t n = ::read(fd.get(), data.data() + used, data.size() - used);
        if (n < 0) {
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

namespace {

// The status of an existing target that the running user may write; nothing for a new file.
std::optional<struct stat> checkMayReplace(const std::filesystem::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        return std::nullopt;  // a new file: the folder decides when it is created
    }
    // As the system decides for the running user (its effective ids, groups and any ACL), not
    // by the mode bits alone: the superuser may write a 0444 file, another user may not.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS)) {
        throw errors::accessDenied();
    }
    return st;
}

}  // namespace

std::filesystem::path writeTemporaryBeside(const std::filesystem::path& target,
                                           std::string_view content) {
    const std::filesystem::path folder = target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    if (const int err = injectedFault(IoStep::Create)) {
        throw errors::fromErrno(err);
    }
    const std::optional<struct stat> existing = checkMayReplace(target);
    Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        throw errors::fromErrno(errno);
    }
    const std::filesystem::path temp(pattern);
    auto fail = [&](int err) {
        ::close(fd.release());
        ::unlink(temp.c_str());
        throw errors::fromErrno(err);
    };
    if (existing) {
        // The replacement keeps the permission bits of the file it replaces, and its owner and
        // group where the user may give them (the owner's change first: it clears set-id bits).
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored =
                ::fchown(fd.get(), existing->st_uid, existing->st_gid);
        }
        ::fchmod(fd.get(), existing->st_mode & 07777);
    } else {
        // The mode an ordinary new file would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd.get(), 0666 & ~mask);
    }

    std::size_t done = 0;
    while (done < content.size()) {
        if (const int err = injectedFault(IoStep::Write)) {
            fail(err);
        }
        const std::size_t chunk = std::min<std::size_t>(content.size() - done, 1 << 20);
        const ssize_t n = ::write(fd.get(), content.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (const int err = injectedFault(IoStep::Flush)) {
        fail(err);
    }
    if (::fsync(fd.get()) != 0) {
        fail(errno);
    }
    if (::close(fd.release()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw errors::fromErrno(err);
    }
    return temp;
}

void renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    try {
        renameFile(from, to);
    } catch (const Error&) {
        ::unlink(from.c_str());
        throw;
    }
}

void renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    renameFileUnflushed(from, to);
    flushFolder(to.parent_path());
}

void renameFileUnflushed(const std::filesystem::path& from, const std::filesystem::path& to) {
    int err = injectedFault(IoStep::Rename);
    if (err == 0 && ::rename(from.c_str(), to.c_str()) != 0) {
        err = errno;
    }
    if (err != 0) {
        throw errors::fromErrno(err);
    }
}

void writeFileAtomic(const std::filesystem::path& target, std::string_view content) {
    renameOver(writeTemporaryBeside(target, content), target);
}

void writeLinesAtomic(const std::filesystem::path& target, const std::vector<std::string>& lines) {
    writeFileAtomic(target, joinLinesCrLf(lines));
}

void setIoFaultHook(IoFaultHook hook) {
    faultHook() = std::move(hook);
}

}  // namespace kyotei
