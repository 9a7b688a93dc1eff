// Single-pixel access and colour packing for every display layout.
#include "pixels/surface.hpp"

#include <cstdlib>
#include <cstring>

// Under the address sanitizer every surface comes from calloc, where it watches the edges.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPIELKURS_PLAIN_PIXEL_MEMORY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__EMSCRIPTEN__)
// Emscripten joins the sanitizer builds here, so the browser build takes every surface from calloc
// and compiles none of the mmap code.
#define SPIELKURS_PLAIN_PIXEL_MEMORY 1
#endif

#ifndef SPIELKURS_PLAIN_PIXEL_MEMORY
#include <sys/mman.h>
#endif

namespace sk {

namespace {

#ifndef SPIELKURS_PLAIN_PIXEL_MEMORY
// A large page, and the size from which a surface is mapped on its own in such pages.
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

// Rounds up to whole large pages: 3 MiB becomes 4 MiB, 2 MiB stays as it is. Taking and giving
// back both use it, so the length unmapped equals the length kept.
std::size_t mapped_size(std::size_t bytes) {
  return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}
#endif

}  // namespace

// The memory comes back zeroed on either route, since anonymous mappings and calloc both clear it;
// nullptr means failure. The caller has to remember `bytes` for give_back_pixel_memory.
void* take_pixel_memory(std::size_t bytes) {
#ifndef SPIELKURS_PLAIN_PIXEL_MEMORY
  // The upper limit leaves room for the rounding and the spare page, so `size + kLargePage` cannot
  // wrap; larger requests go to calloc.
  if (bytes >= kMappedFrom && bytes <= SIZE_MAX - 2 * kLargePage) {
    // Mapped one large page more than needed, then cut to a large page's boundary at both ends.
    const std::size_t size = mapped_size(bytes);
    void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* base = static_cast<std::uint8_t*>(mapped);
    const auto at = reinterpret_cast<std::uintptr_t>(base);
    // An address 0.5 MiB past a boundary gives a lead of 1.5 MiB; the outer remainder turns a full
    // page into 0 when the address is already aligned.
    const std::size_t lead = (kLargePage - at % kLargePage) % kLargePage;
    if (lead > 0) munmap(base, lead);
    // The rest of the spare page goes back too, leaving exactly `size` bytes from `base + lead`,
    // which is what give_back_pixel_memory unmaps.
    if (kLargePage - lead > 0) munmap(base + lead + size, kLargePage - lead);
    // Only advice: where the system has no large pages the mapping works in small ones.
    madvise(base + lead, size, MADV_HUGEPAGE);
    return base + lead;
  }
#endif
  // calloc may answer a request for 0 bytes with null, which callers would take for failure, so
  // one byte is requested.
  return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

// `bytes` must be the number given to take_pixel_memory: it alone decides between munmap and free,
// and sets the length unmapped.
void give_back_pixel_memory(void* memory, [[maybe_unused]] std::size_t bytes) {
  if (memory == nullptr) return;
#ifndef SPIELKURS_PLAIN_PIXEL_MEMORY
  if (bytes >= kMappedFrom && bytes <= SIZE_MAX - 2 * kLargePage) {
    munmap(memory, mapped_size(bytes));
    return;
  }
#endif
  std::free(memory);
}

// Neither x nor y is checked against the view. The wider layouts go through memcpy because a row
// need not be aligned for them.
std::uint32_t get_pixel(const SurfaceView& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + x * bytes_per_pixel(s.format);
  switch (s.format) {
    case PixelFormat::Indexed8:
    case PixelFormat::Indexed4:
      return p[0];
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
    case PixelFormat::Indexed8:
    case PixelFormat::Indexed4:
      p[0] = static_cast<std::uint8_t>(value & pixel_mask(s.format));
      break;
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
  // Dividing before the conversion keeps the sign, so negative components wrap. For example, (255,
  // 128, 0) gives 31 * 2048 + 32 * 32 + 0 = 64512.
  if (f == PixelFormat::Rgb565) return u(red / 8) * 2048 + u(green / 4) * 32 + u(blue / 8);
  // Indexed layouts get the packed number cut down by the mask, not the nearest palette entry.
  return (u(red) * 65536 + u(green) * 256 + u(blue)) & (indexed(f) ? pixel_mask(f) : ~0u);
}

namespace {

// The order matters twice: it is the Indexed4 palette itself, and its two halves fill the ends of
// the 256-colour one.
constexpr Rgb kSixteen[16] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Entries 0-9 and 246-255 are fixed colours, 10-225 a 6 x 6 x 6 colour cube and 226-245 greys, so
// the constructor sets all 256.
struct Palette256 {
  Rgb colours[256];
  Palette256() {
    // The twenty fixed colours: the first eight of the sixteen and two of the display's own at
    // the bottom, two more and the last eight at the top.
    constexpr Rgb kLow[10] = {kSixteen[0],     kSixteen[1],    kSixteen[2], kSixteen[3],
                              kSixteen[4],     kSixteen[5],    kSixteen[6], kSixteen[7],
                              {192, 220, 192}, {166, 202, 240}};
    constexpr Rgb kHigh[10] = {{255, 251, 240}, {160, 160, 164}, kSixteen[8],  kSixteen[9],
                               kSixteen[10],    kSixteen[11],    kSixteen[12], kSixteen[13],
                               kSixteen[14],    kSixteen[15]};
    for (int i = 0; i < 10; ++i) {
      colours[i] = kLow[i];
      colours[246 + i] = kHigh[i];
    }
    for (int i = 0; i < 216; ++i) {
      const auto level = [](int l) { return static_cast<std::uint8_t>(l * 51); };
      // Blue changes fastest: i = 100 gives levels 2, 4, 4, hence (102, 204, 204).
      colours[10 + i] = {level(i / 36), level(i / 6 % 6), level(i % 6)};
    }
    for (int i = 0; i < 20; ++i) {
      // Adding 10 rounds the division by 21 to the nearest value; the greys run from 12 to 243,
      // leaving out black and white, which the cube already has.
      const auto g = static_cast<std::uint8_t>(((i + 1) * 255 + 10) / 21);
      colours[226 + i] = {g, g, g};
    }
  }
};

}  // namespace

const Rgb* palette(PixelFormat f) {
  static const Palette256 p256;
  if (f == PixelFormat::Indexed4) return kSixteen;
  if (f == PixelFormat::Indexed8) return p256.colours;
  return nullptr;
}

Rgb unpack_colour(PixelFormat f, std::uint32_t v) {
  if (indexed(f)) return palette(f)[v & pixel_mask(f)];
  if (f == PixelFormat::Rgb565) {
    // The top bits of each field are repeated below it so that the full range is reached: 31
    // becomes 255, 16 becomes 132 and 0 stays 0.
    const unsigned r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
    return {static_cast<std::uint8_t>((r5 << 3) | (r5 >> 2)),
            static_cast<std::uint8_t>((g6 << 2) | (g6 >> 4)),
            static_cast<std::uint8_t>((b5 << 3) | (b5 >> 2))};
  }
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

// Callers must use the returned view: it is `src` itself, with `dst` untouched, when no conversion
// is needed, and an empty view when `dst` does not match in size or format.
SurfaceView to_xrgb32(const SurfaceView& src, const SurfaceView& dst) {
  if (src.format == PixelFormat::Xrgb32) return src;
  if (dst.pixels == nullptr || dst.width != src.width || dst.height != src.height ||
      dst.format != PixelFormat::Xrgb32) {
    return {};
  }
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      const Rgb c = unpack_colour(src.format, get_pixel(src, x, y));
      put_pixel(dst, x, y, (static_cast<std::uint32_t>(c.r) << 16) | (c.g << 8) | c.b);
    }
  }
  return dst;
}

}  // namespace sk
