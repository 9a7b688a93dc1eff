// The text and shape rasterisers on plain surfaces: coverage, roundness, symmetry, clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <span>
#include <string>
#include <utility>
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

// The edge of what is filled with kInk on `s`: filled pixels with a 4-neighbour that is not; a
// neighbour off the surface counts as not filled, so shapes under test keep a margin.
Surface edge_of(const Surface& s) {
  Surface e = test::solid(s.width(), s.height(), 0);
  auto filled = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < s.width() && y < s.height() && get_pixel(s.view(), x, y) == kInk;
  };
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      if (filled(x, y) &&
          !(filled(x - 1, y) && filled(x + 1, y) && filled(x, y - 1) && filled(x, y + 1))) {
        put_pixel(e.view(), x, y, kInk);
      }
    }
  }
  return e;
}

// A window of `s`: a view of its pixels from (x, y), w x h, drawn on as a surface of its own.
SurfaceView window_of(Surface& s, int x, int y, int w, int h) {
  SurfaceView v = s.view();
  v.pixels = v.row(y) + static_cast<std::ptrdiff_t>(x) * 4;
  v.width = w;
  v.height = h;
  return v;
}

// What `window` (at x, y of `whole`) should show: that part of `whole`, pixel by pixel.
::testing::AssertionResult window_matches(const Surface& whole, const Surface& window, int x,
                                          int y) {
  for (int j = 0; j < window.height(); ++j) {
    for (int i = 0; i < window.width(); ++i) {
      if (get_pixel(window.view(), i, j) != get_pixel(whole.view(), x + i, y + j)) {
        return ::testing::AssertionFailure() << "differs at (" << i << ", " << j << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

struct Shape {
  std::int64_t x, y, a, b;  // a box's corner and size, or a circle's centre, radius and nothing
};

TEST(Outlines, AreTheFillsEdgesWholeAndClipped) {
  const Shape boxes[] = {{20, 20, 1, 1}, {20, 20, 1, 9},   {20, 20, 2, 7},
                         {20, 20, 3, 3}, {15, 25, 40, 30}, {30, 30, 9, 2}};
  const Shape circles[] = {{40, 40, 1, 0}, {40, 40, 2, 0},  {40, 40, 3, 0},
                           {41, 39, 7, 0}, {50, 50, 20, 0}, {60, 60, 33, 0}};
  for (int kind = 0; kind < 2; ++kind) {
    for (const Shape& sh :
         kind == 0 ? std::span<const Shape>(boxes) : std::span<const Shape>(circles)) {
      SCOPED_TRACE(testing::Message() << (kind == 0 ? "box " : "circle ") << sh.x << "," << sh.y
                                      << " " << sh.a << " " << sh.b);
      Surface fill = test::solid(120, 120, 0), line = test::solid(120, 120, 0);
      if (kind == 0) {
        fill_box(fill.view(), sh.x, sh.y, sh.a, sh.b, kInk);
        outline_box(line.view(), sh.x, sh.y, sh.a, sh.b, kInk);
      } else {
        fill_circle(fill.view(), sh.x, sh.y, sh.a, kInk);
        outline_circle(line.view(), sh.x, sh.y, sh.a, kInk);
      }
      const Surface edge = edge_of(fill);
      EXPECT_EQ(picture(line), picture(edge));
      EXPECT_GT(count(line), 0);
      // Cut off by a smaller surface whose corner lies inside the shape, the outline is that
      // part of the whole edge: the surface's border draws no edge of its own.
      for (const auto& [wx, wy] : {std::pair{sh.x + 1, sh.y + 1}, std::pair{sh.x - 5, sh.y - 5}}) {
        Surface whole = test::solid(120, 120, 0);
        const int x0 = static_cast<int>(std::clamp<std::int64_t>(wx, 0, 100));
        const int y0 = static_cast<int>(std::clamp<std::int64_t>(wy, 0, 100));
        const SurfaceView part = window_of(whole, x0, y0, 20, 20);
        if (kind == 0) {
          outline_box(part, sh.x - x0, sh.y - y0, sh.a, sh.b, kInk);
        } else {
          outline_circle(part, sh.x - x0, sh.y - y0, sh.a, kInk);
        }
        Surface seen = test::solid(20, 20, 0);
        for (int j = 0; j < 20; ++j) {
          for (int i = 0; i < 20; ++i) put_pixel(seen.view(), i, j, get_pixel(part, i, j));
        }
        EXPECT_TRUE(window_matches(edge, seen, x0, y0));
        // Nothing outside the window.
        EXPECT_EQ(count(whole), count(seen));
      }
    }
  }
}

TEST(Outlines, NothingWithoutASizeAndNothingFarAway) {
  Surface s = test::solid(16, 16, 0);
  outline_box(s.view(), 2, 2, 0, 5, kInk);
  outline_box(s.view(), 2, 2, 5, -1, kInk);
  outline_circle(s.view(), 8, 8, 0, kInk);
  outline_circle(s.view(), 8, 8, INT_MIN, kInk);
  outline_box(s.view(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk);  // ends at -2, -2: off
  EXPECT_EQ(count(s), 0);
  // A huge circle around the surface: its edge is far outside, nothing inside is edge.
  outline_circle(s.view(), 8, 8, INT_MAX, kInk);
  EXPECT_EQ(count(s), 0);
  // A huge box through the surface: only its edge column at x 3 shows.
  outline_box(s.view(), 3, -1000, INT_MAX, INT_MAX, kInk);
  EXPECT_EQ(count(s), 16);
}

TEST(DrawLine, StepsAlongTheLongerAxisBothEndsIncluded) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0, 0, 7, 3, {"##......", "..##....", "....##..", "......##"}},
      {7, 3, 0, 0, {"##......", "..##....", "....##..", "......##"}},
      {1, 0, 2, 3, {".#......", ".#......", "..#.....", "..#....."}},
      {5, 2, 5, 2, {"........", "........", ".....#..", "........"}},
      {6, 1, 2, 1, {"........", "..#####.", "........", "........"}},
      {0, 3, 3, 0, {"...#....", "..#.....", ".#......", "#......."}},
      {-8, -2, 15, 3, {"####....", "....####", "........", "........"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    Surface s = test::solid(8, 4, 0);
    draw_line(s.view(), c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(picture(s), c.want);
  }
}

TEST(DrawLine, FarEndsCostNothingAndClipToTheSamePixels) {
  // The diagonal through the whole 32-bit plane crosses the surface on x == y.
  Surface s = test::solid(40, 30, 0);
  draw_line(s.view(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x)
      EXPECT_EQ(get_pixel(s.view(), x, y) == kInk, x == y) << x << "," << y;
  }
  // A line drawn on a window of a surface shows what the whole surface shows there.
  const int lines[][4] = {{-300, 7, 500, 53}, {13, -1000, 29, 900}, {100, 0, -20, 90}};
  for (const auto& l : lines) {
    Surface whole = test::solid(120, 120, 0), big = test::solid(120, 120, 0);
    draw_line(big.view(), l[0], l[1], l[2], l[3], kInk);
    const SurfaceView part = window_of(whole, 10, 20, 30, 40);
    draw_line(part, l[0] - 10, l[1] - 20, l[2] - 10, l[3] - 20, kInk);
    int inside = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 120; ++x) {
        const bool in = x >= 10 && x < 40 && y >= 20 && y < 60;
        const std::uint32_t want = in ? get_pixel(big.view(), x, y) : 0u;
        ASSERT_EQ(get_pixel(whole.view(), x, y), want) << x << "," << y;
        inside += in && want == kInk;
      }
    }
    EXPECT_GT(inside, 0);
  }
}

}  // namespace
}  // namespace sk::raster
