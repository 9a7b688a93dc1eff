// Text and shapes drawn straight into a surface: the built-in font's text, filled and outlined
// boxes and circles, and lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pixels/surface.hpp"
#include "raster/font.hpp"

namespace sk::raster {

// The width of `text` in the built-in font; bytes are single characters, none breaks the line.
std::int64_t text_width(std::string_view text);

// Writes `text` with its top left corner at (x, y): glyph pixels in `ink` and, when `paper` is
// given, the rest of a box the font's height and the text's width in `paper`. Clipped to the
// surface; coordinates may lie anywhere.
void draw_text(const SurfaceView& s, std::int64_t x, std::int64_t y, std::string_view text,
               std::uint32_t ink, std::optional<std::uint32_t> paper);

// Fills columns x to x + width - 1 and rows y to y + height - 1, clipped; nothing when either
// size is 0 or less.
void fill_box(const SurfaceView& s, std::int64_t x, std::int64_t y, std::int64_t width,
              std::int64_t height, std::uint32_t value);

// Fills the round disc inside the square from (cx - r, cy - r) to (cx + r, cy + r), right and
// bottom edges excluded: a pixel belongs when its centre lies within r of the square's centre,
// so the disc covers columns cx - r to cx + r - 1 and is symmetric about both middle lines.
// Clipped; nothing when r is 0 or less.
void fill_circle(const SurfaceView& s, std::int64_t cx, std::int64_t cy, std::int64_t r,
                 std::uint32_t value);

// The columns first to last (both included) of one row of a filled disc.
struct Span {
  std::int64_t first, last;
};
// Row py of the disc fill_circle fills; nothing when the row has no pixel of it.
std::optional<Span> circle_span(std::int64_t cx, std::int64_t cy, std::int64_t r, std::int64_t py);

// The edges of what fill_box and fill_circle fill: each filled pixel that has one of its four
// neighbours outside the fill, whether or not that neighbour lies on the surface. Clipped.
void outline_box(const SurfaceView& s, std::int64_t x, std::int64_t y, std::int64_t width,
                 std::int64_t height, std::uint32_t value);
void outline_circle(const SurfaceView& s, std::int64_t cx, std::int64_t cy, std::int64_t r,
                    std::uint32_t value);

// A line from (x1, y1) to (x2, y2), both ends included, one pixel for each step along the longer
// axis. Clipped; only the steps that fall on the surface cost anything, however far the ends lie.
void draw_line(const SurfaceView& s, std::int64_t x1, std::int64_t y1, std::int64_t x2,
               std::int64_t y2, std::uint32_t value);

}  // namespace sk::raster
