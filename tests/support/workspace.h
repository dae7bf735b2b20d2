// A temporary workspace folder for a test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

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
// What f threw as a kyotei::Error: the text the user is shown (what()), with the error itself
// for its kind and place. When f throws none the text is "(no error)" (and a test comparing it
// fails with that text); other exceptions pass through. Compares equal to its text.
class ThrownError {
  public:
    ThrownError() = default;
    explicit ThrownError(const Error& e) : text_(e.what()), error_(e) {}

    const std::string& text() const noexcept { return text_; }
    operator const std::string&() const noexcept { return text_; }
    bool thrown() const noexcept { return error_.has_value(); }
    // The error's parts; a test reaching them without an error fails with "(no error)".
    const Error& error() const;
    ErrorKind kind() const { return error().kind(); }
    const std::string& message() const { return error().message(); }
    const ErrorPlace& place() const { return error().place(); }

    bool operator==(std::string_view text) const { return text_ == text; }
    friend std::ostream& operator<<(std::ostream& out, const ThrownError& e) {
        return out << e.text_;
    }

  private:
    std::string text_ = "(no error)";
    std::optional<Error> error_;
};

ThrownError errorOf(const std::function<void()>& f);

// UTF-8 text as CP932 bytes (test texts are written in UTF-8 source).
std::string sj(std::string_view utf8);

}  // namespace kyotei::test
