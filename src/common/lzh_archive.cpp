#include "common/lzh_archive.h"

#include <lhasa.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "common/cp932.h"
#include "common/error.h"

namespace kyotei {
namespace {

// The archive bytes as an input stream of liblhasa. `pos` tells how far liblhasa has read,
// which shows where the bytes after the last member begin.
struct MemoryStream {
    std::string_view bytes;
    std::size_t pos = 0;
};

int readMemory(void* handle, void* buf, size_t len) {
    auto* m = static_cast<MemoryStream*>(handle);
    const std::size_t n = std::min(len, m->bytes.size() - m->pos);
    if (n > 0) {
        std::memcpy(buf, m->bytes.data() + m->pos, n);
    }
    m->pos += n;
    return static_cast<int>(n);
}

int skipMemory(void* handle, size_t len) {
    auto* m = static_cast<MemoryStream*>(handle);
    if (len > m->bytes.size() - m->pos) {
        m->pos = m->bytes.size();
        return 0;
    }
    m->pos += len;
    return 1;
}

void closeMemory(void*) {}

constexpr LHAInputStreamType kMemoryStreamType = {readMemory, skipMemory, closeMemory};

struct StreamFree {
    void operator()(LHAInputStream* s) const noexcept { lha_input_stream_free(s); }
};
struct ReaderFree {
    void operator()(LHAReader* r) const noexcept { lha_reader_free(r); }
};

constexpr std::array<std::uint16_t, 256> makeCrcTable() noexcept {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xA001U : crc >> 1;
        }
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = makeCrcTable();

std::string quotedName(std::string_view utf8) {
    return "'" + std::string(utf8) + "'";
}

Error damagedArchive(std::string_view archive) {
    return Error::namingItsPlace(ErrorKind::Other,
                                 "LZH 書庫 " + quotedName(archive) + " が壊れています",
                                 std::string(archive));
}

Error damagedMember(std::string_view archive, std::string_view member, std::string_view why) {
    const std::string memberUtf8 = cp932ToUtf8(member);
    return Error::namingItsPlace(ErrorKind::Other,
                                 "LZH 書庫 " + quotedName(archive) + " の " +
                                     quotedName(memberUtf8) + " が壊れています (" +
                                     std::string(why) + ")",
                                 std::string(archive), memberUtf8);
}

std::string memberName(const LHAFileHeader& header) {
    std::string name = header.path != nullptr ? header.path : "";
    if (header.filename != nullptr) {
        name += header.filename;
    }
    return name;
}

struct DecoderFree {
    void operator()(LHADecoder* d) const noexcept { lha_decoder_free(d); }
};

// The compressed data of one member, fed to its decoder.
size_t readCompressed(void* buf, size_t len, void* handle) {
    auto* m = static_cast<MemoryStream*>(handle);
    const std::size_t n = std::min(len, m->bytes.size() - m->pos);
    if (n > 0) {
        std::memcpy(buf, m->bytes.data() + m->pos, n);
    }
    m->pos += n;
    return n;
}

struct Decoded {
    std::string bytes;
    std::uint16_t crc = 0;
};

// The member's content as liblhasa's decoder makes it from its compressed data, decoded straight
// into the string; the decoder stops at the header's length and keeps the CRC-16 of its output.
Decoded decode(LHADecoderType* type, std::string_view compressed, std::size_t length) {
    MemoryStream input{compressed};
    const std::unique_ptr<LHADecoder, DecoderFree> decoder(
        lha_decoder_new(type, readCompressed, &input, length));
    if (!decoder) {
        throw std::bad_alloc();
    }
    Decoded out;
    // Sized by a guess from the compressed size and grown as needed, so that a length a damaged
    // header claims is never allocated before the data bears it out.
    out.bytes.resize(std::min(length, compressed.size() * 8 + 65536));
    std::size_t done = 0;
    while (done < length) {
        if (done == out.bytes.size()) {
            out.bytes.resize(std::min(length, out.bytes.size() * 2));
        }
        const std::size_t n = lha_decoder_read(
            decoder.get(), reinterpret_cast<std::uint8_t*>(out.bytes.data() + done),
            out.bytes.size() - done);
        if (n == 0) {
            break;  // the compressed data ended early
        }
        done += n;
    }
    out.bytes.resize(done);
    out.crc = lha_decoder_get_crc(decoder.get());
    return out;
}

}  // namespace

bool looksLikeLzhArchive(std::string_view bytes) noexcept {
    return bytes.size() >= 7 && bytes[2] == '-' && bytes[3] == 'l' && bytes[6] == '-';
}

std::uint16_t lhaCrc16(std::string_view bytes, std::uint16_t crc) noexcept {
    unsigned c = crc;
    for (const char ch : bytes) {
        c = (c >> 8) ^ kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFFU];
    }
    return static_cast<std::uint16_t>(c);
}

std::vector<LzhMember> readLzhArchive(std::string_view bytes, std::string_view archiveName,
                                      const std::function<bool(std::string_view name)>& wanted) {
    if (!looksLikeLzhArchive(bytes)) {
        throw damagedArchive(archiveName);
    }
    MemoryStream memory{bytes};
    const std::unique_ptr<LHAInputStream, StreamFree> stream(
        lha_input_stream_new(&kMemoryStreamType, &memory));
    if (!stream) {
        throw std::bad_alloc();
    }
    const std::unique_ptr<LHAReader, ReaderFree> reader(lha_reader_new(stream.get()));
    if (!reader) {
        throw std::bad_alloc();
    }
    std::vector<LzhMember> members;
    std::size_t nextHeaderAt = 0;  // where the member after the last one read begins
    for (;;) {
        const LHAFileHeader* header = lha_reader_next_file(reader.get());
        if (header == nullptr) {
            // The end: the end mark (a 0 byte where a header's size would be) must stand there.
            // Anything else is a header liblhasa could not read; nothing at all is an archive
            // cut short between two members.
            const std::string_view rest = bytes.substr(std::min(nextHeaderAt, bytes.size()));
            if (!rest.empty() && rest.front() == '\0' && !looksLikeLzhArchive(rest)) {
                break;
            }
            throw damagedArchive(archiveName);
        }
        // liblhasa has read the header (extended headers included) and no data yet. It looks
        // past bytes that are no header for the next one that is: a header must begin where
        // the member before it ends.
        if (memory.pos < header->raw_data_len ||
            memory.pos - header->raw_data_len != nextHeaderAt) {
            throw damagedArchive(archiveName);
        }
        nextHeaderAt = memory.pos + header->compressed_length;
        std::string name = memberName(*header);
        if (!wanted(name)) {
            continue;
        }
        const std::size_t length = header->length;
        const std::uint16_t crc = header->crc;
        std::string method(header->compress_method, strnlen(header->compress_method, 5));
        LHADecoderType* type = lha_decoder_for_name(method.data());
        if (type == nullptr) {
            throw damagedMember(archiveName, name, "知らない圧縮方式 " + method);
        }
        // The member's data is decoded here from the archive's bytes; liblhasa's reader passes
        // over it when asked for the next header.
        const std::size_t dataAt = memory.pos;
        const std::string_view compressed =
            bytes.substr(dataAt, std::min(header->compressed_length, bytes.size() - dataAt));
        Decoded content = decode(type, compressed, length);
        if (content.bytes.size() != length) {
            throw damagedMember(archiveName, name, "長さが合いません");
        }
        if (content.crc != crc) {
            throw damagedMember(archiveName, name, "CRC が合いません");
        }
        members.push_back({std::move(name), std::move(content.bytes)});
    }
    return members;
}

}  // namespace kyotei
