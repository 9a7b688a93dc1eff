// Image files by their signature: PNG files to the PNG decoder, BMP files to the BMP loader.
#include "image/image_file.hpp"

#include <bit>
#include <cstdio>
#include <filesystem>

#include "image/bmp.hpp"
#include "image/png_decode.hpp"

namespace sk {

namespace {

ImageFile from_bmp(const std::string& path, PixelFormat display) {
  BmpResult b = load_bmp_file(path, display);
  ImageFile res;
  res.image = std::move(b.image);
  res.error = std::move(b.error);
  res.unreadable = b.unreadable;
  if (res.image) {
    res.description = std::to_string(b.header.bits_per_pixel) + " bits per pixel";
    // Bit fields are named by their colours' widths, red first.
    if (b.header.compression == kBmpBitFields || b.header.compression == kBmpAlphaBitFields) {
      res.description += " in bit fields " + std::to_string(std::popcount(b.header.masks[0])) +
                         "-" + std::to_string(std::popcount(b.header.masks[1])) + "-" +
                         std::to_string(std::popcount(b.header.masks[2]));
    }
    res.description += b.header.height < 0 ? ", stored top row first" : ", stored bottom row first";
  }
  return res;
}

// Closes the file however the load ends.
struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f != nullptr) std::fclose(f);
  }
};

}  // namespace

ImageFile load_image_file(const std::string& path, PixelFormat display) {
  // Only a plain file of a sensible size is opened here; everything else (missing, a folder, a
  // pipe, too large) the BMP loader refuses with its reasons.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(st)) return from_bmp(path, display);
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > static_cast<std::uintmax_t>(kMaxImageFileBytes)) return from_bmp(path, display);
  File file{std::fopen(path.c_str(), "rb")};
  if (file.f == nullptr) return from_bmp(path, display);
  std::uint8_t head[kPngSignatureBytes] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file.f);
  if (got >= 2 && head[0] == 'B' && head[1] == 'M') return from_bmp(path, display);
  if (has_png_signature(std::span(head, got))) {
    std::rewind(file.f);
    return decode_png_file(file.f, static_cast<std::int64_t>(size), display);
  }
  ImageFile res;
  res.error = "not a BMP or PNG file (no \"BM\" or PNG signature)";
  return res;
}

}  // namespace sk
