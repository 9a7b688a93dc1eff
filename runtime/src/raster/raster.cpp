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

std::optional<Span> circle_span(std::int64_t cx, std::int64_t cy, std::int64_t r, std::int64_t py) {
  if (r <= 0 || py < cy - r || py >= cy + r) return std::nullopt;
  // Doubled coordinates keep the pixel centres (px + 1/2) on integers: a pixel belongs when
  // (2px + 1 - 2cx)^2 + (2py + 1 - 2cy)^2 <= (2r)^2. Radii are 32-bit values, so the squares
  // fit in u128.
  const u128 limit = static_cast<u128>(2 * r) * static_cast<u128>(2 * r);
  const std::int64_t dy = 2 * py + 1 - 2 * cy;
  const u128 dy2 = static_cast<u128>(dy < 0 ? -dy : dy) * static_cast<u128>(dy < 0 ? -dy : dy);
  if (dy2 > limit) return std::nullopt;
  // The largest odd d with d^2 <= limit - dy2 gives the half-width: the row covers the
  // doubled offsets -d .. d around 2cx, that is columns cx - (d + 1) / 2 .. cx + (d - 1) / 2.
  const u128 room = limit - dy2;
  auto d = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(room)));
  while (d > 0 && static_cast<u128>(d) * static_cast<u128>(d) > room) --d;
  while (static_cast<u128>(d + 1) * static_cast<u128>(d + 1) <= room) ++d;
  if (d % 2 == 0) --d;
  if (d < 1) return std::nullopt;
  return Span{cx - (d + 1) / 2, cx + (d - 1) / 2};
}

void fill_circle(const SurfaceView& s, std::int64_t cx, std::int64_t cy, std::int64_t r,
                 std::uint32_t value) {
  if (s.empty() || r <= 0) return;
  const Range rows = clip(cy - r, cy + r, s.height);
  for (int py = rows.lo; py < rows.hi; ++py) {
    const std::optional<Span> span = circle_span(cx, cy, r, py);
    if (!span) continue;
    const Range cols = clip(span->first, span->last + 1, s.width);
    if (!cols.empty()) fill_span(s, py, cols.lo, cols.hi, value);
  }
}

void outline_box(const SurfaceView& s, std::int64_t x, std::int64_t y, std::int64_t width,
                 std::int64_t height, std::uint32_t value) {
  if (s.empty() || width <= 0 || height <= 0) return;
  // Thin boxes are all edge; otherwise the top and bottom rows and the two columns between.
  if (width <= 2 || height <= 2) {
    fill_box(s, x, y, width, height, value);
    return;
  }
  fill_box(s, x, y, width, 1, value);
  fill_box(s, x, y + height - 1, width, 1, value);
  fill_box(s, x, y + 1, 1, height - 2, value);
  fill_box(s, x + width - 1, y + 1, 1, height - 2, value);
}

void outline_circle(const SurfaceView& s, std::int64_t cx, std::int64_t cy, std::int64_t r,
                    std::uint32_t value) {
  if (s.empty() || r <= 0) return;
  const Range rows = clip(cy - r, cy + r, s.height);
  for (int py = rows.lo; py < rows.hi; ++py) {
    const std::optional<Span> row = circle_span(cx, cy, r, py);
    if (!row) continue;
    // Inside are the pixels whose four neighbours all belong: one run, the row's own less its
    // ends, narrowed to the rows above and below. The row less that run is the edge.
    const std::optional<Span> above = circle_span(cx, cy, r, py - 1);
    const std::optional<Span> below = circle_span(cx, cy, r, py + 1);
    std::int64_t in_first = row->first + 1, in_last = row->last - 1;
    if (above && below) {
      in_first = std::max({in_first, above->first, below->first});
      in_last = std::min({in_last, above->last, below->last});
    } else {
      in_last = in_first - 1;
    }
    auto draw = [&](std::int64_t first, std::int64_t last) {
      const Range cols = clip(first, last + 1, s.width);
      if (!cols.empty()) fill_span(s, py, cols.lo, cols.hi, value);
    };
    if (in_first > in_last) {
      draw(row->first, row->last);
    } else {
      draw(row->first, in_first - 1);
      draw(in_last + 1, row->last);
    }
  }
}

void draw_line(const SurfaceView& s, std::int64_t x1, std::int64_t y1, std::int64_t x2,
               std::int64_t y2, std::uint32_t value) {
  if (s.empty()) return;
  const std::int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
  const std::int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
  const bool steep = dy > dx;
  // Along the major axis every step is one pixel; the minor coordinate of step i is i * minor /
  // major rounded to the nearest, halves away from the start: the pixels Bresenham's stepping
  // gives, here computed per step so that only the steps over the surface are visited.
  const std::int64_t major = steep ? dy : dx, minor = steep ? dx : dy;
  const std::int64_t a1 = steep ? y1 : x1, a2 = steep ? y2 : x2;
  const std::int64_t b1 = steep ? x1 : y1, b2 = steep ? x2 : y2;
  const std::int64_t a_step = a2 >= a1 ? 1 : -1, b_step = b2 >= b1 ? 1 : -1;
  const int a_limit = steep ? s.height : s.width;
  // The steps whose major coordinate lies on the surface.
  std::int64_t lo = 0, hi = major;
  if (a_step > 0) {
    lo = std::max<std::int64_t>(lo, -a1);
    hi = std::min<std::int64_t>(hi, a_limit - 1 - a1);
  } else {
    lo = std::max<std::int64_t>(lo, a1 - (a_limit - 1));
    hi = std::min<std::int64_t>(hi, a1);
  }
  const int b_limit = steep ? s.width : s.height;
  for (std::int64_t i = lo; i <= hi; ++i) {
    std::int64_t offset = 0;
    if (major > 0) {
      const u128 twice =
          2 * static_cast<u128>(i) * static_cast<u128>(minor) + static_cast<u128>(major);
      offset = static_cast<std::int64_t>(twice / (2 * static_cast<u128>(major)));
    }
    const std::int64_t a = a1 + a_step * i, b = b1 + b_step * offset;
    if (b < 0 || b >= b_limit) continue;
    if (steep) {
      put_pixel(s, static_cast<int>(b), static_cast<int>(a), value);
    } else {
      put_pixel(s, static_cast<int>(a), static_cast<int>(b), value);
    }
  }
}

}  // namespace sk::raster
