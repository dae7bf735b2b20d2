// The file operations through which the program writes its files: an object handed to the code
// that writes (never a process-wide hook), so that a test can hand in one that fails or stops
// any step of a write.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kyotei {

// The steps of writing a file, as a replacement takes them.
enum class FileStep { Create, Write, Flush, Rename, Remove, FlushFolder };

// A new file open for writing. Destroying it closes it if it is still open.
class NewFile {
  public:
    virtual ~NewFile() = default;
    // Appends the bytes (one step). Throws the file error of its errno.
    virtual void write(std::string_view bytes) = 0;
    // Flushes the file to disk and closes it (one step). Throws the file error of its errno.
    virtual void flushAndClose() = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Creates a new empty file named by `pattern`, whose last six characters ("XXXXXX") are
    // replaced to make a name not in use; `pattern` receives the name. The file is to replace
    // `replacing`: when that file exists, the running user must be allowed to write it, as the
    // system decides for that user (else the access-denied error, and nothing is created), and
    // the new file takes its permission bits (and its owner and group where the user may give
    // them); otherwise the new file gets the mode an ordinary new file gets. Returns the file
    // open for writing. Throws the file error of its errno.
    virtual std::unique_ptr<NewFile> createUnique(std::string& pattern,
                                                  const std::filesystem::path& replacing) = 0;
    // Renames `from` over `to` in one step (replacing `to`); the folder is not flushed. On
    // failure both files stay as they were and the file error of its errno is thrown.
    virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Removes a file (one step); a file that is not there is no error. Throws the file error
    // of its errno.
    virtual void remove(const std::filesystem::path& file) = 0;
    // Makes the renames and removals in a folder durable, best effort (some file systems refuse
    // to flush a folder). Never throws kyotei::Error.
    virtual void flushFolder(const std::filesystem::path& folder) = 0;
};

// The file system of the operating system.
FileSystem& systemFileSystem();

// Removes a file left over by a failed write, ignoring a kyotei::Error in doing so (the failure
// being reported is the write's).
void removeQuietly(FileSystem& files, const std::filesystem::path& file);

}  // namespace kyotei
