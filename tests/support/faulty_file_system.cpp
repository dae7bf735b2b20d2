/*
 * Wraps a real FileSystem so that each operation first goes through step(). step counts the
 * operation, asks the Fault callback for an errno value to throw for the kinds that can fail, and
 * then calls the Watch callback. Only after step returns is the call passed on to the real file
 * system. Files from createUnique are wrapped in FaultyNewFile, so their writes and flushes are
 * counted and can fail through the same FaultyFileSystem; it is held by reference, so it must
 * outlive them.
 */
#include "support/faulty_file_system.h"

#include "common/error.h"

namespace kyotei::test {

class FaultyNewFile final : public NewFile {
  public:
    // Keeps a reference to the owning file system, whose counters and callbacks every write and
    // flush go through.
    FaultyNewFile(FaultyFileSystem& files, std::unique_ptr<NewFile> real)
        : files_(files), real_(std::move(real)) {}

    void write(std::string_view bytes) override {
        files_.step(FileStep::Write);
        real_->write(bytes);
    }

    void flushAndClose() override {
        files_.step(FileStep::Flush);
        real_->flushAndClose();
    }

  private:
    FaultyFileSystem& files_;
    std::unique_ptr<NewFile> real_;
};

FaultyFileSystem::FaultyFileSystem(Fault fault, Watch watch, FileSystem& real)
    : fault_(std::move(fault)), watch_(std::move(watch)), real_(real) {}

FaultyFileSystem FaultyFileSystem::failingStep(int n, int err) {
    auto seen = std::make_shared<int>(0);
    // The counter lives in a shared_ptr, so every copy of the std::function advances one count.
    // With n = 3, only the third failable step gets err; later steps count 4, 5 and on, so it
    // never fires again.
    return FaultyFileSystem([n, err, seen](FileStep) { return ++*seen == n ? err : 0; });
}

void FaultyFileSystem::step(FileStep step) {
    ++steps_;
    // Folder flushes are counted in steps_ but never offered to the fault, so they cannot fail
    // here.
    const bool failable = step != FileStep::FlushFolder;
    if (failable) {
        // Counted before the fault is asked, so a step that fails still counts in failable_.
        ++failable_;
        if (fault_) {
            if (const int err = fault_(step)) {
                // The throw comes before the real call, so a failed step never reaches the real
                // file system, and the watch is not called for it.
                throw errors::fromErrno(err);
            }
        }
    }
    if (watch_) {
        watch_(step);
    }
}

std::unique_ptr<NewFile> FaultyFileSystem::createUnique(std::string& pattern,
                                                       const std::filesystem::path& replacing) {
    // The step runs before the real createUnique, so a fault here leaves no file created.
    step(FileStep::Create);
    return std::make_unique<FaultyNewFile>(*this, real_.createUnique(pattern, replacing));
}

void FaultyFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    step(FileStep::Rename);
    real_.rename(from, to);
}

void FaultyFileSystem::remove(const std::filesystem::path& file) {
    step(FileStep::Remove);
    real_.remove(file);
}

void FaultyFileSystem::flushFolder(const std::filesystem::path& folder) {
    step(FileStep::FlushFolder);
    real_.flushFolder(folder);
}

}  // namespace kyotei::test
