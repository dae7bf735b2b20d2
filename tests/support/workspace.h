// A temporary workspace folder for a test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kyotei::test {

class TempWorkspace {
  public:
    TempWorkspace();
    TempWorkspace(const TempWorkspace&) = delete;
    TempWorkspace& operator=(const TempWorkspace&) = delete;
    ~TempWorkspace();

    const std::filesystem::path& path() const noexcept { return path_; }
    // The path of a file named by UTF-8 text.
    std::filesystem::path file(std::string_view utf8Name) const;
    // Writes raw bytes to the file named by UTF-8 text.
    void write(std::string_view utf8Name, std::string_view bytes) const;
    // Writes the lines with CR LF after each.
    void writeLines(std::string_view utf8Name, const std::vector<std::string>& lines) const;
    std::string read(std::string_view utf8Name) const;
    bool exists(std::string_view utf8Name) const;
    // Names of everything in the folder, sorted.
    std::vector<std::string> listing() const;

  private:
    std::filesystem::path path_;
};

// Every entry of a folder by name: a file's bytes, "<folder>" for a folder.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& folder);

// Bytes of a fixture under tests/data.
std::string fixture(std::string_view relativePath);
// The message of the kyotei::Error that f throws, or "(no error)".
std::string errorOf(const std::function<void()>& f);

// UTF-8 text as CP932 bytes (test texts are written in UTF-8 source).
std::string sj(std::string_view utf8);

}  // namespace kyotei::test
