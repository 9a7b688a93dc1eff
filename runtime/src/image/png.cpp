// PNG writing and reading through libpng's simplified interface.
#include "image/png.hpp"

#include <png.h>

#include <cstring>
#include <vector>

namespace sk {

bool write_png(const std::string& path, const SurfaceView& image, std::string* error) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = unpack_colour(image.format, get_pixel(image, x, y));
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), image.width * 3, nullptr)) {
    if (error) *error = png.message;
    return false;
  }
  return true;
}

std::optional<Surface> read_png(const std::string& path, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    if (error) *error = png.message;
    return std::nullopt;
  }
  png.format = PNG_FORMAT_BGRA;
  if (png.width > 32767 || png.height > 32767) {
    png_image_free(&png);
    if (error) *error = "image too large";
    return std::nullopt;
  }
  Surface out(static_cast<int>(png.width), static_cast<int>(png.height), PixelFormat::Xrgb32);
  if (!png_image_finish_read(&png, nullptr, out.data(), static_cast<png_int_32>(out.stride()),
                             nullptr)) {
    if (error) *error = png.message;
    return std::nullopt;
  }
  // Our 32-bit layout keeps the top byte zero.
  for (std::size_t i = 3; i < out.size_bytes(); i += 4) out.data()[i] = 0;
  return out;
}

}  // namespace sk
