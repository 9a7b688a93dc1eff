// BMP files: decoding into a surface of the display's format, with every size and offset checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pixels/surface.hpp"

namespace sk {

// The largest image we decode: far beyond any course image, small enough never to exhaust memory.
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;
// Files larger than this are refused before they are read.
constexpr std::int64_t kMaxImageFileBytes = std::int64_t{1} << 30;

struct BmpHeader {
  std::uint32_t pixel_offset = 0;
  std::uint32_t header_size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: stored top row first
  std::uint16_t bits_per_pixel = 0;
  std::uint32_t compression = 0;
};

struct BmpResult {
  std::optional<Surface> image;  // set when the file loads
  std::string error;             // the plain reason when it does not
  BmpHeader header;              // as far as it could be read
};

// Decodes `file` for a display of `display` format. Never reads outside `file`.
BmpResult decode_bmp(std::span<const std::uint8_t> file, PixelFormat display);

// Reads a whole file, refusing ones that cannot be opened or are unreasonably large.
std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::string* error);

// Writes a bottom-up, uncompressed 24-bit BMP of the surface's colours.
std::vector<std::uint8_t> encode_bmp24(const SurfaceView& image);
bool write_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace sk
