#include "common/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "common/error.h"

namespace kyotei {
namespace {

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

// The status of an existing file that the running user may write; nothing for a new file.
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

class SystemNewFile final : public NewFile {
  public:
    explicit SystemNewFile(int fd) noexcept : fd_(fd) {}

    void write(std::string_view bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw errors::fromErrno(errno);
            }
            done += static_cast<std::size_t>(n);
        }
    }

    void flushAndClose() override {
        if (::fsync(fd_.get()) != 0) {
            throw errors::fromErrno(errno);
        }
        if (::close(fd_.release()) != 0) {
            throw errors::fromErrno(errno);
        }
    }

  private:
    Fd fd_;
};

class SystemFileSystem final : public FileSystem {
  public:
    std::unique_ptr<NewFile> createUnique(std::string& pattern,
                                          const std::filesystem::path& replacing) override {
        const std::optional<struct stat> existing = checkMayReplace(replacing);
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            throw errors::fromErrno(errno);
        }
        if (existing) {
            // The replacement keeps the permission bits of the file it replaces, and its owner
            // and group where the user may give them (the owner's change first: it clears
            // set-id bits).
            if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
                [[maybe_unused]] const int ignored =
                    ::fchown(fd, existing->st_uid, existing->st_gid);
            }
            ::fchmod(fd, existing->st_mode & 07777);
        } else {
            // The mode an ordinary new file would get.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
        return std::make_unique<SystemNewFile>(fd);
    }

    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) {
            throw errors::fromErrno(errno);
        }
    }

    void remove(const std::filesystem::path& file) override {
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
            throw errors::fromErrno(errno);
        }
    }

    void flushFolder(const std::filesystem::path& folder) override {
        const Fd dir(
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0) {
            ::fsync(dir.get());  // best effort: some file systems refuse it for folders
        }
    }
};

}  // namespace

FileSystem& systemFileSystem() {
    static SystemFileSystem files;
    return files;
}

void removeQuietly(FileSystem& files, const std::filesystem::path& file) {
    try {
        files.remove(file);
    } catch (const Error&) {
        // the error being reported is the one that made the file a leftover
    }
}

}  // namespace kyotei
