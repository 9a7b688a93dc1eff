// sprite_steer, the real program on the headless platform, against pictures made by the rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "raster/font.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

constexpr int kW = 800, kH = 600;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr int kRight = 205, kLeft = 203, kUp = 200, kDown = 208, kEscape = 1;

// The fixture sprite: 120 x 120, wider and higher than 100 so that it reaches past the right and
// bottom edges at the bounds, with black (left out) stripes through which what lies below shows.
Surface fixture_sprite(int w = 120, int h = 120) {
  Surface s(w, h, PixelFormat::Xrgb32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool hole = (x / 10) % 3 == 1;
      put_pixel(s.view(), x, y,
                hole ? 0u : static_cast<std::uint32_t>((x * 2) << 16 | 0x40 << 8 | (y * 2)));
    }
  }
  return s;
}

// The expected picture of one pass: green, the word if the copies touch, fixed copy, steered copy.
// Written as plain 32-bit values, straight into the rows, to keep the long run's checks quick.
Surface lesson_picture(const Surface& sprite, int x, int y) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(kW) * kH, kGreen);
  auto at = [&p](int px, int py) -> std::uint32_t& {
    return p[static_cast<std::size_t>(py) * kW + px];
  };
  const int w = sprite.width(), h = sprite.height();
  const bool touch = x >= 200 - w && x <= 200 + w && y >= 200 - h && y <= 200 + h;
  if (touch) {
    const std::string word = "KOLLISION";
    for (int i = 0; i < static_cast<int>(word.size()); ++i) {
      const std::uint8_t* rows = raster::glyph_rows(static_cast<unsigned char>(word[i]));
      for (int r = 0; r < raster::kFontHeight; ++r) {
        for (int c = 0; c < 8; ++c) at(i * 8 + c, r) = (rows[r] >> (7 - c)) & 1 ? 0u : 0xFFFFFFu;
      }
    }
  }
  for (const auto& [px, py] : {std::pair{200, 200}, std::pair{x, y}}) {
    for (int sy = 0; sy < h && py + sy < kH; ++sy) {
      for (int sx = 0; sx < w && px + sx < kW; ++sx) {
        const std::uint32_t v = get_pixel(sprite.view(), sx, sy);
        if (v != 0) at(px + sx, py + sy) = v;
      }
    }
  }
  Surface out(kW, kH, PixelFormat::Xrgb32);
  std::memcpy(out.data(), p.data(), out.size_bytes());
  return out;
}

// same_picture, with a quick look first: equal pixels need no colour-by-colour walk.
::testing::AssertionResult shows(const Surface& actual, const Surface& expected,
                                 const std::string& name) {
  if (actual.format() == expected.format() && actual.size_bytes() == expected.size_bytes() &&
      std::memcmp(actual.data(), expected.data(), actual.size_bytes()) == 0) {
    return ::testing::AssertionSuccess();
  }
  return same_picture(actual, expected, name);
}

// Keys held over a number of passes.
struct Phase {
  int passes;
  bool right, left, up, down;
};

struct Place {
  int x, y;
  bool operator==(const Place&) const = default;
};

// The input script for the phases, then Escape; and the place after each pass by the rules.
std::string script_for(const std::vector<Phase>& phases, std::vector<Place>& places) {
  std::string script;
  bool held[256] = {};
  int pass = 1, x = 0, y = 0;
  places = {{0, 0}};  // places[n]: after pass n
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
      if (ph.right && (x += 5) > 700) x = 700;
      if (ph.left && (x -= 5) < 0) x = 0;
      if (ph.up && (y -= 5) < 0) y = 0;
      if (ph.down && (y += 5) > 500) y = 500;
      places.push_back({x, y});
    }
  }
  script += "snapshot " + std::to_string(pass) + " down " + std::to_string(kEscape) + "\n";
  return script;
}

std::filesystem::path frame_file(const TempDir& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "out/frame-%06d.png", frame);
  return dir / name;
}

TEST(SpriteSteer, TheSteeredCopyFollowsTheKeysAndTheWordShowsExactlyWhileTheyTouch) {
  const std::vector<Phase> phases = {
      {70, true, false, false, true},    // diagonal: right and down, from (0, 0) to (350, 350)
      {2, true, true, false, false},     // right and left in the middle: no movement
      {75, true, false, false, false},   // right up to the bound 700, and held there
      {2, true, true, false, false},     // right and left at 700: 705 clamped to 700, then 695
      {73, false, false, true, false},   // up to the bound 0, and held there
      {2, false, false, true, true},     // up and down at 0: -5 clamped to 0, then 5
      {142, false, true, false, false},  // left to the bound 0, and held there
      {102, false, false, false, true},  // down to the bound 500, and held there
      {2, false, false, true, true},     // up and down at 500: no movement
  };
  std::vector<Place> places;
  const std::string script = script_for(phases, places);
  const int passes = static_cast<int>(places.size()) - 1;
  // The places the rules give, at the ends of the phases.
  EXPECT_EQ(places[1], (Place{5, 5}));
  EXPECT_EQ(places[70], (Place{350, 350}));
  EXPECT_EQ(places[72], (Place{350, 350}));
  EXPECT_EQ(places[142], (Place{700, 350}));
  EXPECT_EQ(places[147], (Place{700, 350}));
  EXPECT_EQ(places[148], (Place{695, 350}));
  EXPECT_EQ(places[149], (Place{695, 350}));
  EXPECT_EQ(places[222], (Place{695, 0}));
  EXPECT_EQ(places[223], (Place{695, 5}));
  EXPECT_EQ(places[224], (Place{695, 5}));
  EXPECT_EQ(places[366], (Place{0, 5}));
  EXPECT_EQ(places[468], (Place{0, 500}));
  EXPECT_EQ(places[470], (Place{0, 500}));

  // Captured: the whole diagonal, where the copies meet and part, and the turns of the other
  // phases, where the bounds act (frame n + 1 shows pass n).
  const std::string frames = "1-75,141-152,219-227,364-369,466-" + std::to_string(passes + 1);
  TempDir dir;
  const Surface sprite = fixture_sprite();
  write_bmp(dir / "files/sprite.bmp", sprite);
  const RunResult r = run_program(
      "sprite_steer", dir.path(), script,
      {{"SPIELKURS_CAPTURE", (dir / "out").string()}, {"SPIELKURS_CAPTURE_FRAMES", frames}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;

  // Frame 1 shows the display as OpenDisplay left it; frame n + 1 shows pass n's drawing.
  EXPECT_TRUE(same_picture(read_capture(frame_file(dir, 1)), solid(kW, kH, 0), "steer_frame1"));
  int with_word = 0, compared = 0;
  for (int pass = 1; pass < passes; ++pass) {
    if (!std::filesystem::exists(frame_file(dir, pass + 1))) continue;
    ++compared;
    SCOPED_TRACE(testing::Message()
                 << "pass " << pass << " at " << places[pass].x << "," << places[pass].y);
    const Surface shown = read_capture(frame_file(dir, pass + 1));
    ASSERT_TRUE(shows(shown, lesson_picture(sprite, places[pass].x, places[pass].y),
                      "steer_pass" + std::to_string(pass)));
    with_word += get_pixel(shown.view(), 7, 0) == 0xFFFFFFu;  // the box's top right corner
  }
  EXPECT_EQ(compared, 74 + 12 + 9 + 6 + 5);
  // The copies touch from (80, 80) to (320, 320) on the diagonal: passes 16 to 64, corners
  // included; pass 15 at (75, 75) and pass 65 at (325, 325) show no word.
  EXPECT_EQ(with_word, 64 - 16 + 1);
  EXPECT_EQ(get_pixel(read_capture(frame_file(dir, 16)).view(), 7, 0), kGreen);
  EXPECT_EQ(get_pixel(read_capture(frame_file(dir, 17)).view(), 7, 0), 0xFFFFFFu);
  EXPECT_EQ(get_pixel(read_capture(frame_file(dir, 65)).view(), 7, 0), 0xFFFFFFu);
  EXPECT_EQ(get_pixel(read_capture(frame_file(dir, 66)).view(), 7, 0), kGreen);
  // The Escape pass's own drawing is never shown: the display closes on the last pass before it.
  EXPECT_FALSE(std::filesystem::exists(frame_file(dir, passes + 2)));
  EXPECT_TRUE(shows(read_capture(dir / "out/final.png"),
                    lesson_picture(sprite, places[passes].x, places[passes].y), "steer_final"));
}

TEST(SpriteSteer, ASpriteOf200By200TouchesFromTheFirstPass) {
  struct Case {
    int w, h;
    bool word;
  };
  for (const Case c : {Case{200, 200, true}, Case{199, 260, false}, Case{260, 199, false}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    TempDir dir;
    const Surface sprite = fixture_sprite(c.w, c.h);
    write_bmp(dir / "files/sprite.bmp", sprite);
    const RunResult r = run_program("sprite_steer", dir.path(), "snapshot 2 down 1\n",
                                    {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_picture(read_capture(frame_file(dir, 1)), solid(kW, kH, 0), "big_frame1"));
    const Surface shown = read_capture(frame_file(dir, 2));
    EXPECT_TRUE(same_picture(shown, lesson_picture(sprite, 0, 0), "big_frame2"));
    // The steered copy at (0, 0) covers the word but for its black stripes: x 10 to 19 show it.
    EXPECT_EQ(get_pixel(shown.view(), 15, 0) == 0xFFFFFFu, c.word);
  }
}

TEST(SpriteSteer, AwayFromTheDisplayTheLastSnapshotKeepsMovingTheCopy) {
  TempDir dir;
  const Surface sprite = fixture_sprite();
  write_bmp(dir / "files/sprite.bmp", sprite);
  // Right goes down in snapshot 1; the user switches away after snapshot 10 and back after 20.
  const RunResult r = run_program(
      "sprite_steer", dir.path(),
      "snapshot 1 down 205\nsnapshot 10 focus-lost\nsnapshot 20 focus-back\nsnapshot 24 down 1\n",
      {{"SPIELKURS_CAPTURE", (dir / "out").string()},
       {"SPIELKURS_CAPTURE_FRAMES", "10,11,20,22,23"}});
  ASSERT_EQ(r.status, 0) << r.err;
  // Frame 10 shows pass 9 at (45, 0); while away nothing new is shown.
  const Surface before = lesson_picture(sprite, 45, 0);
  for (int frame : {10, 11, 20}) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(
        shows(read_capture(frame_file(dir, frame)), before, "away_frame" + std::to_string(frame)));
  }
  // Back: the flip of pass 21 recovers and shows nothing new; pass 21 draws at 5 x 21 = 105,
  // the right key having acted in every pass away, and pass 22 at 110.
  EXPECT_TRUE(
      shows(read_capture(frame_file(dir, 22)), lesson_picture(sprite, 105, 0), "back_frame22"));
  EXPECT_TRUE(
      shows(read_capture(frame_file(dir, 23)), lesson_picture(sprite, 110, 0), "back_frame23"));
}

// The line of the first statement in this lesson that contains `text`.
int lesson_line(const std::string& text) {
  return test::lesson_line("sprite_steer", text);
}

TEST(SpriteSteer, ContactWhileTheSurfacesAreLostStopsOnTheNullOutput) {
  TempDir dir;
  write_bmp(dir / "files/sprite.bmp", fixture_sprite(200, 200));  // touching from the start
  const RunResult r = run_program("sprite_steer", dir.path(), "snapshot 2 focus-lost\n",
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("sprite_steer/main.cpp:" + std::to_string(lesson_line("BeginDrawing(")) +
                       ": The specified output is NULL (0 value)."),
            std::string::npos)
      << r.err;
  // Pass 3 finds the display gone at its flip, and its contact has no screen to write on.
  EXPECT_TRUE(std::filesystem::exists(frame_file(dir, 3)));
  EXPECT_FALSE(std::filesystem::exists(frame_file(dir, 4)));
}

TEST(SpriteSteer, AMissingOrUnusableImageStopsTheLessonAtItsLine) {
  {
    TempDir dir;
    const RunResult r = run_program("sprite_steer", dir.path(), "");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("sprite_steer/main.cpp:" + std::to_string(lesson_line("LoadSpriteFile(")) +
                         ": Sprite filename not found !"),
              std::string::npos)
        << r.err;
  }
  {
    // It loads as nothing, and the first use of sprite 0 is the collision test of pass 1.
    TempDir dir;
    std::filesystem::create_directories(dir / "files");
    std::ofstream(dir / "files/sprite.bmp") << "BM but nothing else";
    const RunResult r = run_program("sprite_steer", dir.path(), "",
                                    {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("sprite_steer/main.cpp:" + std::to_string(lesson_line("SpritesTouch(")) +
                         ": #Sprite object not initialized."),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(std::filesystem::exists(frame_file(dir, 1)));
    EXPECT_FALSE(std::filesystem::exists(frame_file(dir, 2)));
  }
}

}  // namespace
}  // namespace sk::test
