// The plain, obviously correct path of every pixel kernel.
#include "pixels/kernels.hpp"

#include <algorithm>
#include <cstring>

namespace sk {

// Works in picture coordinates: start and end mark the visible columns and rows of the picture,
// and their difference is the visible size. A picture 8 wide at x = -3 on a target 10 wide gives
// start 3 and end 8, so src_x = 3, dst_x = 0 and width = 5.
ClipRect clip_to_target(int target_w, int target_h, int x, int y, int w, int h) {
  // 64-bit so that any caller coordinates and sizes compare without overflow.
  const std::int64_t X = x, Y = y, W = w, H = h;
  // Rejects placements that miss the target altogether, so on a target of positive size the
  // differences below come out positive.
  if (w <= 0 || h <= 0 || X >= target_w || Y >= target_h || X <= -W || Y <= -H) return {};
  // The right edge is cut in picture columns: at x = 6, 8 wide on a target of 10, only 10 - 6 = 4
  // columns show.
  const std::int64_t end_x = X + W > target_w ? target_w - X : W;
  const std::int64_t end_y = Y + H > target_h ? target_h - Y : H;
  const std::int64_t start_x = X < 0 ? -X : 0;
  const std::int64_t start_y = Y < 0 ? -Y : 0;
  ClipRect r;
  r.src_x = static_cast<int>(start_x);
  r.src_y = static_cast<int>(start_y);
  r.dst_x = static_cast<int>(X < 0 ? 0 : X);
  r.dst_y = static_cast<int>(Y < 0 ? 0 : Y);
  r.width = static_cast<int>(end_x - start_x);
  r.height = static_cast<int>(end_y - start_y);
  return r;
}

// put_pixel handles the layout for the first row alone; the other rows are byte copies of it. Only
// width * bpp bytes a row are written, so any bytes between rows keep their values.
void plain::fill(const SurfaceView& dst, std::uint32_t value) {
  if (dst.empty()) return;
  const int bpp = bytes_per_pixel(dst.format);
  // Build one row, then copy it down: every layout, one pass over memory.
  std::uint8_t* first = dst.row(0);
  for (int x = 0; x < dst.width; ++x) put_pixel(dst, x, 0, value);
  const std::size_t row_bytes = static_cast<std::size_t>(dst.width) * bpp;
  for (int y = 1; y < dst.height; ++y) std::memcpy(dst.row(y), first, row_bytes);
}

void plain::copy_opaque(const SurfaceView& dst, const SurfaceView& src, int x, int y) {
  const ClipRect r = clip_to_target(dst.width, dst.height, x, y, src.width, src.height);
  // Differing formats are a silent no-op, since the rows are copied as raw bytes without
  // conversion.
  if (r.empty() || dst.format != src.format) return;
  const int bpp = bytes_per_pixel(dst.format);
  const std::size_t row_bytes = static_cast<std::size_t>(r.width) * bpp;
  for (int row = 0; row < r.height; ++row) {
    // memmove, because source and target may overlap within a row when both views share memory.
    std::memmove(dst.row(r.dst_y + row) + r.dst_x * bpp, src.row(r.src_y + row) + r.src_x * bpp,
                 row_bytes);
  }
}

namespace {

// Handles pixels that fit an integer type. Going through memcpy means rows need no alignment for
// Pixel.
template <typename Pixel>
void copy_keyed_rows(const SurfaceView& dst, const SurfaceView& src, const ClipRect& r, Pixel key) {
  for (int row = 0; row < r.height; ++row) {
    std::uint8_t* d = dst.row(r.dst_y + row) + r.dst_x * sizeof(Pixel);
    const std::uint8_t* s = src.row(r.src_y + row) + r.src_x * sizeof(Pixel);
    for (int i = 0; i < r.width; ++i) {
      Pixel v;
      std::memcpy(&v, s + i * sizeof(Pixel), sizeof(Pixel));
      // A key pixel writes nothing, so the target shows through.
      if (v != key) std::memcpy(d + i * sizeof(Pixel), &v, sizeof(Pixel));
    }
  }
}

// No integer type is three bytes wide, so the value is assembled with the first byte lowest. The
// key is compared in full: one with bits above the low 24 matches no pixel and everything is
// copied.
void copy_keyed_rows24(const SurfaceView& dst, const SurfaceView& src, const ClipRect& r,
                       std::uint32_t key) {
  for (int row = 0; row < r.height; ++row) {
    std::uint8_t* d = dst.row(r.dst_y + row) + r.dst_x * 3;
    const std::uint8_t* s = src.row(r.src_y + row) + r.src_x * 3;
    // Both pointers advance here so that skipped key pixels still move them on.
    for (int i = 0; i < r.width; ++i, s += 3, d += 3) {
      const std::uint32_t v = s[0] | (s[1] << 8) | (static_cast<std::uint32_t>(s[2]) << 16);
      if (v != key) std::memcpy(d, s, 3);
    }
  }
}

}  // namespace

void plain::copy_keyed(const SurfaceView& dst, const SurfaceView& src, int x, int y,
                       std::uint32_t key) {
  const ClipRect r = clip_to_target(dst.width, dst.height, x, y, src.width, src.height);
  if (r.empty() || dst.format != src.format) return;
  switch (dst.format) {
    case PixelFormat::Indexed8:
    case PixelFormat::Indexed4:
      // Only the low byte of the key counts here, and only the low 16 bits for Rgb565. Both
      // indexed formats are treated as one byte per pixel.
      copy_keyed_rows<std::uint8_t>(dst, src, r, static_cast<std::uint8_t>(key));
      break;
    case PixelFormat::Rgb565:
      copy_keyed_rows<std::uint16_t>(dst, src, r, static_cast<std::uint16_t>(key));
      break;
    case PixelFormat::Bgr24:
      copy_keyed_rows24(dst, src, r, key);
      break;
    case PixelFormat::Xrgb32:
      copy_keyed_rows<std::uint32_t>(dst, src, r, key);
      break;
  }
}

BlendTable::BlendTable() {
  for (int v = 0; v < 256; ++v) {
    // Both divisions truncate, and the divisor runs from 65280 down to 255, never zero. Results
    // can pass 255: T(255, 255) = 65280 / 255 = 256, which is why the blends cap their sums.
    for (int w = 0; w < 256; ++w) t_[v][w] = (v * 256) / (65280 / (w + 1));
  }
}

const BlendTable& blend_table() {
  // Built on the first call and shared afterwards; the language makes this initialization
  // thread-safe.
  static const BlendTable table;
  return table;
}

BlendStrength blend_strength(int strength) {
  const bool even = strength == -1;
  // Keeping k in 1..255 also keeps the target weight 256 - k in 1..255, so both are valid table
  // columns. 0 and -5 become 1, and 300 becomes 255.
  const int k = strength <= 0 ? 1 : strength > 255 ? 255 : strength;
  return {even, k};
}

namespace {

std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
std::uint16_t load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// One loop per (depth, mode), chosen once per call; nothing is decided per pixel but the key.
void blend32(const SurfaceView& dst, const SurfaceView& src, const ClipRect& r, int k,
             const BlendTable& t) {
  // The target's weight, so the two always add up to 256.
  const int j = 256 - k;
  for (int row = 0; row < r.height; ++row) {
    auto* d = dst.row(r.dst_y + row) + r.dst_x * 4;
    const auto* s = src.row(r.src_y + row) + r.src_x * 4;
    for (int i = 0; i < r.width; ++i) {
      const std::uint32_t sv = load32(s + 4 * i);
      // Tests the whole value: black with a nonzero top byte is not skipped but blended as black.
      if (sv == 0) continue;
      const std::uint32_t bv = load32(d + 4 * i);
      std::uint32_t out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        // With k = 64, source 200 over target 100 gives T(200, 64) + T(100, 192) = 50 + 75 = 125.
        // White over white at k = 128 gives 129 + 129 = 258, hence the cap. The top byte is left
        // out and ends up 0.
        const int sum = t((sv >> shift) & 255, k) + t((bv >> shift) & 255, j);
        out |= static_cast<std::uint32_t>(sum > 255 ? 255 : sum) << shift;
      }
      std::memcpy(d + 4 * i, &out, 4);
    }
  }
}

void even32(const SurfaceView& dst, const SurfaceView& src, const ClipRect& r) {
  for (int row = 0; row < r.height; ++row) {
    auto* d = dst.row(r.dst_y + row) + r.dst_x * 4;
    const auto* s = src.row(r.src_y + row) + r.src_x * 4;
    for (int i = 0; i < r.width; ++i) {
      const std::uint32_t sv = load32(s + 4 * i);
      if (sv == 0) continue;
      const std::uint32_t bv = load32(d + 4 * i);
      // The mask removes the bit each channel receives from its upper neighbour. Each half is at
      // most 127, so sums reach 254 at most and cannot carry. Halving before adding loses low
      // bits: 255 with 255 gives 254.
      const std::uint32_t out = (((sv >> 1) & 0x7F7F7F) + ((bv >> 1) & 0x7F7F7F)) & 0xFFFFFF;
      std::memcpy(d + 4 * i, &out, 4);
    }
  }
}

void blend16(const SurfaceView& dst, const SurfaceView& src, const ClipRect& r, int k,
             const BlendTable& t) {
  const int j = 256 - k;
  for (int row = 0; row < r.height; ++row) {
    auto* d = dst.row(r.dst_y + row) + r.dst_x * 2;
    const auto* s = src.row(r.src_y + row) + r.src_x * 2;
    for (int i = 0; i < r.width; ++i) {
      const unsigned sv = load16(s + 2 * i);
      if (sv == 0) continue;
      const unsigned bv = load16(d + 2 * i);
      // Fields are scaled up for the table and back down afterwards. Red 31 over 0 at k = 128
      // gives T(124, 128) = 62, and 62 / 4 = 15.
      const int rs = t(4 * ((sv >> 11) & 31), k) + t(4 * ((bv >> 11) & 31), j);
      const int gs = t(2 * ((sv >> 5) & 63), k) + t(2 * ((bv >> 5) & 63), j);
      const int bs = t(4 * (sv & 31), k) + t(4 * (bv & 31), j);
      const unsigned rf = rs > 255 ? 31 : rs / 4;
      const unsigned gf = gs > 255 ? 63 : gs / 2;
      const unsigned bf = bs > 255 ? 31 : bs / 4;
      const auto out = static_cast<std::uint16_t>((rf << 11) | (gf << 5) | bf);
      std::memcpy(d + 2 * i, &out, 2);
    }
  }
}

// Each field loses its low bit before the addition, so 31 mixed with 31 gives 30 and no sum can
// carry into the next field.
void even16(const SurfaceView& dst, const SurfaceView& src, const ClipRect& r) {
  for (int row = 0; row < r.height; ++row) {
    auto* d = dst.row(r.dst_y + row) + r.dst_x * 2;
    const auto* s = src.row(r.src_y + row) + r.src_x * 2;
    for (int i = 0; i < r.width; ++i) {
      const unsigned sv = load16(s + 2 * i);
      if (sv == 0) continue;
      const unsigned bv = load16(d + 2 * i);
      // Halving each field: drop its low bit before the shift so no field borrows from another.
      const auto out = static_cast<std::uint16_t>(((sv >> 1) & 0x7BEF) + ((bv >> 1) & 0x7BEF));
      std::memcpy(d + 2 * i, &out, 2);
    }
  }
}

}  // namespace

void plain::blend_faded(const SurfaceView& dst, const SurfaceView& src, int x, int y, int strength,
                        const BlendTable& table) {
  if (src.empty() || dst.empty() || src.format != dst.format) return;
  const ClipRect r = clip_to_target(dst.width, dst.height, x, y, src.width, src.height);
  if (r.empty()) return;
  const BlendStrength s = blend_strength(strength);
  // Other formats fall through and leave the target untouched. The even mix uses neither the table
  // nor k.
  if (dst.format == PixelFormat::Xrgb32) {
    s.even_mix ? even32(dst, src, r) : blend32(dst, src, r, s.k, table);
  } else if (dst.format == PixelFormat::Rgb565) {
    s.even_mix ? even16(dst, src, r) : blend16(dst, src, r, s.k, table);
  }
}

namespace {

int saturate(int t, int max) {
  return t > max ? max : t < 0 ? 0 : t;
}

}  // namespace

// Unlike the blend, this changes black pixels too. Limiting the amounts alters no result, as any
// magnitude of 255 or more already drives a channel to its end.
void plain::tint(const SurfaceView& dst, int x, int y, int width, int height, int red, int green,
                 int blue) {
  if (dst.empty()) return;
  const ClipRect r = clip_to_target(dst.width, dst.height, x, y, width, height);
  if (r.empty()) return;
  // Amounts come from callers unchecked; keep the sums inside int.
  red = std::clamp(red, -65536, 65536);
  green = std::clamp(green, -65536, 65536);
  blue = std::clamp(blue, -65536, 65536);
  if (dst.format == PixelFormat::Xrgb32) {
    for (int row = 0; row < r.height; ++row) {
      auto* d = dst.row(r.dst_y + row) + r.dst_x * 4;
      for (int i = 0; i < r.width; ++i) {
        const std::uint32_t v = load32(d + 4 * i);
        // The top byte is not carried over, so it becomes 0.
        const std::uint32_t out =
            (static_cast<std::uint32_t>(saturate(red + static_cast<int>((v >> 16) & 255), 255))
             << 16) |
            (static_cast<std::uint32_t>(saturate(green + static_cast<int>((v >> 8) & 255), 255))
             << 8) |
            static_cast<std::uint32_t>(saturate(blue + static_cast<int>(v & 255), 255));
        std::memcpy(d + 4 * i, &out, 4);
      }
    }
  } else if (dst.format == PixelFormat::Rgb565) {
    for (int row = 0; row < r.height; ++row) {
      auto* d = dst.row(r.dst_y + row) + r.dst_x * 2;
      for (int i = 0; i < r.width; ++i) {
        const unsigned v = load16(d + 2 * i);
        // Amounts are on a 0..255 scale, so fields are widened first. Red field 10 with +20 gives
        // 100, and 100 / 8 = 12; +7 gives 87 and stays at 10, while -1 gives 79 and drops to 9.
        const int tr = red + 8 * static_cast<int>((v >> 11) & 31);
        const int tg = green + 4 * static_cast<int>((v >> 5) & 63);
        const int tb = blue + 8 * static_cast<int>(v & 31);
        // Saturating comes before the unsigned cast, because a negative sum would otherwise wrap
        // to a huge value.
        const unsigned rf = tr > 255 ? 31 : static_cast<unsigned>(saturate(tr, 255)) / 8;
        const unsigned gf = tg > 255 ? 63 : static_cast<unsigned>(saturate(tg, 255)) / 4;
        const unsigned bf = tb > 255 ? 31 : static_cast<unsigned>(saturate(tb, 255)) / 8;
        const auto out = static_cast<std::uint16_t>((rf << 11) | (gf << 5) | bf);
        std::memcpy(d + 2 * i, &out, 2);
      }
    }
  }
}

}  // namespace sk
