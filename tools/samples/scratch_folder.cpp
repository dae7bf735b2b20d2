/*
 * Creates a uniquely named folder under the system temporary folder on construction and removes
 * it, with its contents, on destruction.
 */
#include "samples/scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace kyotei::samples {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kyotei-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so pattern holds the created folder's path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps removal failures from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace kyotei::samples
