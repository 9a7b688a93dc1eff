// The text and shape rasterisers on plain surfaces: coverage, roundness, symmetry, clipping.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "raster/raster.hpp"
#include "support.hpp"

namespace sk::raster {
namespace {

constexpr std::uint32_t kInk = 0xABCDEF;

// The surface as rows of '#' (ink) and '.' (anything else), for inline expected pictures.
std::vector<std::string> picture(const Surface& s, std::uint32_t ink = kInk) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.height(); ++y) {
    std::string row;
    for (int x = 0; x < s.width(); ++x) row += get_pixel(s.view(), x, y) == ink ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

int count(const Surface& s, std::uint32_t value = kInk) {
  int n = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) n += get_pixel(s.view(), x, y) == value;
  }
  return n;
}

TEST(FillCircle, SmallDiscsAreRoundAndCoverTwiceTheRadius) {
  Surface s = test::solid(8, 8, 0);
  fill_circle(s.view(), 4, 4, 1, kInk);
  EXPECT_EQ(picture(s), (std::vector<std::string>{"........", "........", "........", "...##...",
                                                  "...##...", "........", "........", "........"}));
  s = test::solid(8, 8, 0);
  fill_circle(s.view(), 4, 4, 2, kInk);
  EXPECT_EQ(picture(s), (std::vector<std::string>{"........", "........", "...##...", "..####..",
                                                  "..####..", "...##...", "........", "........"}));
  s = test::solid(10, 10, 0);
  fill_circle(s.view(), 5, 5, 4, kInk);
  EXPECT_EQ(picture(s), (std::vector<std::string>{
                            "..........", "...####...", "..######..", ".########.", ".########.",
                            ".########.", ".########.", "..######..", "...####...", ".........."}));
}

TEST(FillCircle, TheLessonsDiscCoversTwentyTo179AndIsSymmetric) {
  Surface s = test::solid(400, 400, 0);
  fill_circle(s.view(), 100, 100, 80, kInk);
  const SurfaceView v = s.view();
  // 2 x radius pixels across, both ways: x - r to x + r - 1.
  for (int m : {99, 100}) {
    EXPECT_EQ(get_pixel(v, 20, m), kInk);
    EXPECT_EQ(get_pixel(v, 179, m), kInk);
    EXPECT_EQ(get_pixel(v, 19, m), 0u);
    EXPECT_EQ(get_pixel(v, 180, m), 0u);
    EXPECT_EQ(get_pixel(v, m, 20), kInk);
    EXPECT_EQ(get_pixel(v, m, 179), kInk);
    EXPECT_EQ(get_pixel(v, m, 19), 0u);
    EXPECT_EQ(get_pixel(v, m, 180), 0u);
  }
  // Round, not square: the corners of the bounding square stay empty.
  EXPECT_EQ(get_pixel(v, 20, 20), 0u);
  EXPECT_EQ(get_pixel(v, 179, 179), 0u);
  EXPECT_EQ(get_pixel(v, 44, 44), kInk);  // 56 from the centre along the diagonal: inside
  // Mirrored left-right, top-bottom and across the diagonal, it is the same disc.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      const bool in = get_pixel(v, x, y) == kInk;
      ASSERT_EQ(in, get_pixel(v, 199 - x, y) == kInk) << x << "," << y;
      ASSERT_EQ(in, get_pixel(v, x, 199 - y) == kInk) << x << "," << y;
      ASSERT_EQ(in, get_pixel(v, y, x) == kInk) << x << "," << y;
    }
  }
  // The area is that of a disc of radius 80 (pi r^2 = 20106), to within half a percent.
  EXPECT_NEAR(count(s), 20106, 100);
}

TEST(FillCircle, ClipsAndDrawsNothingWithoutARadius) {
  Surface s = test::solid(20, 20, 0);
  fill_circle(s.view(), 10, 10, 0, kInk);
  fill_circle(s.view(), 10, 10, -5, kInk);
  EXPECT_EQ(count(s), 0);
  fill_circle(s.view(), INT_MIN, INT_MAX, INT_MAX, kInk);  // far away: no pixel of it shows
  EXPECT_EQ(count(s), 0);
  fill_circle(s.view(), 0, 0, 10, kInk);  // a quarter of the disc shows
  Surface whole = test::solid(40, 40, 0);
  fill_circle(whole.view(), 20, 20, 10, kInk);
  EXPECT_EQ(count(s) * 4, count(whole));
  fill_circle(s.view(), 0, 0, INT_MAX, kInk);  // a huge disc covers everything
  EXPECT_EQ(count(s), 400);
}

TEST(FillBox, CoversWidthByHeightFromItsCornerClipped) {
  struct Case {
    const char* what;
    int x, y, w, h;
    int first_x, last_x, first_y, last_y;  // what should be covered; last < first: nothing
  };
  const Case cases[] = {
      {"inside", 2, 3, 4, 5, 2, 5, 3, 7},
      {"one pixel", 0, 0, 1, 1, 0, 0, 0, 0},
      {"zero width", 2, 2, 0, 5, 0, -1, 0, -1},
      {"negative height", 2, 2, 5, -5, 0, -1, 0, -1},
      {"over the left and top edges", -3, -2, 5, 4, 0, 1, 0, 1},
      {"over the right and bottom edges", 18, 17, 10, 10, 18, 19, 17, 19},
      {"beyond the right edge", 20, 0, 5, 5, 0, -1, 0, -1},
      {"ending at the left edge", -5, 0, 5, 5, 0, -1, 0, -1},
      {"no 32-bit wrap", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, -1, 0, -1},
      {"from far left to far right", INT_MIN, 0, INT_MAX, 1, 0, -1, 0, -1},
      {"covering all", -1000, -1000, INT_MAX, INT_MAX, 0, 19, 0, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface s = test::solid(20, 20, 0);
    fill_box(s.view(), c.x, c.y, c.w, c.h, kInk);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        const bool want = x >= c.first_x && x <= c.last_x && y >= c.first_y && y <= c.last_y;
        ASSERT_EQ(get_pixel(s.view(), x, y) == kInk, want) << x << "," << y;
      }
    }
  }
}

TEST(DrawText, GermanLettersAndThePlaceholderForMissingCodes) {
  // Windows-1252 bytes: a-umlaut, sharp s; 0x81 and 0x01 have no character.
  for (unsigned char code : {0xE4, 0xF6, 0xFC, 0xC4, 0xD6, 0xDC, 0xDF})
    EXPECT_TRUE(has_glyph(code)) << int(code);
  for (unsigned char code = 0x20; code < 0x7F; ++code) EXPECT_TRUE(has_glyph(code)) << int(code);
  for (unsigned char code : {0x00, 0x01, 0x0A, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
    EXPECT_FALSE(has_glyph(code)) << int(code);

  Surface s = test::solid(16, 16, 0);
  draw_text(s.view(), 0, 0, "\xE4\x81", kInk, std::nullopt);
  // The a-umlaut: two dots over an a.
  const std::vector<std::string> rows = picture(s);
  EXPECT_EQ(rows[2].substr(0, 8), "..#..#..");
  EXPECT_EQ(rows[13].substr(0, 8), "..###.#.");
  // The placeholder: a box one pixel thick, clearly not a blank.
  EXPECT_EQ(rows[2].substr(8), ".######.");
  EXPECT_EQ(rows[7].substr(8), ".#....#.");
  EXPECT_EQ(rows[13].substr(8), ".######.");
  // A line break is no line break: the next byte stays on the same line.
  EXPECT_EQ(text_width("a\nb"), 24);
}

TEST(DrawText, OpaqueBoxClippedAndTransparentText) {
  Surface s = test::solid(12, 20, 7);
  draw_text(s.view(), -4, 2, "KK", kInk, 0x111111u);
  // Columns 4 to 7 of the first K, then the second K from x 4; rows 2 to 17.
  const std::vector<std::string> ink = picture(s);
  EXPECT_EQ(ink[6], "..#..#....#.");
  EXPECT_EQ(ink[10], ".....##.....");
  EXPECT_EQ(count(s, 0x111111) + count(s), 12 * 16);
  EXPECT_EQ(count(s, 7), 12 * 4);  // rows 0, 1, 18 and 19 untouched
  Surface t = test::solid(8, 16, 7);
  draw_text(t.view(), 0, 0, "K", kInk, std::nullopt);
  EXPECT_EQ(count(t, 7) + count(t), 128);  // without paper, the box is left as it was
  EXPECT_GT(count(t, 7), 100);
  draw_text(t.view(), INT_MAX, INT_MIN, "KOLLISION", kInk, 0u);  // far away: nothing, no crash
  EXPECT_EQ(count(t, 0), 0);
}

}  // namespace
}  // namespace sk::raster
