// A picture's digest: 64 bits over its size and its colours, so that two runs can be compared
// frame by frame without writing their pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pixels/surface.hpp"

namespace sk {

// Reads colours as 32-bit values (red 16-23, green 8-15, blue 0-7; the top byte is not part of
// the colour and is left out), row after row. Two pictures of the same size and colours have the
// same digest whatever their stride or layout. Eight lanes multiply and add the colours in blocks
// of 256 and are stirred after each block, and all are mixed at the end so that every changed
// bit spreads over the whole result: pictures that differ share a digest by a chance of about
// 2^-64. The SSE2 and AVX2 paths give the plain path's digest bit for bit.
class PictureDigest {
 public:
  static constexpr int kBlock = 256;  // colours a block
  enum class Path : std::uint8_t { Plain, Sse2, Avx2, Best };

  explicit PictureDigest(Path path = Path::Best);
  // Adds `count` colours in order.
  void add(const std::uint32_t* colours, std::size_t count);
  // The digest of everything added, for a picture of this size.
  std::uint64_t finish(int width, int height) const;

  struct Lanes {
    std::uint64_t acc[8];
    std::uint64_t sum[8];
  };

 private:
  void blocks(const std::uint32_t* colours, std::size_t count);

  Path path_;
  Lanes lanes_;
  std::uint32_t pending_[kBlock] = {};
  int filled_ = 0;
  std::uint64_t count_ = 0;
};

// The digest of a view (an Xrgb32 view straight from its rows; other layouts by their colours).
std::uint64_t picture_digest(const SurfaceView& view,
                             PictureDigest::Path path = PictureDigest::Path::Best);

// "800x600 0123456789abcdef": the size and digest as a digest file's line gives them.
std::string digest_text(const SurfaceView& view);

}  // namespace sk
