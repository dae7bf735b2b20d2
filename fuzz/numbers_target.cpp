// The number rules and byte-text helpers on arbitrary text.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "common/byte_text.h"
#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"
#include "targets.h"

namespace kyotei::fuzz {

int numbersTarget(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto v = tryParseInteger(text)) {
        if (tryParseInteger(integerText(*v)) != v) {
            propertyFailed("integer text round trip");
        }
    }
    if (const auto v = tryParseDecimal(text)) {
        if (!std::isfinite(*v)) {
            propertyFailed("decimal rule gave a non-finite value");
        }
        std::optional<float> f;
        try {
            f = parseSingle(text);
        } catch (const Error&) {
            // beyond the float range
        }
        // The text of any single reads back as that single (an error here is a crash).
        if (f && parseSingle(generalNumberText(*f)) != *f) {
            propertyFailed("general number text does not read back as the same single");
        }
    }
    // Cuts never fail and stay inside the text.
    const std::size_t n = size > 0 ? data[0] : 0;
    const std::size_t m = size > 1 ? data[1] : 0;
    const std::string_view cut = cutBytes(text, n, m);
    if (!cut.empty() &&
        (cut.data() < text.data() || cut.data() + cut.size() > text.data() + size)) {
        propertyFailed("cut outside the text");
    }
    (void)firstBytes(text, n);
    (void)lastBytes(text, m);
    (void)rightAlign(text, n % 16);
    // Conversions never fail for display; a strict conversion of valid CP932 reads back.
    (void)cp932ToUtf8(text);
    if (const auto utf8 = cp932ToUtf8Strict(text)) {
        if (!utf8ToCp932Strict(*utf8)) {
            propertyFailed("valid CP932 has no way back");
        }
    }
    (void)utf8ToCp932(text);
    (void)isPlainFileName(text);
    return 0;
}

}  // namespace kyotei::fuzz
