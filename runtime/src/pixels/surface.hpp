// Surfaces as plain pixel views, and the owned surfaces the runtime keeps in system memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace sk {

// The pixel layouts of the display and of every sprite converted to it.
enum class PixelFormat : std::uint8_t {
  Rgb565,    // 16 bits: blue 0-4, green 5-10, red 11-15
  Bgr24,     // 24 bits: blue, green, red bytes
  Xrgb32,    // 32 bits: blue 0-7, green 8-15, red 16-23, top byte zero
  Indexed8,  // 8 bits: a byte a pixel, an index into the fixed 256-colour palette
  Indexed4,  // 4 bits: a byte a pixel holding 0 to 15, an index into the fixed 16-colour palette
};

constexpr bool indexed(PixelFormat f) {
  return f == PixelFormat::Indexed8 || f == PixelFormat::Indexed4;
}
constexpr int bytes_per_pixel(PixelFormat f) {
  return indexed(f) ? 1 : f == PixelFormat::Rgb565 ? 2 : f == PixelFormat::Bgr24 ? 3 : 4;
}
// The display depth of a layout: what the display was opened with, and what a file must have.
constexpr int bits_per_pixel(PixelFormat f) {
  return f == PixelFormat::Indexed4 ? 4 : bytes_per_pixel(f) * 8;
}
// The bits of a pixel value the layout keeps.
constexpr std::uint32_t pixel_mask(PixelFormat f) {
  return f == PixelFormat::Indexed4   ? 0x0F
         : f == PixelFormat::Indexed8 ? 0xFF
         : f == PixelFormat::Rgb565   ? 0xFFFF
                                      : 0xFFFFFF;
}

// A non-owning view of pixels; rows are `stride` bytes apart, top row first.
struct SurfaceView {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
  PixelFormat format = PixelFormat::Xrgb32;

  std::uint8_t* row(int y) const { return pixels + y * stride; }
  bool empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

// Pixel memory, zeroed: a page of a new surface comes fresh from the system and costs nothing until
// something is drawn on it; a surface of a megabyte or more (a display page) is taken in large
// pages where the system offers them, a few faults in place of hundreds.
void* take_pixel_memory(std::size_t bytes);
void give_back_pixel_memory(void* memory, std::size_t bytes);

// Elements made without a value are left as the memory came, zero: a surface's memory is sized
// once, when it is made.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    if (void* p = take_pixel_memory(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t n) { give_back_pixel_memory(p, n * sizeof(T)); }
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const {
    return true;
  }
};

// An image held in system memory, rows packed without padding, black (all zero) when made.
class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, PixelFormat format)
      : width_(width),
        height_(height),
        format_(format),
        data_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
              static_cast<std::size_t>(bytes_per_pixel(format))) {}

  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat format() const { return format_; }
  std::ptrdiff_t stride() const {
    return static_cast<std::ptrdiff_t>(width_) * bytes_per_pixel(format_);
  }
  bool empty() const { return data_.empty(); }
  std::uint8_t* data() { return data_.data(); }
  const std::uint8_t* data() const { return data_.data(); }
  std::size_t size_bytes() const { return data_.size(); }

  SurfaceView view() { return {data_.data(), width_, height_, stride(), format_}; }
  // Kernels take mutable views; a const surface is only ever read through one.
  SurfaceView view() const {
    return {const_cast<std::uint8_t*>(data_.data()), width_, height_, stride(), format_};
  }

 private:
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::Xrgb32;
  std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> data_;
};

// Reads and writes one pixel value of any layout (tests, font drawing, conversion).
std::uint32_t get_pixel(const SurfaceView& s, int x, int y);
void put_pixel(const SurfaceView& s, int x, int y, std::uint32_t value);

// The display's packing of a colour: 5-6-5 at 16 bits, red*65536 + green*256 + blue otherwise,
// kept to the bits the layout has (an 8-bit display keeps the low byte, blue).
std::uint32_t pack_colour(PixelFormat f, int red, int green, int blue);

// Red, green and blue (0-255 each, 5/6-bit fields widened) of a pixel value.
struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb unpack_colour(PixelFormat f, std::uint32_t value);

// The fixed palettes the indexed layouts show their pixels through: at 8 bits the 256 colours of
// such a display (the twenty fixed colours at 0 to 9 and 246 to 255, a cube of six levels of red,
// green and blue at 10 to 225, twenty greys at 226 to 245), at 4 bits the 16 standard colours.
const Rgb* palette(PixelFormat f);

// Converts any surface to 32-bit XRGB for showing or saving into `dst`, a 32-bit surface of the
// same size that the caller keeps (nothing is allocated here), and returns it; returns `src`
// itself when it is one, and an empty view when `dst` does not fit.
SurfaceView to_xrgb32(const SurfaceView& src, const SurfaceView& dst);

}  // namespace sk
