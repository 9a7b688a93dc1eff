// Fuzz target: any byte string given to the PNG decoder, for each display layout it converts to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "image/bmp.hpp"
#include "image/png_decode.hpp"

namespace {

// A decoded image must have the display's layout and a size within the limits, and be readable
// in every row; a refusal must say why.
void check(std::span<const std::uint8_t> file, sk::PixelFormat display) {
  const sk::ImageFile r = sk::decode_png(file, display);
  if (!r.image) {
    if (r.error.empty()) std::abort();
    return;
  }
  const sk::Surface& img = *r.image;
  if (img.format() != display || img.width() <= 0 || img.height() <= 0) std::abort();
  if (img.width() > 32767 || img.height() > 32767) std::abort();
  if (static_cast<std::int64_t>(img.width()) * img.height() > sk::kMaxImagePixels) std::abort();
  const sk::SurfaceView v = img.view();
  const std::uint32_t mask = sk::pixel_mask(display);
  for (int y = 0; y < v.height; ++y) {
    if ((sk::get_pixel(v, v.width - 1, y) & ~mask) != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  for (sk::PixelFormat f :
       {sk::PixelFormat::Xrgb32, sk::PixelFormat::Bgr24, sk::PixelFormat::Rgb565,
        sk::PixelFormat::Indexed8, sk::PixelFormat::Indexed4}) {
    check(file, f);
  }
  return 0;
}
