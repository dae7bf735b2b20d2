// LZH archives, the form in which the official site hands out its daily results files and its
// racer data file. The archive is told by its content: every LZH header, whatever its level,
// holds its compression method ("-lh5-", "-lh0-", "-lzs-", ...) at bytes 3 to 7. Members are
// decompressed by liblhasa; each one's length and CRC-16 (the CRC-16/ARC of LHA: polynomial
// 0xA001 reflected, initial value 0) are checked against its header, so a damaged archive is
// an error and never yields wrong text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kyotei {

struct LzhMember {
    std::string name;   // as liblhasa reports it (LHA tools of the MS-DOS kind store it in
                        // capitals and it comes back in small letters)
    std::string bytes;  // the decompressed content, checked
};

// True when the bytes begin like an LZH archive: a method "-l??-" at bytes 3 to 7.
bool looksLikeLzhArchive(std::string_view bytes) noexcept;

// The CRC-16 that LHA stores for every member.
std::uint16_t lhaCrc16(std::string_view bytes, std::uint16_t crc = 0) noexcept;

// Decompresses the members of an archive held in memory, in archive order, for which `wanted`
// (given the member's name) returns true; the others are passed over without being
// decompressed. `archiveName` (UTF-8) names the archive in the errors: a header that cannot be
// read, a member whose method liblhasa does not know, whose length or CRC-16 differs from its
// header, or bytes after the last member that are not the end mark, are each an Error naming
// the archive (and the member).
std::vector<LzhMember> readLzhArchive(std::string_view bytes, std::string_view archiveName,
                                      const std::function<bool(std::string_view name)>& wanted);

}  // namespace kyotei
