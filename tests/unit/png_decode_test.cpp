// PNG files loaded as sprites: every colour type and depth, alpha as the colour key, the same
// picture as its BMP on every display, and files that must be refused.
#include "image/png_decode.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "image/bmp.hpp"
#include "image/image_file.hpp"
#include "support.hpp"

namespace sk {
namespace {

using test::PngSpec;

// A picture with every value of each channel somewhere, some black pixels among them.
Surface picture(int w, int h, std::uint32_t seed) {
  // The sequence of mt19937 for a given seed is fixed by the C++ standard, so a failure shows the
  // same picture on each run and platform.
  std::mt19937 rng(seed);
  Surface s(w, h, PixelFormat::Xrgb32);
  for (int y = 0; y < h; ++y) {
    // About one pixel in seven becomes black, the value that also serves as the colour key. The
    // others take a second draw, masked to 24 bits so that the unused top byte stays 0.
    for (int x = 0; x < w; ++x) put_pixel(s.view(), x, y, rng() % 7 == 0 ? 0 : rng() & 0xFFFFFF);
  }
  return s;
}

// Turns a surface into the description of an RGB PNG (colour type 2, 8 bits, not interlaced), with
// three samples a pixel, row by row from the top. Palette and transparency stay empty.
PngSpec rgb_of(const Surface& s) {
  PngSpec spec{s.width(), s.height(), 2, 8, false, {}, {}, {}};
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const Rgb c = unpack_colour(s.format(), get_pixel(s.view(), x, y));
      spec.samples.insert(spec.samples.end(), {c.r, c.g, c.b});
    }
  }
  return spec;
}

::testing::AssertionResult same_pixels(const Surface& a, const Surface& b) {
  // Must come before the loop, which reads b at the coordinates of a. Equal formats also make the
  // raw pixel values comparable.
  if (a.width() != b.width() || a.height() != b.height() || a.format() != b.format()) {
    return ::testing::AssertionFailure() << "sizes or layouts differ";
  }
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (get_pixel(a.view(), x, y) != get_pixel(b.view(), x, y)) {
        // Stops at the first difference, so that a wrong picture gives one message and not one for
        // each pixel.
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // test loads it. Binary mode keeps 0x0A bytes from being changed on Windows.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The BMP is the reference: the PNG from a file, the PNG under the wrong name and the PNG from
// memory are each compared with it in the same pixel format.
TEST(PngFile, LoadsAsTheSamePictureInBmpOnEveryDisplay) {
  test::TempDir dir;
  // The widths vary the padding of the BMP rows, which fill up to four bytes: 37 pixels are 111
  // bytes and get one more, 1 pixel is 3 bytes and gets one, 200 pixels are 600 bytes and get
  // none.
  for (const auto& [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{200, 3}}) {
    const Surface image = picture(w, h, static_cast<std::uint32_t>(w));
    test::write_bmp(dir / "bild.bmp", image);
    write(dir / "bild.png", test::encode_png(rgb_of(image)));
    // The name says nothing: a PNG under a BMP's name is still a PNG.
    write(dir / "png.bmp", test::encode_png(rgb_of(image)));
    for (PixelFormat f : {PixelFormat::Xrgb32, PixelFormat::Bgr24, PixelFormat::Rgb565}) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << " at " << bits_per_pixel(f));
      const ImageFile bmp = load_image_file((dir / "bild.bmp").string(), f);
      const ImageFile png = load_image_file((dir / "bild.png").string(), f);
      const ImageFile named = load_image_file((dir / "png.bmp").string(), f);
      // These stop the test on a failed load, because the images are dereferenced below.
      ASSERT_TRUE(bmp.image) << bmp.error;
      ASSERT_TRUE(png.image) << png.error;
      ASSERT_TRUE(named.image) << named.error;
      EXPECT_TRUE(same_pixels(*png.image, *bmp.image));
      EXPECT_TRUE(same_pixels(*named.image, *bmp.image));
      // The description tells of the file, not of the display, so it is the same for all three
      // formats.
      EXPECT_EQ(png.description, "PNG, RGB, 8 bits per sample");
      EXPECT_EQ(bmp.description, "24 bits per pixel, stored bottom row first");
      // From memory, as the fuzz target decodes: the same.
      const ImageFile memory = decode_png(test::encode_png(rgb_of(image)), f);
      ASSERT_TRUE(memory.image) << memory.error;
      EXPECT_TRUE(same_pixels(*memory.image, *bmp.image));
    }
  }
}

// Each colour type and depth of a 5 x 3 picture, interlaced and not, against the colours the
// samples stand for.
TEST(PngFile, EveryColourTypeAndDepth) {
  struct Case {
    int type, depth;
  };
  // The fifteen pairs that PNG allows. Type 0 is grey, 2 RGB, 3 palette, 4 grey with alpha and 6
  // RGB with alpha.
  const Case cases[] = {{0, 1}, {0, 2}, {0, 4},  {0, 8}, {0, 16}, {3, 1}, {3, 2}, {3, 4},
                        {3, 8}, {4, 8}, {4, 16}, {2, 8}, {2, 16}, {6, 8}, {6, 16}};
  const std::vector<Rgb> palette = {{0, 0, 0},     {255, 0, 0},    {0, 255, 0},     {0, 0, 255},
                                    {10, 20, 30},  {200, 100, 50}, {1, 2, 3},       {77, 88, 99},
                                    {128, 0, 128}, {5, 250, 5},    {250, 250, 250}, {9, 9, 9},
                                    {40, 40, 40},  {60, 0, 0},     {0, 60, 0},      {0, 0, 60}};
  // Small enough to leave an interlacing pass empty: the third pass of Adam7 starts in row 4, and
  // there are only rows 0 to 2. At 1 bit a row of five pixels also ends inside a byte.
  constexpr int kW = 5, kH = 3;
  for (const Case& c : cases) {
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.depth << " bits"
                                      << (interlaced ? ", interlaced" : ""));
      PngSpec spec{kW, kH, c.type, c.depth, interlaced, {}, {}, {}};
      if (c.type == 3) {
        // A palette may not have more entries than the depth can number: 2 at 1 bit, 4 at 2 bits,
        // 16 at 4 bits. At 8 bits the 16 colours above are all there is.
        spec.palette.assign(palette.begin(), palette.begin() + std::min(16, 1 << c.depth));
      }
      std::vector<std::uint32_t> want;
      const int top = (1 << std::min(c.depth, 8)) - 1;  // the largest sample at 8 bits or less
      for (int i = 0; i < kW * kH; ++i) {
        // A sample at 8 bits or less; 16-bit samples are it times 257, which read back exactly.
        const int v = (i * 37 + 11) % (top + 1);
        // For example 200 becomes 51400, which is 0xC8C8: both bytes are 200, so the reduction to
        // 8 bits gives 200 again.
        const auto wide = [&](int s) {
          return static_cast<std::uint16_t>(c.depth == 16 ? s * 257 : s);
        };
        // Stretches a short sample to the full range: at 2 bits the values 0, 1, 2, 3 become 0,
        // 85, 170, 255.
        const int grey = c.depth < 8 ? v * 255 / top : v;
        switch (c.type) {
          case 0:
            spec.samples.push_back(wide(v));
            // Multiplying by 0x010101 puts the grey into all three channels: 85 becomes 0x555555.
            want.push_back(static_cast<std::uint32_t>(grey * 0x010101));
            break;
          case 3: {
            // Matters at 8 bits, where v may exceed the 16 entries: for i = 2, v is 85 and the
            // index 5. At lower depths it changes nothing.
            const int index = v % static_cast<int>(spec.palette.size());
            spec.samples.push_back(static_cast<std::uint16_t>(index));
            const Rgb p = spec.palette[static_cast<std::size_t>(index)];
            want.push_back((std::uint32_t{p.r} << 16) | (p.g << 8) | p.b);
            break;
          }
          case 4: {
            // Alpha 127 is the key, 128 is kept.
            const int alpha = i % 3 == 0 ? 127 : i % 3 == 1 ? 128 : 255;
            // At 16 bits the two border values become 0x7F7F and 0x8080, so they stay on their own
            // sides of the limit.
            spec.samples.insert(spec.samples.end(), {wide(v), wide(alpha)});
            want.push_back(alpha < 128 ? 0 : static_cast<std::uint32_t>(v * 0x010101));
            break;
          }
          // Types 2 and 6 share this branch and differ only in the fourth sample.
          default: {
            // The channels come from different formulas, so that swapped ones show: v = 11 gives
            // 11, 244 and 77.
            const int r = v, g = 255 - v, b = (v * 7) % 256;
            spec.samples.insert(spec.samples.end(), {wide(r), wide(g), wide(b)});
            const int alpha = i % 4 == 0 ? 0 : i % 4 == 1 ? 127 : 200;
            if (c.type == 6) spec.samples.push_back(wide(alpha));
            want.push_back(c.type == 6 && alpha < 128
                               ? 0
                               : static_cast<std::uint32_t>((r << 16) | (g << 8) | b));
          }
        }
      }
      const ImageFile r = decode_png(test::encode_png(spec), PixelFormat::Xrgb32);
      ASSERT_TRUE(r.image) << r.error;
      for (int i = 0; i < kW * kH; ++i) {
        // The samples were written row by row, so i % kW is the column and i / kW the row.
        EXPECT_EQ(get_pixel(r.image->view(), i % kW, i / kW), want[static_cast<std::size_t>(i)])
            << "pixel " << i;
      }
    }
  }
}

TEST(PngFile, TransparentColoursAndEntriesAreTheKey) {
  // One transparent RGB value: those pixels are 0, the others stay.
  PngSpec rgb{3, 1, 2, 8, false, {10, 20, 30, 10, 20, 31, 0, 0, 0}, {}, {10, 20, 30}};
  ImageFile r = decode_png(test::encode_png(rgb), PixelFormat::Xrgb32);
  ASSERT_TRUE(r.image) << r.error;
  EXPECT_EQ(get_pixel(r.image->view(), 0, 0), 0u);
  // One step of blue away from the transparent 10, 20, 30, so it has to stay: the match is exact.
  EXPECT_EQ(get_pixel(r.image->view(), 1, 0), 0x0A141Fu);
  // A palette entry of alpha 100 is the key on a colour display and on an indexed one.
  PngSpec pal{4,
              1,
              3,
              4,
              false,
              {0, 1, 2, 3},
              {{9, 9, 9}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
              {255, 100, 128, 255}};
  r = decode_png(test::encode_png(pal), PixelFormat::Xrgb32);
  ASSERT_TRUE(r.image) << r.error;
  EXPECT_EQ(get_pixel(r.image->view(), 0, 0), 0x090909u);
  EXPECT_EQ(get_pixel(r.image->view(), 1, 0), 0u);
  // Alpha 128 is the lowest that is kept, while the entry with alpha 100 became 0.
  EXPECT_EQ(get_pixel(r.image->view(), 2, 0), 0x020202u);
  for (PixelFormat f : {PixelFormat::Indexed4, PixelFormat::Indexed8}) {
    r = decode_png(test::encode_png(pal), f);
    ASSERT_TRUE(r.image) << r.error;
    EXPECT_EQ(r.image->format(), f);
    const std::uint8_t* row = r.image->view().row(0);
    // Indexed surfaces hold palette numbers, one in each byte even for Indexed4. The transparent
    // entry 1 is stored as 0, and the others keep their numbers.
    EXPECT_EQ(std::vector<int>(row, row + 4), (std::vector<int>{0, 0, 2, 3}));
  }
}

TEST(PngFile, IndexedDisplaysTakePaletteFilesThatFit) {
  PngSpec eight{2, 1, 3, 8, false, {200, 17}, std::vector<Rgb>(256, Rgb{1, 2, 3}), {}};
  ImageFile r = decode_png(test::encode_png(eight), PixelFormat::Indexed8);
  ASSERT_TRUE(r.image) << r.error;
  // The index itself is stored, not a colour; all 256 entries have the same colour here, so only
  // the index can tell the pixels apart.
  EXPECT_EQ(r.image->view().row(0)[0], 200);
  EXPECT_EQ(r.image->view().row(0)[1], 17);
  r = decode_png(test::encode_png(eight), PixelFormat::Indexed4);
  EXPECT_FALSE(r.image);
  // The limit in the message follows the display: 4 bits here, 8 in the RGB case below.
  EXPECT_EQ(r.error, "palette PNG of 8 bits: this display takes palette PNG files of up to 4 bits");
  PngSpec rgb{1, 1, 2, 8, false, {1, 2, 3}, {}, {}};
  r = decode_png(test::encode_png(rgb), PixelFormat::Indexed8);
  EXPECT_FALSE(r.image);
  EXPECT_EQ(r.error, "RGB PNG of 8 bits: this display takes palette PNG files of up to 8 bits");
}

// Big-endian 32-bit value into `f` at `at`.
void put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
  // Writes the highest byte first: 20000 is 0x4E20 and becomes 00 00 4E 20. The vector must
  // already reach past at + 3, as nothing is appended.
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

TEST(PngFile, CutShortBrokenAndOversizedFilesAreRefused) {
  const std::vector<std::uint8_t> good = test::encode_png(rgb_of(picture(64, 64, 3)));
  // Shows that the unchanged file loads, so each refusal below comes from the change made to it.
  ASSERT_TRUE(decode_png(good, PixelFormat::Xrgb32).image);
  // Cut anywhere: refused with a reason, never a crash.
  for (std::size_t n = 0; n < good.size(); n += n < 64 ? 1 : 97) {
    // Starts with an empty file. The first 64 lengths are tried one by one, which covers each cut
    // through the 8-byte signature and the 25-byte IHDR chunk; after that steps of 97 keep the
    // test quick.
    const ImageFile r = decode_png(std::span(good).first(n), PixelFormat::Xrgb32);
    EXPECT_FALSE(r.image) << n;
    EXPECT_FALSE(r.error.empty()) << n;
  }
  // One byte of the rows changed: the chunk's checksum no longer fits.
  std::vector<std::uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  EXPECT_FALSE(decode_png(flipped, PixelFormat::Xrgb32).image);
  // A tiny file that claims 20000 x 3000 pixels is refused before anything of that size is made.
  struct Header {
    std::uint32_t width, height;
    const char* reason;
  };
  // Each size meets a different check. 40000 is over the side limit, while 30000 x 30000 is within
  // it on both sides but has 900 million pixels. 20000 x 3000 passes both and fails because so
  // small a file cannot hold its rows.
  const Header headers[] = {
      {20000, 3000, "rows cut short: 20000 x 3000 needs more compressed data than the"},
      {40000, 10, "size 40000 x 10 beyond the sprite limit of 32767 pixels a side"},
      {0, 10, "width 0"},
      {30000, 30000, "size 30000 x 30000 too large"},
  };
  for (const Header& h : headers) {
    std::vector<std::uint8_t> lie = good;
    // Width and height stand at bytes 16 and 20, after the signature (8), the chunk length (4) and
    // its type (4). The IHDR checksum is not renewed, so the reasons expected here also show that
    // the size is judged before a checksum error is reported.
    put32(lie, 16, h.width);
    put32(lie, 20, h.height);
    const ImageFile r = decode_png(lie, PixelFormat::Xrgb32);
    EXPECT_FALSE(r.image);
    // rfind from position 0 can match only at the very start, so this compares the beginning of
    // the message.
    EXPECT_EQ(r.error.rfind(h.reason, 0), 0u) << r.error;
  }
  // A wrong IHDR checksum: libpng's reason.
  std::vector<std::uint8_t> crc = good;
  // The 13 bytes of IHDR data end at byte 28, so byte 29 is the first of its checksum; the size
  // stays valid.
  crc[29] ^= 1;
  const ImageFile r = decode_png(crc, PixelFormat::Xrgb32);
  EXPECT_FALSE(r.image);
  // Only our own prefix is compared, as the wording after it belongs to libpng.
  EXPECT_EQ(r.error.rfind("refused by the PNG reader: ", 0), 0u) << r.error;
}

TEST(PngFile, NeitherSignatureIsSaidSo) {
  test::TempDir dir;
  std::ofstream(dir / "text.bmp") << "Hallo Welt\n";
  const ImageFile r = load_image_file((dir / "text.bmp").string(), PixelFormat::Xrgb32);
  EXPECT_FALSE(r.image);
  EXPECT_EQ(r.error, "not a BMP or PNG file (no \"BM\" or PNG signature)");
  // The file could be read and is refused for its content, which the result keeps apart from a
  // file that cannot be read.
  EXPECT_FALSE(r.unreadable);
}

}  // namespace
}  // namespace sk
