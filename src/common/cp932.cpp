/*
 * Converts between CP932 and UTF-8 through one iconv converter per direction and thread, reused
 * across calls. Pure ASCII input skips the converter entirely. The lenient functions write a
 * replacement at each failure and resume after the bad bytes. The strict ones give nothing at the
 * first failure. The file-name checks build on the strict decode.
 */
#include "common/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "common/error.h"

namespace kyotei {
namespace {

// One converter per direction and thread, opened on first use.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("iconv_open failed");
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { iconv_close(cd_); }

    enum class Stop { Done, Invalid, Incomplete };

    // Converts as much as possible; on return `in` holds what was not converted.
    Stop run(std::string_view& in, std::string& out) {
        // Resets the shift state, so a conversion stopped midway by an earlier call cannot affect
        // this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[4096];
        // Output passes through a 4096-byte buffer. E2BIG only means the buffer filled; its bytes
        // are appended and the loop goes on from where iconv stopped.
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            std::size_t srcLeft = in.size();
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // errno is saved at once because the append below may allocate and change it.
            const int err = errno;
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            // The view advances by what iconv consumed even on failure, so the caller sees the bad
            // or incomplete bytes at the front of in.
            in.remove_prefix(in.size() - srcLeft);
            if (r != static_cast<std::size_t>(-1)) {
                continue;
            }
            if (err == E2BIG) {
                continue;
            }
            return err == EINVAL ? Stop::Incomplete : Stop::Invalid;
        }
        return Stop::Done;
    }

  private:
    iconv_t cd_;
};

Converter& fromCp932() {
    // thread_local because an iconv descriptor holds conversion state. It is opened on each
    // thread's first call, and an iconv_open failure surfaces there as a runtime_error.
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& toCp932() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

bool isAscii(std::string_view s) {
    for (const char ch : s) {
        if (static_cast<unsigned char>(ch) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Length of the UTF-8 sequence that starts with `lead`, or 1 for a stray byte.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

}  // namespace

std::string cp932ToUtf8(std::string_view cp932) {
    if (isAscii(cp932)) {
        return std::string(cp932);
    }
    std::string out;
    // Space for the common case, where double-byte characters become three-byte UTF-8.
    out.reserve(cp932.size() * 3 / 2);
    std::string_view in = cp932;
    // Each stop, whether invalid bytes or an incomplete tail, costs one U+FFFD and one skipped
    // byte before the conversion resumes. A truncated final lead byte therefore still yields a
    // replacement.
    while (fromCp932().run(in, out) != Converter::Stop::Done) {
        out += "\xEF\xBF\xBD";  // U+FFFD
        in.remove_prefix(1);
    }
    return out;
}

std::optional<std::string> cp932ToUtf8Strict(std::string_view cp932) {
    if (isAscii(cp932)) {
        return std::string(cp932);
    }
    std::string out;
    std::string_view in = cp932;
    // Any stop other than Done gives nothing, and the partial output is dropped.
    if (fromCp932().run(in, out) != Converter::Stop::Done) {
        return std::nullopt;
    }
    return out;
}

std::string utf8ToCp932(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    std::string out;
    std::string_view in = utf8;
    while (toCp932().run(in, out) != Converter::Stop::Done) {
        out += '?';
        // The whole UTF-8 sequence is skipped, so one unmappable character becomes one "?", with
        // the skip clamped to what remains.
        const std::size_t skip = utf8Length(static_cast<unsigned char>(in.front()));
        in.remove_prefix(skip < in.size() ? skip : in.size());
    }
    return out;
}

std::optional<std::string> utf8ToCp932Strict(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    std::string out;
    std::string_view in = utf8;
    if (toCp932().run(in, out) != Converter::Stop::Done) {
        return std::nullopt;
    }
    return out;
}

bool isPlainFileName(std::string_view cp932Name) {
    if (cp932Name.empty() || cp932Name == "." || cp932Name == "..") {
        return false;
    }
    // Decode first: the byte 0x5C ("\") is also the second byte of many double-byte characters.
    const auto text = cp932ToUtf8Strict(cp932Name);
    if (!text) {
        return false;
    }
    for (const char ch : *text) {
        const auto c = static_cast<unsigned char>(ch);
        // The checks run on the decoded UTF-8. 0x7F and the bytes below 0x20 are control
        // characters.
        if (c < 0x20 || c == 0x7F || ch == '/' || ch == '\\') {
            return false;
        }
    }
    return true;
}

std::filesystem::path workspaceFile(const std::filesystem::path& workspace,
                                    std::string_view cp932Name) {
    if (!isPlainFileName(cp932Name)) {
        throw errors::invalidFileName();
    }
    // isPlainFileName has already decoded this name strictly, so the optional here holds a value.
    return workspace / std::filesystem::path(*cp932ToUtf8Strict(cp932Name));
}

}  // namespace kyotei
