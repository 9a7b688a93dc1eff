// Test support that needs no processes: temporary folders and fixture pictures (BMP and PNG files),
// for the unit tests here and in WebAssembly.
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "image/bmp.hpp"
#include "support.hpp"

namespace sk::test {

namespace {

// Folders not yet removed. A death test's child leaves through std::exit, which skips the
// destructors on its stack but runs the exit handlers: they remove what is left.
std::vector<std::filesystem::path>& live_dirs() {
  // Built on the first call and handed out by reference, so the constructor, the destructor and
  // the exit handler all change the same list.
  static std::vector<std::filesystem::path> dirs;
  return dirs;
}

// Setting SPIELKURS_TEST_KEEP, even to an empty value, leaves the folder for a look. The error
// code is taken and dropped because a destructor and an exit handler call this, where a filesystem
// exception would end the process.
void remove_dir(const std::filesystem::path& p) {
  std::error_code ec;
  if (std::getenv("SPIELKURS_TEST_KEEP") == nullptr) std::filesystem::remove_all(p, ec);
}

// Folders whose destructor has run are off the list already, so after an ordinary run this loop
// finds nothing.
void remove_live_dirs() {
  for (const auto& p : live_dirs()) remove_dir(p);
  live_dirs().clear();
}

}  // namespace

TempDir::TempDir() {
  // The list is made before the handler is registered, so that it outlives the handler.
  static const bool registered = (live_dirs(), std::atexit(remove_live_dirs), true);
  (void)registered;
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("spielkurs-test-" + std::to_string(rd()));
    // False means that a folder of this name exists, perhaps from a test process running beside
    // this one: another number is drawn. Other failures throw, so the loop cannot spin on a folder
    // that can't be written.
    if (std::filesystem::create_directory(path_)) break;
  }
  // Entered once the folder is known to be new, so the exit handler cannot remove one that
  // somebody else made.
  live_dirs().push_back(path_);
}

TempDir::~TempDir() {
  remove_dir(path_);
  auto& dirs = live_dirs();
  dirs.erase(std::remove(dirs.begin(), dirs.end(), path_), dirs.end());
}

// `value` goes to put_pixel unconverted, so it must already be a pixel of `format`.
Surface solid(int w, int h, std::uint32_t value, PixelFormat format) {
  Surface s(w, h, format);
  const SurfaceView v = s.view();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) put_pixel(v, x, y, value);
  }
  return s;
}

// `picture.samples` must hold height x width x samples per pixel values; the packing loop indexes
// it without a check.
std::vector<std::uint8_t> encode_png(const PngPicture& picture) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a fatal error by jumping back here, where setjmp then returns non-zero: the
  // structs are freed, the test fails and the caller gets no bytes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "the test's PNG could not be written";
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, std::size_t n) {
        // The pointer is the address of `out` given to png_set_write_fn. libpng delivers the file
        // in pieces, so each is appended.
        auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), picture.depth, picture.colour_type,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (const Rgb& c : picture.palette) colours.push_back({c.r, c.g, c.b});
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  std::vector<png_byte> alpha;
  png_color_16 key{};
  if (!picture.transparent.empty()) {
    if (picture.colour_type == 3) {
      for (std::uint16_t a : picture.transparent) alpha.push_back(static_cast<png_byte>(a));
      png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    } else {
      // One value fills both grey and red: libpng takes `gray` for a grey picture and the other
      // three for RGB. {7} gives grey 7, or red 7 with green and blue 0.
      key.gray = picture.transparent[0];
      key.red = picture.transparent[0];
      key.green = picture.transparent.size() > 1 ? picture.transparent[1] : 0;
      key.blue = picture.transparent.size() > 2 ? picture.transparent[2] : 0;
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  // Writes the chunks that precede the pixels, so palette and transparency must be set by now.
  png_write_info(png, info);
  const int per_pixel = picture.colour_type == 2   ? 3
                        : picture.colour_type == 4 ? 2
                        : picture.colour_type == 6 ? 4
                                                   : 1;
  const std::size_t row_samples = static_cast<std::size_t>(picture.width) * per_pixel;
  // Bits rounded up to whole bytes: 3 grey samples of 4 bits are 12 bits, (12 + 7) / 8 = 2 bytes.
  const std::size_t row_bytes = (row_samples * static_cast<std::size_t>(picture.depth) + 7) / 8;
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(picture.height),
                                          std::vector<png_byte>(row_bytes, 0));
  for (int y = 0; y < picture.height; ++y) {
    for (std::size_t i = 0; i < row_samples; ++i) {
      const std::uint16_t v = picture.samples[static_cast<std::size_t>(y) * row_samples + i];
      png_byte* row = rows[static_cast<std::size_t>(y)].data();
      if (picture.depth == 16) {
        // PNG stores the high byte first: 0x1234 becomes 0x12, 0x34.
        row[2 * i] = static_cast<png_byte>(v >> 8);
        row[2 * i + 1] = static_cast<png_byte>(v);
      } else if (picture.depth == 8) {
        row[i] = static_cast<png_byte>(v);
      } else {  // the leftmost sample in the highest bits
        const std::size_t bit = i * static_cast<std::size_t>(picture.depth);
        // At depth 2, sample 1 starts at bit 2 and moves left by 8 - 2 - 2 = 4, so 3 becomes 0x30.
        // The OR relies on rows that start as zeros and on samples that fit the depth.
        row[bit / 8] |= static_cast<png_byte>(v << (8 - picture.depth - bit % 8));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  // Takes all rows at once because libpng makes the Adam7 passes over them itself.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void write_bmp(const std::filesystem::path& path, const Surface& image) {
  std::filesystem::create_directories(path.parent_path());
  // On failure ASSERT_TRUE leaves this function, not the test that called it.
  ASSERT_TRUE(write_file(path.string(), encode_bmp24(image.view()))) << path;
}

}  // namespace sk::test
