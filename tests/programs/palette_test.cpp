// Displays of 8 and 4 bits: images of the display's depth load byte for byte, a 24-bit one is
// refused, clearing and copies work on the pixel values, the effects leave them, and what is
// shown is those values through the fixed palette.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "pixels/surface.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

// An uncompressed BMP of `bits` (8 or 4) per pixel, bottom row first, with a grey colour table
// (which the runtime does not read: the indices are the pixels).
void write_indexed_bmp(const std::filesystem::path& path, int bits, int w, int h,
                       const std::vector<std::uint8_t>& indices) {
  const int colours = 1 << bits;
  const int row_bytes = (w * bits + 31) / 32 * 4;
  const int offset = 14 + 40 + colours * 4;
  std::vector<std::uint8_t> f(static_cast<std::size_t>(offset + row_bytes * h), 0);
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      f[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, static_cast<std::uint32_t>(offset));
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  f[26] = 1;
  f[28] = static_cast<std::uint8_t>(bits);
  for (int i = 0; i < colours; ++i) put32(54 + 4 * i, static_cast<std::uint32_t>(i * 0x010101));
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = f.data() + offset + (h - 1 - y) * row_bytes;
    for (int x = 0; x < w; ++x) {
      const std::uint8_t v = indices[static_cast<std::size_t>(y * w + x)];
      if (bits == 8) {
        row[x] = v;
      } else {
        row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (x % 2 == 0 ? v << 4 : v));
      }
    }
  }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

Rgb at(const Surface& s, int x, int y) {
  return unpack_colour(s.format(), get_pixel(s.view(), x, y));
}

TEST(Palettes, ASmallProgramOnDisplaysOfEightAndFourBits) {
  struct Case {
    const char* depth;
    PixelFormat format;
    std::uint8_t stripes[4];  // the image's four stripes, 5 columns each; the first is the key
  };
  const Case cases[] = {
      {"8", PixelFormat::Indexed8, {0, 249, 12, 255}},
      {"4", PixelFormat::Indexed4, {0, 9, 12, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    TempDir dir;
    std::vector<std::uint8_t> image(20 * 10);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 20; ++x) image[static_cast<std::size_t>(y * 20 + x)] = c.stripes[x / 5];
    }
    write_indexed_bmp(dir / (c.depth[0] == '8' ? "files/eight.bmp" : "files/four.bmp"),
                      c.depth[0] == '8' ? 8 : 4, 20, 10, image);
    write_bmp(dir / "files/true.bmp", solid(4, 4, 0x123456));
    const RunResult r =
        run_program(tool(c.depth[0] == '8' ? "palette_probe" : "palette_probe_4"), dir.path(), "",
                    {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
    // The program's own lines went to standard output, which run_program drops: the picture
    // and the status tell what happened.
    ASSERT_EQ(r.status, 0) << r.err;
    const Surface shown = read_capture(dir / "out/frame-000001.png");
    const Rgb* colours = palette(c.format);
    const Rgb green = colours[c.format == PixelFormat::Indexed8 ? 250 : 10];
    EXPECT_EQ(green, (Rgb{0, 255, 0}));
    for (int stripe = 0; stripe < 4; ++stripe) {
      const Rgb want = colours[c.stripes[stripe]];
      // The opaque copy shows every stripe, the key too; the keyed one leaves the key out.
      EXPECT_EQ(at(shown, 10 + 5 * stripe + 2, 15), want) << "opaque, stripe " << stripe;
      EXPECT_EQ(at(shown, 100 + 5 * stripe + 2, 15), stripe == 0 ? green : want)
          << "keyed, stripe " << stripe;
    }
    // The faded copy and the tint changed nothing, and the 24-bit image was refused.
    for (int x = 200; x < 350; ++x) EXPECT_EQ(at(shown, x, 15), green) << x;
    EXPECT_EQ(at(shown, 501, 11), green) << "the 24-bit image was loaded";
    EXPECT_EQ(at(shown, 799, 599), green);
  }
  // The palettes' fixed points: black first, white last, and the 8-bit cube's corners.
  EXPECT_EQ(palette(PixelFormat::Indexed8)[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(palette(PixelFormat::Indexed8)[255], (Rgb{255, 255, 255}));
  EXPECT_EQ(palette(PixelFormat::Indexed8)[10], (Rgb{0, 0, 0}));
  EXPECT_EQ(palette(PixelFormat::Indexed8)[225], (Rgb{255, 255, 255}));
  EXPECT_EQ(palette(PixelFormat::Indexed4)[15], (Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace sk::test
