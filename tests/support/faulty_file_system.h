// A file system for tests that runs each step of a write through the test's plan: it can fail a
// step with an errno value, or stop the program there (a thrown exception, a killed process).
#pragma once

#include <functional>

#include "common/file_system.h"

namespace kyotei::test {

class FaultyFileSystem final : public FileSystem {
  public:
    // Asked before each step that can fail (create, write, flush, rename, remove) for the errno
    // value to fail it with; 0 lets it run.
    using Fault = std::function<int(FileStep step)>;
    // Called before every step, folder flushes included (after the fault has let the step
    // run); it may throw or end the process to stop the write there.
    using Watch = std::function<void(FileStep step)>;

    explicit FaultyFileSystem(Fault fault, Watch watch = {}, FileSystem& real = systemFileSystem());
    // Fails the n-th step that can fail (from 1) with `err`; every other step runs.
    static FaultyFileSystem failingStep(int n, int err);

    std::unique_ptr<NewFile> createUnique(std::string& pattern,
                                          const std::filesystem::path& replacing) override;
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void remove(const std::filesystem::path& file) override;
    void flushFolder(const std::filesystem::path& folder) override;

    // The steps that can fail, taken so far (a failed one included).
    int failableSteps() const noexcept { return failable_; }
    // Every step taken so far.
    int steps() const noexcept { return steps_; }

  private:
    friend class FaultyNewFile;
    void step(FileStep step);

    Fault fault_;
    Watch watch_;
    FileSystem& real_;
    int failable_ = 0;
    int steps_ = 0;
};

}  // namespace kyotei::test
