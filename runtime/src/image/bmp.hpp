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

// The largest image we decode: far beyond any course image, small enough never to exhaust memory
// (8192 x 8192, 256 MiB at 32 bits). The loader makes the surface only after the file's real size
// is seen to hold every stored row, so memory follows what is on disk, not what the header claims.
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;
// Files larger than this are refused before they are read.
constexpr std::int64_t kMaxImageFileBytes = std::int64_t{1} << 30;
// The bytes of the file that the header check looks at: the file header, the 40-byte info header
// and the four masks of the bit fields that follow it (or are part of a longer header).
constexpr std::size_t kBmpHeaderBytes = 70;

// The compression field's values that are read: plain rows, and plain rows whose pixels keep
// their colours at the bit places that masks name (with or without a mask for alpha).
constexpr std::uint32_t kBmpPlain = 0, kBmpBitFields = 3, kBmpAlphaBitFields = 6;

struct BmpHeader {
  std::uint32_t pixel_offset = 0;
  std::uint32_t header_size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: stored top row first
  std::uint16_t bits_per_pixel = 0;
  std::uint32_t compression = 0;
  // Red, green, blue and alpha masks of a file with bit fields (alpha 0 when there is none).
  std::uint32_t masks[4] = {0, 0, 0, 0};
};

struct BmpResult {
  std::optional<Surface> image;  // set when the file loads
  std::string error;             // the plain reason when it does not
  BmpHeader header;              // as far as it could be read
  // The file itself could not be had (missing, a folder or device, too large, unreadable), as
  // opposed to a file whose content is refused.
  bool unreadable = false;
};

// Decodes `file` for a display of `display` format. Never reads outside `file`.
BmpResult decode_bmp(std::span<const std::uint8_t> file, PixelFormat display);

// Loads the BMP file at `path` for a display of `display` format, as the sprite table does: the
// header first, judged against the file's real size, then only the stored rows, a slice at a time
// straight into the image. Same decisions and pixels as decode_bmp of the whole file.
BmpResult load_bmp_file(const std::string& path, PixelFormat display);

// Reads a whole file, refusing ones that cannot be opened or are unreasonably large.
std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::string* error);

// Writes a bottom-up, uncompressed 24-bit BMP of the surface's colours.
std::vector<std::uint8_t> encode_bmp24(const SurfaceView& image);
bool write_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace sk
