// PNG files: what write_png writes, read_png gives back exactly, from every display layout.
#include "image/png.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support.hpp"

namespace sk {
namespace {

// Random colours in runs of random length, as frames have them, with single pixels between.
Surface frame_like(int w, int h, PixelFormat f, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Surface s(w, h, f);
  // Keeps each value within the bits the format stores: 16 for Rgb565, 24 for the others, so the
  // top byte of an Xrgb32 pixel stays zero.
  const std::uint32_t mask = f == PixelFormat::Rgb565 ? 0xFFFFu : 0xFFFFFFu;
  std::uint32_t v = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // A new colour is drawn for one pixel in four on average; otherwise the last one carries on,
      // across row ends too. Pixels before the first draw are 0.
      if (rng() % 4 == 0) v = rng() & mask;
      put_pixel(s.view(), x, y, v);
    }
  }
  return s;
}

TEST(Png, GivesBackEveryPixelOfEveryLayout) {
  // Widths around the four-pixel steps of the row packing, a tall one and a single pixel.
  const struct {
    int w, h;
  } sizes[] = {{800, 600}, {1, 1}, {3, 5}, {4, 2}, {5, 3}, {7, 9}, {2, 300}};
  test::TempDir dir;
  std::uint32_t seed = 1;
  for (const PixelFormat f : {PixelFormat::Xrgb32, PixelFormat::Rgb565, PixelFormat::Bgr24}) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(::testing::Message()
                   << size.w << "x" << size.h << ", " << bits_per_pixel(f) << " bits");
      // Each of the 21 pairs of layout and size gets its own seed, 1 to 21, so a failure repeats
      // with the same picture.
      const Surface image = frame_like(size.w, size.h, f, seed++);
      // The name stays the same, so every write after the first must replace an older picture, as
      // 1x1 does after 800x600.
      const std::string path = (dir / "frame.png").string();
      std::string error;
      ASSERT_TRUE(write_png(path, image.view(), &error)) << error;
      const std::optional<Surface> back = read_png(path, &error);
      ASSERT_TRUE(back) << error;
      ASSERT_EQ(back->width(), size.w);
      ASSERT_EQ(back->height(), size.h);
      int differing = 0;
      for (int y = 0; y < size.h; ++y) {
        for (int x = 0; x < size.w; ++x) {
          // Both sides are unpacked to Rgb first: the picture read back is Xrgb32 whatever `f`
          // was, so raw pixel values would not compare.
          const Rgb want = unpack_colour(f, get_pixel(image.view(), x, y));
          const Rgb got = unpack_colour(PixelFormat::Xrgb32, get_pixel(back->view(), x, y));
          // `differing` goes up only on a mismatch, and only the first is reported.
          if (want != got && differing++ == 0) {
            ADD_FAILURE() << "first differing pixel (" << x << ", " << y << ")";
          }
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST(Png, AFailedWriteSaysWhyAndLeavesNoFile) {
  test::TempDir dir;
  const Surface image = frame_like(8, 8, PixelFormat::Xrgb32, 3);
  std::string error;
  EXPECT_FALSE(write_png((dir / "no such folder" / "frame.png").string(), image.view(), &error));
  EXPECT_FALSE(error.empty());
  // Emptied so that the first failure's message cannot satisfy the second check.
  error.clear();
  const std::string path = (dir / "empty.png").string();
  EXPECT_FALSE(write_png(path, SurfaceView{}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Png, ABrokenFileIsRefusedWithAReason) {
  test::TempDir dir;
  const Surface image = frame_like(40, 30, PixelFormat::Xrgb32, 4);
  const std::string path = (dir / "frame.png").string();
  ASSERT_TRUE(write_png(path, image.view()));
  // Half the file keeps the PNG signature, so the refusal has to come from the missing rest.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  std::string error;
  EXPECT_FALSE(read_png(path, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace sk
