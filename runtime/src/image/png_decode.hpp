// PNG files decoded into a surface of the display's format (libpng underneath), every size judged
// before the image is made.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "image/image_file.hpp"

namespace sk {

// The eight bytes every PNG file begins with.
constexpr std::size_t kPngSignatureBytes = 8;
inline bool has_png_signature(std::span<const std::uint8_t> head) {
  constexpr std::uint8_t kSignature[kPngSignatureBytes] = {0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1A, '\n'};
  return head.size() >= kPngSignatureBytes &&
         std::equal(kSignature, kSignature + kPngSignatureBytes, head.begin());
}

// Decodes a whole PNG file held in memory. Every colour type and depth is read; a pixel whose
// alpha is below 128 becomes 0, the colour key. On a display of 16 bits or more the colours are
// converted to it; on an 8- or 4-bit display only palette files whose indices fit it are read,
// their indices kept as they are (a transparent index becomes 0). Never reads outside `file`.
ImageFile decode_png(std::span<const std::uint8_t> file, PixelFormat display);

// The same decoding, read from `file` (at its start), whose size is `file_size` bytes.
ImageFile decode_png_file(std::FILE* file, std::int64_t file_size, PixelFormat display);

}  // namespace sk
