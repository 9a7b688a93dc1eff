// Single-pixel access and colour packing for every display layout.
#include "pixels/surface.hpp"

#include <cstring>

namespace sk {

std::uint32_t get_pixel(const SurfaceView& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + x * bytes_per_pixel(s.format);
  switch (s.format) {
    case PixelFormat::Rgb565: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case PixelFormat::Bgr24:
      return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    case PixelFormat::Xrgb32: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
  return 0;
}

void put_pixel(const SurfaceView& s, int x, int y, std::uint32_t value) {
  std::uint8_t* p = s.row(y) + x * bytes_per_pixel(s.format);
  switch (s.format) {
    case PixelFormat::Rgb565: {
      const auto v = static_cast<std::uint16_t>(value);
      std::memcpy(p, &v, 2);
      break;
    }
    case PixelFormat::Bgr24:
      p[0] = static_cast<std::uint8_t>(value);
      p[1] = static_cast<std::uint8_t>(value >> 8);
      p[2] = static_cast<std::uint8_t>(value >> 16);
      break;
    case PixelFormat::Xrgb32:
      std::memcpy(p, &value, 4);
      break;
  }
}

std::uint32_t pack_colour(PixelFormat f, int red, int green, int blue) {
  // Components outside 0-255 wrap as the programs' own 32-bit arithmetic does, never overflow.
  const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
  if (f == PixelFormat::Rgb565) return u(red / 8) * 2048 + u(green / 4) * 32 + u(blue / 8);
  return u(red) * 65536 + u(green) * 256 + u(blue);
}

Rgb unpack_colour(PixelFormat f, std::uint32_t v) {
  if (f == PixelFormat::Rgb565) {
    const unsigned r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
    return {static_cast<std::uint8_t>((r5 << 3) | (r5 >> 2)),
            static_cast<std::uint8_t>((g6 << 2) | (g6 >> 4)),
            static_cast<std::uint8_t>((b5 << 3) | (b5 >> 2))};
  }
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

SurfaceView to_xrgb32(const SurfaceView& src, Surface& scratch) {
  if (src.format == PixelFormat::Xrgb32) return src;
  if (scratch.width() != src.width || scratch.height() != src.height ||
      scratch.format() != PixelFormat::Xrgb32) {
    scratch = Surface(src.width, src.height, PixelFormat::Xrgb32);
  }
  SurfaceView dst = scratch.view();
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      const Rgb c = unpack_colour(src.format, get_pixel(src, x, y));
      put_pixel(dst, x, y, (static_cast<std::uint32_t>(c.r) << 16) | (c.g << 8) | c.b);
    }
  }
  return dst;
}

}  // namespace sk
