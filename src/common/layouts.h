// Fixed-width layouts: a record is a line of CP932 bytes whose fields lie at fixed byte columns.
// Each layout is written once, as a table of its fields, and every code that cuts, checks or
// reads such a line reads that table.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "common/byte_text.h"

namespace kyotei {

enum class FieldKind {
    Text,    // bytes as they are
    Digits,  // read as a number: decimal digits in every byte
};

struct FixedField {
    std::string_view caption;  // UTF-8, as a message names the field
    std::size_t first;         // the first byte, counted from 1
    std::size_t width;         // in bytes
    FieldKind kind = FieldKind::Text;

    constexpr std::size_t last() const noexcept { return first + width - 1; }
};

constexpr FixedField textField(std::string_view caption, std::size_t first, std::size_t width) {
    return {caption, first, width, FieldKind::Text};
}
constexpr FixedField digitsField(std::string_view caption, std::size_t first, std::size_t width) {
    return {caption, first, width, FieldKind::Digits};
}

// The bytes of the field in the line; short or empty where the line ends before the field does.
inline std::string_view cutField(std::string_view line, const FixedField& field) noexcept {
    return cutBytes(line, field.first, field.last());
}

// The last byte any of the fields takes.
constexpr std::size_t layoutEnd(std::span<const FixedField> fields) noexcept {
    std::size_t end = 0;
    for (const FixedField& f : fields) {
        end = f.last() > end ? f.last() : end;
    }
    return end;
}

}  // namespace kyotei
