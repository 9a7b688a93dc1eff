// Pixel kernels: clipping, packing, the blending table, fills and copies.
#include "pixels/kernels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "support.hpp"

namespace sk {
namespace {

struct ClipCase {
  int x, y, w, h;
  ClipRect want;  // empty when nothing shows
};

TEST(Clip, FollowsTheDrawingSteps) {
  const ClipCase cases[] = {
      {800, 0, 50, 40, {}},                          // x = W: nothing
      {0, 600, 50, 40, {}},                          // y = H: nothing
      {799, 0, 50, 40, {0, 0, 799, 0, 1, 40}},       // one column at the right edge
      {-50, 0, 50, 40, {}},                          // x = -w: nothing
      {-49, 0, 50, 40, {49, 0, 0, 0, 1, 40}},        // only the rightmost column, at the left edge
      {760, 580, 50, 40, {0, 0, 760, 580, 40, 20}},  // the top-left 40 x 20
      {-10, -10, 1000, 1000, {10, 10, 0, 0, 800, 600}},
      {0, -39, 50, 40, {0, 39, 0, 0, 50, 1}},
      {2147483647, 0, 50, 40, {}},  // far away, no overflow
      {-2147483647 - 1, 0, 50, 40, {}},
      {10, 10, 0, 5, {}},  // empty pictures draw nothing
  };
  for (const ClipCase& c : cases) {
    const ClipRect r = clip_to_target(800, 600, c.x, c.y, c.w, c.h);
    SCOPED_TRACE(::testing::Message()
                 << "at (" << c.x << ", " << c.y << ") size " << c.w << "x" << c.h);
    EXPECT_EQ(r.empty(), c.want.empty());
    if (!c.want.empty()) {
      EXPECT_EQ(r.src_x, c.want.src_x);
      EXPECT_EQ(r.src_y, c.want.src_y);
      EXPECT_EQ(r.dst_x, c.want.dst_x);
      EXPECT_EQ(r.dst_y, c.want.dst_y);
      EXPECT_EQ(r.width, c.want.width);
      EXPECT_EQ(r.height, c.want.height);
    }
  }
}

// A new surface is black whatever memory it got (fresh pages, or what a dirty surface gave back),
// and a copy holds every pixel: small ones and display-sized ones alike.
TEST(Surface, ComesBlackAndCopiesWhole) {
  for (const auto& [w, h, format] :
       {std::tuple{10, 3, PixelFormat::Bgr24}, std::tuple{800, 600, PixelFormat::Xrgb32},
        std::tuple{1280, 1024, PixelFormat::Indexed8}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    for (int round = 0; round < 2; ++round) {
      Surface s(w, h, format);
      ASSERT_EQ(s.size_bytes(), static_cast<std::size_t>(w) * h * bytes_per_pixel(format));
      const std::uint8_t* start = s.data();
      const std::uint8_t* end = start + s.size_bytes();
      EXPECT_EQ(std::find_if(start, end, [](std::uint8_t v) { return v != 0; }), end);
      std::memset(s.data(), 0x5A, s.size_bytes());
      s.data()[0] = 1;
      s.data()[s.size_bytes() - 1] = 2;
      const Surface copy = s;
      ASSERT_EQ(copy.size_bytes(), s.size_bytes());
      EXPECT_EQ(std::memcmp(copy.data(), s.data(), s.size_bytes()), 0);
    }
  }
}

TEST(Colour, PacksPerDepth) {
  EXPECT_EQ(pack_colour(PixelFormat::Xrgb32, 0, 255, 0), 65280u);
  EXPECT_EQ(pack_colour(PixelFormat::Rgb565, 0, 255, 0), 2016u);
  EXPECT_EQ(pack_colour(PixelFormat::Rgb565, 255, 255, 255), 65535u);
  EXPECT_EQ(pack_colour(PixelFormat::Bgr24, 1, 2, 3), 0x010203u);
  EXPECT_EQ(pack_colour(PixelFormat::Rgb565, 7, 3, 7), 0u);
}

TEST(BlendTable, HasTheDefiningValues) {
  const BlendTable& t = blend_table();
  EXPECT_EQ(t(255, 255), 256);
  EXPECT_EQ(t(254, 255), 254);
  EXPECT_EQ(t(128, 255), 128);
  EXPECT_EQ(t(255, 127), 128);
  EXPECT_EQ(t(200, 100), 79);
  EXPECT_EQ(t(255, 0), 1);
  EXPECT_EQ(t(254, 0), 0);
  EXPECT_EQ(t(255, 128), 129);
  for (int w = 0; w < 256; ++w) EXPECT_EQ(t(0, w), 0);
}

TEST(Fill, FillsEveryLayout) {
  for (PixelFormat f : {PixelFormat::Rgb565, PixelFormat::Bgr24, PixelFormat::Xrgb32}) {
    Surface s(7, 3, f);
    fill(s.view(), pack_colour(f, 0, 255, 0));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 7; ++x) EXPECT_EQ(get_pixel(s.view(), x, y), pack_colour(f, 0, 255, 0));
    }
  }
}

// A 3 x 2 sprite with one black (key) pixel, drawn opaque and keyed onto grey.
TEST(Copy, KeyedLeavesOutBlackOpaqueCopiesIt) {
  for (PixelFormat f : {PixelFormat::Rgb565, PixelFormat::Bgr24, PixelFormat::Xrgb32}) {
    Surface sprite(3, 2, f);
    const std::uint32_t red = pack_colour(f, 255, 0, 0), grey = pack_colour(f, 128, 128, 128);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) put_pixel(sprite.view(), x, y, red);
    }
    put_pixel(sprite.view(), 1, 0, 0);
    Surface keyed = test::solid(4, 4, grey, f), opaque = test::solid(4, 4, grey, f);
    copy_keyed(keyed.view(), sprite.view(), 1, 1, 0);
    copy_opaque(opaque.view(), sprite.view(), 1, 1);
    EXPECT_EQ(get_pixel(keyed.view(), 2, 1), grey);
    EXPECT_EQ(get_pixel(opaque.view(), 2, 1), 0u);
    EXPECT_EQ(get_pixel(keyed.view(), 1, 1), red);
    EXPECT_EQ(get_pixel(keyed.view(), 3, 2), red);
    EXPECT_EQ(get_pixel(keyed.view(), 0, 0), grey);
    EXPECT_EQ(get_pixel(keyed.view(), 0, 3), grey);
  }
}

TEST(Copy, ClipsAtEveryEdge) {
  // A 4 x 4 sprite numbered by position, drawn half off each corner of a 6 x 6 target.
  Surface sprite(4, 4, PixelFormat::Xrgb32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) put_pixel(sprite.view(), x, y, 0x100u + y * 4 + x);
  }
  for (auto [px, py] : {std::pair{-2, -2}, {4, -2}, {-2, 4}, {4, 4}}) {
    Surface target = test::solid(6, 6, 7);
    copy_opaque(target.view(), sprite.view(), px, py);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        const int sx = x - px, sy = y - py;
        const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
        EXPECT_EQ(get_pixel(target.view(), x, y), inside ? 0x100u + sy * 4 + sx : 7u)
            << "sprite at (" << px << ", " << py << "), pixel (" << x << ", " << y << ")";
      }
    }
  }
}

}  // namespace
}  // namespace sk
