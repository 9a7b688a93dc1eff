// Fuzz target: any byte string given to the BMP decoder, for each display layout it converts to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "image/bmp.hpp"

namespace {

// A decoded image must agree with its header and be readable in every pixel; a refusal must
// say why. Anything else is a fault worth stopping on.
void check(std::span<const std::uint8_t> file, sk::PixelFormat display) {
  const sk::BmpResult r = sk::decode_bmp(file, display);
  if (!r.image) {
    if (r.error.empty()) std::abort();
    return;
  }
  const sk::Surface& img = *r.image;
  const std::int64_t h = r.header.height;
  if (img.width() != r.header.width || img.height() != (h < 0 ? -h : h)) std::abort();
  if (img.format() != display || img.width() <= 0 || img.height() <= 0) std::abort();
  if (static_cast<std::int64_t>(img.width()) * img.height() > sk::kMaxImagePixels) std::abort();
  const sk::SurfaceView v = img.view();
  volatile std::uint32_t sink = 0;
  for (int y = 0; y < v.height; ++y) sink = sink ^ sk::get_pixel(v, v.width - 1, y);
  (void)sink;
  // An indexed display's pixel names a colour of its palette: at 4 bits one of 16.
  if (sk::indexed(display)) {
    for (int y = 0; y < v.height; ++y) {
      for (int x = 0; x < v.width; ++x) {
        if (sk::get_pixel(v, x, y) > sk::pixel_mask(display)) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  check(file, sk::PixelFormat::Xrgb32);
  check(file, sk::PixelFormat::Bgr24);
  check(file, sk::PixelFormat::Rgb565);
  check(file, sk::PixelFormat::Indexed8);
  check(file, sk::PixelFormat::Indexed4);
  return 0;
}
