// Picture digests: the SIMD paths give the plain path's digest; a digest sees every colour bit
// and the size, and nothing else (not the top byte, the stride or the layout).
#include "pixels/digest.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "support.hpp"

namespace sk {
namespace {

using Path = PictureDigest::Path;

Surface noise(int w, int h, unsigned seed) {
  Surface s(w, h, PixelFormat::Xrgb32);
  std::mt19937 random(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) put_pixel(s.view(), x, y, random() & 0xFFFFFF);
  }
  return s;
}

// Sizes around the block of 256 colours and its stripes of 16, and a display's.
const std::vector<std::pair<int, int>> kSizes = {{1, 1},   {15, 1},  {16, 1},   {17, 3},
                                                 {256, 1}, {255, 2}, {257, 1},  {16, 16},
                                                 {33, 31}, {640, 7}, {800, 600}};

TEST(PictureDigest, EveryPathGivesThePlainDigest) {
  for (const auto& [w, h] : kSizes) {
    const Surface s = noise(w, h, static_cast<unsigned>(w * 1000 + h));
    const std::uint64_t plain = picture_digest(s.view(), Path::Plain);
    EXPECT_EQ(picture_digest(s.view(), Path::Sse2), plain) << w << "x" << h;
    EXPECT_EQ(picture_digest(s.view(), Path::Avx2), plain) << w << "x" << h;
    EXPECT_EQ(picture_digest(s.view()), plain) << w << "x" << h;
  }
}

TEST(PictureDigest, FedInPiecesOfAnySizeItIsTheSame) {
  const Surface s = noise(100, 9, 7);
  const auto* colours = reinterpret_cast<const std::uint32_t*>(s.data());
  for (std::size_t piece : {1u, 3u, 16u, 255u, 256u, 257u, 900u}) {
    PictureDigest d;
    for (std::size_t i = 0; i < 900; i += piece)
      d.add(colours + i, std::min<std::size_t>(piece, 900 - i));
    EXPECT_EQ(d.finish(100, 9), picture_digest(s.view())) << piece;
  }
}

TEST(PictureDigest, EveryColourBitAtEveryPlaceChangesIt) {
  // 40 x 9: blocks, a partial block, and a last stripe that is partly padding.
  const Surface base = noise(40, 9, 3);
  std::set<std::uint64_t> seen = {picture_digest(base.view())};
  for (int y = 0; y < base.height(); ++y) {
    for (int x = 0; x < base.width(); ++x) {
      for (int bit : {0, 7, 8, 15, 16, 23}) {
        Surface s = noise(40, 9, 3);
        put_pixel(s.view(), x, y, get_pixel(s.view(), x, y) ^ (1u << bit));
        EXPECT_TRUE(seen.insert(picture_digest(s.view())).second) << x << "," << y << " " << bit;
      }
    }
  }
}

TEST(PictureDigest, TheSizeIsPartOfItButNotTheTopByteTheStrideOrTheLayout) {
  // The same 12 colours (all zero, where padding could hide them) as 12x1, 6x2, 4x3, 3x4, 1x12.
  std::set<std::uint64_t> shapes;
  for (const auto& [w, h] :
       std::vector<std::pair<int, int>>{{12, 1}, {6, 2}, {4, 3}, {3, 4}, {1, 12}}) {
    shapes.insert(picture_digest(test::solid(w, h, 0).view()));
  }
  EXPECT_EQ(shapes.size(), 5u);
  EXPECT_NE(picture_digest(test::solid(16, 1, 0).view()),
            picture_digest(test::solid(15, 1, 0).view()));

  const Surface s = noise(37, 5, 11);
  const std::uint64_t want = picture_digest(s.view());
  Surface topped = noise(37, 5, 11);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 37; ++x) {
      topped.data()[(y * 37 + x) * 4 + 3] = static_cast<std::uint8_t>(x * 7 + y);
    }
  }
  EXPECT_EQ(picture_digest(topped.view()), want);
  // Rows apart in a wider buffer, and an odd address for every row.
  std::vector<std::uint8_t> wide(5 * 153 + 1, 0xAB);
  for (int y = 0; y < 5; ++y) std::memcpy(wide.data() + 1 + y * 153, s.data() + y * 148, 148);
  const SurfaceView apart{wide.data() + 1, 37, 5, 153, PixelFormat::Xrgb32};
  EXPECT_EQ(picture_digest(apart, Path::Plain), want);
  EXPECT_EQ(picture_digest(apart), want);
  // The colours in 24 bits.
  Surface rgb(37, 5, PixelFormat::Bgr24);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 37; ++x) put_pixel(rgb.view(), x, y, get_pixel(s.view(), x, y));
  }
  EXPECT_EQ(picture_digest(rgb.view()), want);
  EXPECT_EQ(digest_text(s.view()).substr(0, 5), "37x5 ");
}

}  // namespace
}  // namespace sk
