/*
 * Serializes archive entries one after another, each as a header-length byte, a checksum byte, the
 * level-0 header and the stored content. A single zero byte closes the archive.
 */
#include "samples/lzh_writer.h"

#include <cstdint>
#include <stdexcept>

#include "common/lzh_archive.h"

namespace kyotei::samples {
namespace {

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
}

}  // namespace

std::string storedLzhArchive(const std::vector<ArchiveEntry>& entries) {
    std::string out;
    for (const ArchiveEntry& e : entries) {
        // The name must fit the header's one-byte length field, and the content size must fit its
        // 32-bit size fields.
        if (e.name.size() > 255 || e.bytes.size() > 0xFFFFFFFFU) {
            throw std::invalid_argument("entry too large for a level-0 header");
        }
        const auto size = static_cast<std::uint32_t>(e.bytes.size());
        // The header from the method on: method, stored and original size, MS-DOS time
        // (2024-10-01 00:00), attribute, level 0, name, CRC-16 of the content.
        std::string header = "-lh0-";
        putLittleEndian(header, size, 4);
        // The stored size and the original size are equal because -lh0- keeps the content
        // uncompressed.
        putLittleEndian(header, size, 4);
        putLittleEndian(header, 0x59410000U, 4);
        header += '\x20';
        header += '\0';
        header += static_cast<char>(e.name.size());
        header += e.name;
        putLittleEndian(header, lhaCrc16(e.bytes), 2);
        // The checksum is the byte sum of the header, reduced modulo 256 by the mask below. The
        // leading length byte counts the header without these two prefix bytes.
        unsigned checksum = 0;
        for (const char c : header) {
            checksum += static_cast<unsigned char>(c);
        }
        out += static_cast<char>(header.size());
        out += static_cast<char>(checksum & 0xFFU);
        out += header;
        out += e.bytes;
    }
    out += '\0';
    return out;
}

}  // namespace kyotei::samples
