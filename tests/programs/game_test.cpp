// A first game run headless: the score counted by key presses in placed, coloured text, a
// transparent label, outlines and a line, the same ball from PNG and BMP, and the sound of each
// point in audio.wav at the first frame of its pass.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "audio/wav.hpp"
#include "raster/raster.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

constexpr int kBall = 24;
constexpr std::uint32_t kBackground = 0x004000, kRed = 0xFF0000, kYellow = 0xFFFF00,
                        kWhite = 0xFFFFFF;

// A ball on black: the corners are the key.
Surface ball() {
  Surface s = solid(kBall, kBall, 0);
  raster::fill_circle(s.view(), kBall / 2, kBall / 2, kBall / 2, 0x3366CC);
  raster::fill_circle(s.view(), kBall / 2 - 4, kBall / 2 - 4, 3, 0xFFFFFF);
  return s;
}

// The ball as an RGBA PNG whose key pixels are transparent, and not black: the alpha makes them
// the key.
std::vector<std::uint8_t> ball_png(const Surface& b) {
  PngPicture picture{kBall, kBall, 6, 8, false, {}, {}, {}};
  for (int y = 0; y < kBall; ++y) {
    for (int x = 0; x < kBall; ++x) {
      const std::uint32_t v = get_pixel(b.view(), x, y);
      if (v == 0) {
        picture.samples.insert(picture.samples.end(), {200, 10, 10, 40});
      } else {
        picture.samples.insert(picture.samples.end(), {static_cast<std::uint16_t>(v >> 16),
                                                       static_cast<std::uint16_t>(v >> 8 & 0xFF),
                                                       static_cast<std::uint16_t>(v & 0xFF), 255});
      }
    }
  }
  return encode_png(picture);
}

// The point's sound: 1000 frames, longer than a pass, at 48000 Hz mono.
std::vector<std::int16_t> point_sound() {
  std::vector<std::int16_t> s(1000);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(i * 23 % 20000 - 9000);
  return s;
}

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// What the game shows with `points` on the score.
Surface expected_picture(const Surface& b, int points) {
  Surface s = solid(800, 600, kBackground);
  for (int x : {100, 200}) {
    for (int y = 0; y < kBall; ++y) {
      for (int i = 0; i < kBall; ++i) {
        const std::uint32_t v = get_pixel(b.view(), i, y);
        if (v != 0) put_pixel(s.view(), x + i, 300 + y, v);
      }
    }
  }
  raster::draw_text(s.view(), 300, 40, "Punkte: " + std::to_string(points), kRed, kYellow);
  raster::draw_text(s.view(), 300, 70, "Leertaste", kRed, std::nullopt);
  raster::outline_box(s.view(), 500, 200, 120, 80, kWhite);
  raster::outline_circle(s.view(), 600, 450, 60, kWhite);
  raster::draw_line(s.view(), 0, 599, 799, 500, kWhite);
  return s;
}

TEST(FirstGame, CountsPressesShowsTheScoreAndPlaysEachPointAtItsPass) {
  TempDir dir;
  const Surface b = ball();
  write_bmp(dir / "files/ball.bmp", b);
  write(dir / "files/ball.png", ball_png(b));
  std::vector<std::int16_t> stereo;
  for (std::int16_t v : point_sound()) stereo.insert(stereo.end(), {v, v});
  write(dir / "files/punkt.wav", audio::encode_wav(stereo));
  // Space held over snapshots 3 to 5 is one point, pressed again at 8 another; Escape at 12.
  const RunResult r =
      run_program(tool("game_probe"), dir.path(),
                  "snapshot 3 down 57\nsnapshot 6 up 57\nsnapshot 8 down 57\nsnapshot 9 up 57\n"
                  "snapshot 12 down 1\n",
                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  ASSERT_EQ(r.status, 0) << r.err;

  EXPECT_TRUE(same_picture(read_capture(dir / "out/frame-000002.png"), expected_picture(b, 0),
                           "game-frame-2"));
  EXPECT_TRUE(same_picture(read_capture(dir / "out/frame-000007.png"), expected_picture(b, 1),
                           "game-frame-7"));
  EXPECT_TRUE(
      same_picture(read_capture(dir / "out/final.png"), expected_picture(b, 2), "game-final"));

  // Eleven passes of sound; the points came in passes 2 and 7 (counted from 0).
  std::ifstream in(dir / "out/audio.wav", std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  const audio::WavResult played = audio::decode_wav(file);
  ASSERT_TRUE(played.sound) << played.error;
  EXPECT_EQ(played.rate, 48000);
  ASSERT_EQ(played.sound->frames(), 11 * audio::kFramesPerPass);
  std::vector<std::int16_t> want(11 * audio::kFramesPerPass * 2, 0);
  for (int pass : {2, 7}) {
    std::copy(stereo.begin(), stereo.end(),
              want.begin() + static_cast<std::ptrdiff_t>(pass * audio::kFramesPerPass * 2));
  }
  EXPECT_EQ(played.sound->samples, want);
}

}  // namespace
}  // namespace sk::test
