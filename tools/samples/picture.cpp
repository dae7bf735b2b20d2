/*
 * Builds a whole BMP file in memory: a 14-byte file header and a 40-byte info header (54 bytes
 * together), followed by 24-bit pixels. Each pixel is computed by pixel(x, y), with y counted from
 * the top. Rows are emitted from y = 599 down to 0, which matches the bottom-up order that a
 * positive height declares. Each pixel is written as blue, green, red.
 */
#include "samples/picture.h"

#include <array>
#include <cstdint>

namespace kyotei::samples {
namespace {

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

struct Rgb {
    int r, g, b;
};

// Blends linearly from a toward b by num / den in integer arithmetic, so mix(a, b, 75, 150) lands
// halfway.
Rgb mix(Rgb a, Rgb b, int num, int den) {
    return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den,
            a.b + (b.b - a.b) * num / den};
}

// Light colours, so that the report's texts stay readable over the picture.
Rgb pixel(int x, int y) {
    // From the top down: a sky gradient in rows 0 to 149, a grey band in rows 150 to 169, and
    // water from row 170 that darkens downward, overlaid by the boat band from row 580.
    if (y < 150) {
        return mix({0xD6, 0xEC, 0xFA}, {0xF4, 0xFA, 0xFE}, y, 150);
    }
    if (y < 170) {
        return {0xD0, 0xD6, 0xDC};
    }
    Rgb water = mix({0xC4, 0xE2, 0xF5}, {0xA8, 0xD0, 0xEC}, y - 170, 430);
    // Pixels where (x + 3y) mod 97 is 0, 1 or 2 are blended halfway toward white, which draws
    // diagonal streaks.
    if ((x + 3 * y) % 97 < 3) {  // faint waves
        water = mix(water, {0xFF, 0xFF, 0xFF}, 1, 2);
    }
    // The six boat colours as a band along the bottom.
    static constexpr std::array<Rgb, 6> boats = {{{0xFF, 0xFF, 0xFF},
                                                  {0x30, 0x30, 0x30},
                                                  {0xE0, 0x20, 0x20},
                                                  {0x20, 0x40, 0xE0},
                                                  {0xF5, 0xD0, 0x10},
                                                  {0x20, 0xA0, 0x40}}};
    if (y >= 580) {
        // x * 6 / 800 maps columns 0 to 799 onto indices 0 to 5, about 133 pixels per colour; x =
        // 799 gives 5.
        return boats[static_cast<std::size_t>(x * 6 / 800)];
    }
    return water;
}

}  // namespace

std::string reportPictureBmp() {
    constexpr int width = 800, height = 600;
    // 800 × 3 = 2400 bytes, which divides by 4, so the rows need no padding.
    constexpr std::uint32_t rowBytes = width * 3;  // already a multiple of 4
    constexpr std::uint32_t imageBytes = rowBytes * height;
    std::string out;
    out.reserve(54 + imageBytes);
    out += "BM";
    put32(out, 54 + imageBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);  // positive: rows bottom-up
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = pixel(x, y);
            out += static_cast<char>(p.b);
            out += static_cast<char>(p.g);
            out += static_cast<char>(p.r);
        }
    }
    return out;
}

}  // namespace kyotei::samples
