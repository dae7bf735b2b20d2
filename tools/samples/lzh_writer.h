// Writes LZH archives whose members are stored uncompressed (method -lh0-, header level 0),
// as any LHA tool reads them: for tests and benchmarks that need archives of generated days
// without an archiver at hand.
#pragma once

#include <string>
#include <vector>

namespace kyotei::samples {

struct ArchiveEntry {
    std::string name;   // at most 255 bytes
    std::string bytes;  // less than 4 GiB
};

// The archive of the entries, in the given order, ended by the end mark.
std::string storedLzhArchive(const std::vector<ArchiveEntry>& entries);

}  // namespace kyotei::samples
