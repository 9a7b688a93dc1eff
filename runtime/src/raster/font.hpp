// The built-in bitmap font: 8 x 16 pixel glyphs for the bytes of Windows-1252 text.
#pragma once

#include <cstdint>

namespace sk::raster {

constexpr int kFontHeight = 16;
constexpr int kGlyphWidth = 8;

// Generated from the source font by tools/font/make_font.py (font_data.cpp).
extern const std::uint8_t kGlyphRows[256][kFontHeight];
extern const std::uint8_t kGlyphPresent[32];

inline bool has_glyph(unsigned char code) {
  return (kGlyphPresent[code / 8] >> (code % 8)) & 1;
}

// The rows of the glyph shown for `code` (bit 7 the leftmost pixel): the font's own, or the
// placeholder box for a code the font lacks, so that a missing character never goes unseen.
const std::uint8_t* glyph_rows(unsigned char code);

}  // namespace sk::raster
