// png_lines, the real program on the headless platform: a PNG sprite keyed by its alpha, steered
// within the screen, over a grid of lines and the trail of its last 16 places.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "raster/raster.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

constexpr int kShip = 32;
constexpr int kRight = 205, kLeft = 203, kUp = 200, kDown = 208, kEscape = 1;

// The fixture rocket: stripes of colour, and a ground of coloured pixels whose alpha (0, or 127
// at the edge of the key) makes them the key; alpha 128 is just enough to be drawn.
struct Pixel {
  std::uint32_t rgb;
  int alpha;
};
Pixel fixture_pixel(int x, int y) {
  const bool ground = (x - 16) * (x - 16) + (y - 16) * (y - 16) > 14 * 14;
  const auto rgb = static_cast<std::uint32_t>((x * 8) << 16 | (40 + y * 6) << 8 | 0x80);
  if (ground) return {0xFF00FF, x % 2 == 0 ? 0 : 127};
  return {rgb, (x + y) % 3 == 0 ? 128 : 255};
}

std::vector<std::uint8_t> fixture_png() {
  PngPicture picture{kShip, kShip, 6, 8, false, {}, {}, {}};
  for (int y = 0; y < kShip; ++y) {
    for (int x = 0; x < kShip; ++x) {
      const Pixel p = fixture_pixel(x, y);
      picture.samples.insert(
          picture.samples.end(),
          {static_cast<std::uint16_t>(p.rgb >> 16), static_cast<std::uint16_t>(p.rgb >> 8 & 0xFF),
           static_cast<std::uint16_t>(p.rgb & 0xFF), static_cast<std::uint16_t>(p.alpha)});
    }
  }
  return encode_png(picture);
}

// The sprite as the lesson draws it: 0 where the key leaves it out.
Surface fixture_sprite() {
  Surface s = solid(kShip, kShip, 0);
  for (int y = 0; y < kShip; ++y) {
    for (int x = 0; x < kShip; ++x) {
      const Pixel p = fixture_pixel(x, y);
      if (p.alpha >= 128) put_pixel(s.view(), x, y, p.rgb);
    }
  }
  return s;
}

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

using Point = std::pair<int, int>;

// What a pass draws with the rocket at (x, y) and the trail's places, oldest first.
Surface lines_picture(const Surface& sprite, int x, int y, const std::deque<Point>& trail) {
  Surface s = solid(800, 600, 0x000028);
  for (int gx = 0; gx < 800; gx += 50) raster::draw_line(s.view(), gx, 0, gx, 599, 0x283C6E);
  for (int gy = 0; gy < 600; gy += 50) raster::draw_line(s.view(), 0, gy, 799, gy, 0x283C6E);
  for (std::size_t i = 0; i + 1 < trail.size(); ++i) {
    raster::draw_line(s.view(), trail[i].first, trail[i].second, trail[i + 1].first,
                      trail[i + 1].second, 0xFFDC00);
  }
  for (int sy = 0; sy < kShip; ++sy) {
    for (int sx = 0; sx < kShip; ++sx) {
      const std::uint32_t v = get_pixel(sprite.view(), sx, sy);
      if (v != 0) put_pixel(s.view(), x + sx, y + sy, v);
    }
  }
  return s;
}

std::filesystem::path frame_file(const TempDir& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "out/frame-%06d.png", frame);
  return dir / name;
}

::testing::AssertionResult shows(const Surface& actual, const Surface& expected,
                                 const std::string& name) {
  if (actual.format() == expected.format() && actual.size_bytes() == expected.size_bytes() &&
      std::memcmp(actual.data(), expected.data(), actual.size_bytes()) == 0) {
    return ::testing::AssertionSuccess();
  }
  return same_picture(actual, expected, name);
}

TEST(PngLines, TheRocketFollowsTheKeysWithinTheScreenAndDrawsItsTrail) {
  struct Phase {
    int passes;
    bool right, left, up, down;
  };
  const Phase phases[] = {
      {110, true, false, false, true},  // to the bottom right corner (768, 568), and held there
      {3, true, true, false, false},    // right and left at once: 772 clamped to 768, less 4
      {40, false, true, true, false},   // up and to the left
      {2, false, false, false, false},  // still: the trail shrinks to the rocket's centre
      {160, false, true, false, true},  // down and to the left edge, and held there
  };
  std::string script;
  bool held[256] = {};
  int pass = 1, x = 384, y = 284;
  std::vector<Point> places = {{x, y}};  // places[n]: after pass n
  std::vector<std::deque<Point>> trails = {std::deque<Point>(16, {400, 300})};
  for (const Phase& ph : phases) {
    for (const auto& [key, want] : {std::pair{kRight, ph.right}, std::pair{kLeft, ph.left},
                                    std::pair{kUp, ph.up}, std::pair{kDown, ph.down}}) {
      if (held[key] != want) {
        script += "snapshot " + std::to_string(pass) + (want ? " down " : " up ") +
                  std::to_string(key) + "\n";
        held[key] = want;
      }
    }
    for (int i = 0; i < ph.passes; ++i, ++pass) {
      if (ph.right) x = std::min(x + 4, 768);
      if (ph.left) x = std::max(x - 4, 0);
      if (ph.up) y = std::max(y - 4, 0);
      if (ph.down) y = std::min(y + 4, 568);
      places.push_back({x, y});
      std::deque<Point> trail = trails.back();
      trail.pop_front();
      trail.push_back({x + 16, y + 16});
      trails.push_back(trail);
    }
  }
  script += "snapshot " + std::to_string(pass) + " down " + std::to_string(kEscape) + "\n";
  const int passes = pass;
  EXPECT_EQ(places[110], (Point{768, 568}));
  EXPECT_EQ(places[111], (Point{764, 568}));
  EXPECT_EQ(places[113], (Point{764, 568}));
  EXPECT_EQ(places[153], (Point{604, 408}));
  EXPECT_EQ(places[passes - 1], (Point{0, 568}));

  TempDir dir;
  write(dir / "files/schiff.png", fixture_png());
  const RunResult r =
      run_program("png_lines", dir.path(), script, {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;

  const Surface sprite = fixture_sprite();
  for (int p = 1; p < passes; ++p) {
    SCOPED_TRACE(testing::Message()
                 << "pass " << p << " at " << places[p].first << "," << places[p].second);
    ASSERT_TRUE(shows(read_capture(frame_file(dir, p + 1)),
                      lines_picture(sprite, places[p].first, places[p].second, trails[p]),
                      "lines_pass" + std::to_string(p)));
  }
}

TEST(PngLines, TheLessonsOwnRocketIsKeyedByItsAlpha) {
  // The lesson's own file, as the desktop and the page load it: its transparent ground is coloured,
  // and only its alpha leaves it out.
  TempDir dir;
  std::filesystem::create_directories(dir / "files");
  std::filesystem::copy(SPIELKURS_LESSONS_DIR "/png_lines/files/schiff.png", dir / "files");
  const RunResult r = run_program("png_lines", dir.path(), "snapshot 2 down 1\n",
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  const Surface shown = read_capture(frame_file(dir, 2));
  // The rocket is there: its hull's colour at its middle, the ground at its corner.
  EXPECT_EQ(get_pixel(shown.view(), 384 + 16, 284 + 20) & 0xFFFFFF, 0xDCDCEBu);
  EXPECT_EQ(get_pixel(shown.view(), 384 + 1, 284 + 1) & 0xFFFFFF, 0x000028u);
}

}  // namespace
}  // namespace sk::test
