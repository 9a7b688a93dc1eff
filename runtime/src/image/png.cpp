// PNG files: frames written fast enough to capture every one of a headless run, read back whole.
#include "image/png.hpp"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace sk {

namespace {

static_assert(std::endian::native == std::endian::little, "the row packing below assumes it");

// One row of any display layout as the PNG's red, green and blue bytes.
void row_to_rgb(const SurfaceView& image, int y, std::uint8_t* out) {
  const std::uint8_t* p = image.row(y);
  const int w = image.width;
  switch (image.format) {
    case PixelFormat::Xrgb32: {
      // 0x00RRGGBB byte-swapped and shifted is R, G, B in memory order (on the little-endian
      // machines this runs on); four such pixels are packed into 12 bytes, two stores a step.
      auto rgb = [](const std::uint8_t* q) {
        std::uint32_t v;
        std::memcpy(&v, q, 4);
        return __builtin_bswap32(v) >> 8;
      };
      int x = 0;
      for (; x + 4 <= w; x += 4, p += 16, out += 12) {
        const std::uint32_t a = rgb(p), b = rgb(p + 4), c = rgb(p + 8), d = rgb(p + 12);
        // Two stores of their own: one of 12 bytes from an array would be read back from the
        // stack across the array's element boundaries, which stalls store forwarding.
        const std::uint64_t first = a | (std::uint64_t{b} << 24) | (std::uint64_t{c} << 48);
        const std::uint32_t last = (c >> 16) | (d << 8);
        std::memcpy(out, &first, 8);
        std::memcpy(out + 8, &last, 4);
      }
      for (; x < w; ++x, p += 4, out += 3) {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
      break;
    }
    case PixelFormat::Indexed8:
    case PixelFormat::Indexed4: {
      const Rgb* colours = palette(image.format);
      const std::uint32_t mask = pixel_mask(image.format);
      for (int x = 0; x < w; ++x, ++p, out += 3) {
        const Rgb c = colours[*p & mask];
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
      }
      break;
    }
    case PixelFormat::Bgr24:
      for (int x = 0; x < w; ++x, p += 3, out += 3) {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
      break;
    case PixelFormat::Rgb565:
      // Each field widened the way unpack_colour does it: its top bits repeated below it.
      for (int x = 0; x < w; ++x, p += 2, out += 3) {
        const unsigned v = p[0] | (p[1] << 8);
        const unsigned r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
        out[0] = static_cast<std::uint8_t>((r5 << 3) | (r5 >> 2));
        out[1] = static_cast<std::uint8_t>((g6 << 2) | (g6 >> 4));
        out[2] = static_cast<std::uint8_t>((b5 << 3) | (b5 >> 2));
      }
      break;
  }
}

// libpng reports errors by a jump out of its call; the message is kept for the caller first.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Writes the whole file; false when libpng jumped back here from an error. Nothing in here
// lives across the jump: the caller owns every resource.
bool write_rows(png_structp png, png_infop info, std::FILE* file, const SurfaceView& image,
                std::uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  // A frame is written once and looked at rarely, so speed comes first. Measured on the lessons'
  // frames (kernels_bench's BM_CaptureFrame, and a sweep of filters, strategies and memory
  // levels): no row filter, whose per-byte pass costs more than it saves on flat colours; zlib's
  // fastest level, whose string matches still find the long runs of equal pixels; and a hash
  // table half the default size, since zlib slides the whole table every 32 KiB of input and
  // that, not the matching, is much of its time here. Smaller tables are faster still on the
  // lessons' frames but slower on pictures with nothing to compress, whose blocks shrink with
  // the table (and each block builds its codes anew).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_set_compression_mem_level(png, 7);
  png_set_compression_buffer_size(png, 1 << 17);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    row_to_rgb(image, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool write_png(const std::string& path, const SurfaceView& image, std::string* error) {
  if (image.empty()) {
    if (error) *error = "empty image";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
  bool ok = png != nullptr && info != nullptr && write_rows(png, info, file, image, row.data());
  if (!ok && message.empty()) message = "libpng could not start";
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    message = std::strerror(errno);
  }
  if (!ok) {
    // No half-written picture left to mistake for a frame; but only a plain file goes, never a
    // device or whatever else the path named (/dev/full, run as root).
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    if (error) *error = message;
  }
  return ok;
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
