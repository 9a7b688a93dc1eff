// Text placement and the filled box and circle rasterisers, on plain surface views.
#include "raster/raster.hpp"

#include <algorithm>
#include <cmath>

namespace sk::raster {

namespace {

// Squares of 33-bit distances need more than 64 bits.
__extension__ typedef unsigned __int128 u128;

// An outlined box with a gap around it, the glyph of every code the font lacks.
constexpr std::uint8_t kPlaceholder[kFontHeight] = {0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42,
                                                    0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00, 0x00};

// Fills columns [x0, x1) of row y, all already inside the surface.
void fill_span(const SurfaceView& s, int y, int x0, int x1, std::uint32_t value) {
  for (int x = x0; x < x1; ++x) put_pixel(s, x, y, value);
}

// [lo, hi) clipped to [0, limit).
struct Range {
  int lo, hi;
  bool empty() const { return lo >= hi; }
};
Range clip(std::int64_t lo, std::int64_t hi, int limit) {
  return {static_cast<int>(std::clamp<std::int64_t>(lo, 0, limit)),
          static_cast<int>(std::clamp<std::int64_t>(hi, 0, limit))};
}

}  // namespace

const std::uint8_t* glyph_rows(unsigned char code) {
  return has_glyph(code) ? kGlyphRows[code] : kPlaceholder;
}

std::int64_t text_width(std::string_view text) {
  return static_cast<std::int64_t>(text.size()) * kGlyphWidth;
}

void draw_text(const SurfaceView& s, std::int64_t x, std::int64_t y, std::string_view text,
               std::uint32_t ink, std::optional<std::uint32_t> paper) {
  if (s.empty()) return;
  const Range rows = clip(y, y + kFontHeight, s.height);
  const Range cols = clip(x, x + text_width(text), s.width);
  if (rows.empty() || cols.empty()) return;
  for (int py = rows.lo; py < rows.hi; ++py) {
    const int row = static_cast<int>(py - y);
    for (int px = cols.lo; px < cols.hi; ++px) {
      const std::int64_t offset = px - x;
      const auto code =
          static_cast<unsigned char>(text[static_cast<std::size_t>(offset / kGlyphWidth)]);
      const bool on = (glyph_rows(code)[row] >> (7 - offset % kGlyphWidth)) & 1;
      if (on) {
        put_pixel(s, px, py, ink);
      } else if (paper) {
        put_pixel(s, px, py, *paper);
      }
    }
  }
}

void fill_box(const SurfaceView& s, std::int64_t x, std::int64_t y, std::int64_t width,
              std::int64_t height, std::uint32_t value) {
  if (s.empty() || width <= 0 || height <= 0) return;
  const Range rows = clip(y, y + height, s.height);
  const Range cols = clip(x, x + width, s.width);
  if (rows.empty() || cols.empty()) return;
  for (int py = rows.lo; py < rows.hi; ++py) fill_span(s, py, cols.lo, cols.hi, value);
}

void fill_circle(const SurfaceView& s, std::int64_t cx, std::int64_t cy, std::int64_t r,
                 std::uint32_t value) {
  if (s.empty() || r <= 0) return;
  // Doubled coordinates keep the pixel centres (px + 1/2) on integers: a pixel belongs when
  // (2px + 1 - 2cx)^2 + (2py + 1 - 2cy)^2 <= (2r)^2. Radii are 32-bit values, so the squares
  // fit in u128.
  const u128 limit = static_cast<u128>(2 * r) * static_cast<u128>(2 * r);
  const Range rows = clip(cy - r, cy + r, s.height);
  for (int py = rows.lo; py < rows.hi; ++py) {
    const std::int64_t dy = 2 * static_cast<std::int64_t>(py) + 1 - 2 * cy;
    const u128 dy2 = static_cast<u128>(dy < 0 ? -dy : dy) * static_cast<u128>(dy < 0 ? -dy : dy);
    if (dy2 > limit) continue;
    // The largest odd d with d^2 <= limit - dy2 gives the half-width: the row covers the
    // doubled offsets -d .. d around 2cx, that is columns cx - (d + 1) / 2 .. cx + (d - 1) / 2.
    const u128 room = limit - dy2;
    auto d = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(room)));
    while (d > 0 && static_cast<u128>(d) * static_cast<u128>(d) > room) --d;
    while (static_cast<u128>(d + 1) * static_cast<u128>(d + 1) <= room) ++d;
    if (d % 2 == 0) --d;
    if (d < 1) continue;
    const Range cols = clip(cx - (d + 1) / 2, cx + (d - 1) / 2 + 1, s.width);
    if (!cols.empty()) fill_span(s, py, cols.lo, cols.hi, value);
  }
}

}  // namespace sk::raster
