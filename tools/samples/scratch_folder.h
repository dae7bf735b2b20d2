// A new folder under the system's temporary folder, removed with everything in it when the
// object goes (benchmarks and fuzz targets; the tests have their TempWorkspace).
#pragma once

#include <filesystem>

namespace kyotei::samples {

class ScratchFolder {
  public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace kyotei::samples
