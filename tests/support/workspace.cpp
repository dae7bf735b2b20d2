/*
 * Backs the tests' file and error helpers. TempWorkspace creates a fresh folder under the system
 * temporary directory and removes it recursively when destroyed, and its file helpers resolve
 * UTF-8 names inside that folder. The free functions read fixtures from the test data folder, take
 * a byte snapshot of a folder, capture a thrown Error as text, and convert UTF-8 test text to
 * CP932.
 */
#include "support/workspace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/cp932.h"
#include "common/error.h"
#include "common/text_file.h"

namespace kyotei::test {

TempWorkspace::TempWorkspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kyotei-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the folder
    // with mode 0700, so afterwards pattern holds the new path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempWorkspace::~TempWorkspace() {
    std::error_code ec;
    // Owner rights are added back first, so a test that took them from the folder does not stop
    // remove_all; both calls take an error code so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempWorkspace::file(std::string_view utf8Name) const {
    return path_ / std::filesystem::path(std::string(utf8Name));
}

void TempWorkspace::write(std::string_view utf8Name, std::string_view bytes) const {
    // trunc replaces any earlier content; a failed open also leaves the stream bad, so the check
    // below covers both cases.
    std::ofstream out(file(utf8Name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write test file");
    }
}

void TempWorkspace::writeLines(std::string_view utf8Name,
                               const std::vector<std::string>& lines) const {
    write(utf8Name, joinLinesCrLf(lines));
}

// A missing file reads as empty text instead of throwing.
std::string TempWorkspace::read(std::string_view utf8Name) const {
    std::ifstream in(file(utf8Name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempWorkspace::exists(std::string_view utf8Name) const {
    return std::filesystem::exists(file(utf8Name));
}

std::vector<std::string> TempWorkspace::listing() const {
    std::vector<std::string> names;
    // directory_iterator yields entries in no set order, hence the sort.
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

Snapshot snapshot(const std::filesystem::path& folder) {
    Snapshot all;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Subfolders are not descended into; each appears only as the marker.
        all[entry.path().filename().string()] =
            entry.is_directory() ? "<folder>" : readRawFileBytes(entry.path());
    }
    return all;
}

std::string fixture(std::string_view relativePath) {
    const std::filesystem::path p =
        std::filesystem::path(KYOTEI_TEST_DATA_DIR) / std::string(relativePath);
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing fixture " + p.string());
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const Error& ThrownError::error() const {
    // Asking for the parts of an absent error throws, so the test stops there with "(no error)".
    if (!error_) {
        throw std::logic_error("(no error)");
    }
    return *error_;
}

ThrownError errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return ThrownError(e);
    }
    return {};
}

std::string sj(std::string_view utf8) {
    auto bytes = utf8ToCp932Strict(utf8);
    // Text with no CP932 form throws instead of being converted lossily.
    if (!bytes) {
        throw std::runtime_error("test text has no CP932 form");
    }
    return *bytes;
}

}  // namespace kyotei::test
