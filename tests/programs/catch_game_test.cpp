// catch_game, the real program on the headless platform, played by the test: a player that
// steers the basket under each star catches seven (the stars falling faster after the third and
// the sixth), then lets three fall to the end of the game, starts a new one with Space and
// catches one more. The frames around every event and a sample of the others against pictures
// the rules give, and audio.wav sample for sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/wav.hpp"
#include "raster/raster.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

constexpr int kLeft = 203, kRight = 205, kSpace = 57, kEscape = 1;
constexpr int kColumns[] = {88, 600, 320, 720, 40, 480, 200, 640, 360, 120};
constexpr int kPass = audio::kFramesPerPass;

// The game's state by the rules of the lesson.
struct Game {
  int basket_x = 368, star_x = 0, star_y = 0, speed = 5, next = 0, caught = 0, lives = 3;
  void new_star() {
    star_x = kColumns[next];
    next = (next + 1) % 10;
    star_y = -24;
  }
  void start() {
    *this = Game{};
    new_star();
  }
};

enum class Event { none, caught, lost, started };

// One pass with the keys held; what happened in it.
Event step(Game& g, bool left, bool right, bool space_went_down) {
  if (g.lives == 0) {
    if (!space_went_down) return Event::none;
    g.start();
    return Event::started;
  }
  if (left && g.basket_x > 0) g.basket_x -= 8;
  if (right && g.basket_x < 736) g.basket_x += 8;
  g.star_y += g.speed;
  // The two rectangles touch, edges included: the star 24 x 24, the basket 64 x 32 at row 540.
  if (g.star_x <= g.basket_x + 64 && g.star_x + 24 >= g.basket_x && g.star_y <= 540 + 32 &&
      g.star_y + 24 >= 540) {
    if (++g.caught % 3 == 0) ++g.speed;
    g.new_star();
    return Event::caught;
  }
  if (g.star_y >= 600) {
    --g.lives;
    g.new_star();
    return Event::lost;
  }
  return Event::none;
}

// Fixture pictures as PNG with a transparent ground, and the surfaces they load as.
Surface fixture(int w, int h, std::uint32_t base) {
  Surface s = solid(w, h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((x + y) % 5 != 0 && x != 0)
        put_pixel(s.view(), x, y, base + static_cast<std::uint32_t>(x * 3 + y));
    }
  }
  return s;
}
std::vector<std::uint8_t> as_png(const Surface& s) {
  PngPicture picture{s.width(), s.height(), 6, 8, false, {}, {}, {}};
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const std::uint32_t v = get_pixel(s.view(), x, y);
      picture.samples.insert(
          picture.samples.end(),
          {static_cast<std::uint16_t>(v >> 16 & 0xFF), static_cast<std::uint16_t>(v >> 8 & 0xFF),
           static_cast<std::uint16_t>(v & 0xFF), static_cast<std::uint16_t>(v == 0 ? 0 : 255)});
    }
  }
  return encode_png(picture);
}

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void keyed(const SurfaceView& on, const Surface& sprite, int x, int y) {
  for (int sy = 0; sy < sprite.height(); ++sy) {
    for (int sx = 0; sx < sprite.width(); ++sx) {
      const std::uint32_t v = get_pixel(sprite.view(), sx, sy);
      if (v != 0 && x + sx >= 0 && y + sy >= 0 && x + sx < 800 && y + sy < 600) {
        put_pixel(on, x + sx, y + sy, v);
      }
    }
  }
}

Surface game_picture(const Game& g, const Surface& basket, const Surface& star) {
  Surface s = solid(800, 600, 0x0A1432);
  if (g.lives > 0) keyed(s.view(), star, g.star_x, g.star_y);
  keyed(s.view(), basket, g.basket_x, 540);
  raster::draw_line(s.view(), 0, 572, 799, 572, 0x5AA05A);
  for (int i = 0; i < 3; ++i) {
    if (i < g.lives)
      raster::fill_circle(s.view(), 770 - i * 28, 24, 10, 0xFF3C3C);
    else
      raster::outline_circle(s.view(), 770 - i * 28, 24, 10, 0xFF3C3C);
  }
  raster::draw_text(s.view(), 16, 16, "PUNKTE: " + std::to_string(g.caught), 0xFFFFFF,
                    std::nullopt);
  if (g.lives == 0) {
    raster::outline_box(s.view(), 260, 270, 280, 60, 0xFFFFFF);
    raster::draw_text(s.view(), 352, 282, "SPIEL VORBEI", 0xFFFFFF, std::nullopt);
    raster::draw_text(s.view(), 312, 302, "LEERTASTE: NEUES SPIEL", 0xFFFFFF, std::nullopt);
  }
  return s;
}

std::vector<std::int16_t> tone(int frames, int step) {
  std::vector<std::int16_t> t;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>((i * step) % 16000 - 8000);
    t.insert(t.end(), {v, v});
  }
  return t;
}

TEST(CatchGame, APlayerCatchesSevenLosesThreeAndStartsAgain) {
  // The player, pass by pass: under the star while catching, still while losing, Space once the
  // game is over, then under the star again.
  Game g;
  g.start();
  std::vector<Game> states = {g};  // states[n]: after pass n
  std::vector<std::pair<int, Event>> events;
  std::string script;
  bool held_left = false, held_right = false, held_space = false;
  int pass = 1, over_at = 0;
  const auto hold = [&](int key, bool& held, bool want) {
    if (held == want) return;
    script += "snapshot " + std::to_string(pass) + (want ? " down " : " up ") +
              std::to_string(key) + "\n";
    held = want;
  };
  for (; pass < 5000; ++pass) {
    const bool restarted = std::any_of(events.begin(), events.end(),
                                       [](const auto& e) { return e.second == Event::started; });
    if (restarted && g.caught == 1) break;
    const bool catching = g.lives > 0 && (g.caught < 7 || restarted);
    const int aim = g.star_x + 12 - (g.basket_x + 32);
    hold(kLeft, held_left, catching && aim < -4);
    hold(kRight, held_right, catching && aim > 4);
    if (g.lives == 0 && over_at == 0) over_at = pass;
    hold(kSpace, held_space, g.lives == 0 && pass == over_at + 20);
    const Event e = step(g, held_left, held_right, held_space && pass == over_at + 20);
    if (e != Event::none) events.emplace_back(pass, e);
    states.push_back(g);
  }
  const int last = pass;  // Escape: this pass only looks
  script += "snapshot " + std::to_string(last) + " down " + std::to_string(kEscape) + "\n";
  ASSERT_LT(last, 5000);
  int caught = 0, lost = 0;
  for (const auto& [at, e] : events) caught += e == Event::caught, lost += e == Event::lost;
  EXPECT_EQ(caught, 8);
  EXPECT_EQ(lost, 3);
  EXPECT_EQ(states[over_at - 1].speed, 7) << "two speed-ups, at the third and the sixth star";

  // Captured: the passes around each event, and every 9th.
  std::set<int> shown;
  for (int p = 1; p < last; p += 9) shown.insert(p);
  for (const auto& [at, e] : events) {
    for (int p = at - 1; p <= at + 1 && p < last; ++p) shown.insert(p);
  }
  std::string frames;
  for (int p : shown) frames += (frames.empty() ? "" : ",") + std::to_string(p + 1);

  TempDir dir;
  const Surface basket = fixture(64, 32, 0x804020), star = fixture(24, 24, 0xC0C000);
  write(dir / "files/korb.png", as_png(basket));
  write(dir / "files/stern.png", as_png(star));
  write_bmp(dir / "files/korb.bmp", solid(64, 32, 0x00FF00));  // never loaded here
  write_bmp(dir / "files/stern.bmp", solid(24, 24, 0x00FF00));
  const std::vector<std::int16_t> caught_tone = tone(500, 37), lost_tone = tone(1300, 11);
  write(dir / "files/fang.wav", audio::encode_wav(caught_tone));
  write(dir / "files/weg.wav", audio::encode_wav(lost_tone));
  const RunResult r = run_program(
      "catch_game", dir.path(), script,
      {{"SPIELKURS_CAPTURE", (dir / "out").string()}, {"SPIELKURS_CAPTURE_FRAMES", frames}}, 120);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;

  for (int p : shown) {
    SCOPED_TRACE(testing::Message() << "pass " << p << ": star at " << states[p].star_x << ","
                                    << states[p].star_y << ", basket at " << states[p].basket_x);
    char name[32];
    std::snprintf(name, sizeof name, "out/frame-%06d.png", p + 1);
    ASSERT_TRUE(same_picture(read_capture(dir / name), game_picture(states[p], basket, star),
                             "catch_pass" + std::to_string(p)));
  }

  // Each sound from the first frame of its pass; the game's flips are the passes, Escape's too.
  std::vector<std::int32_t> want(static_cast<std::size_t>(last) * kPass * 2, 0);
  for (const auto& [at, e] : events) {
    if (e == Event::started) continue;
    const auto& t = e == Event::caught ? caught_tone : lost_tone;
    for (std::size_t i = 0; i < t.size(); ++i)
      want[static_cast<std::size_t>(at) * kPass * 2 + i] += t[i];
  }
  std::vector<std::int16_t> mixed;
  for (std::int32_t v : want)
    mixed.push_back(static_cast<std::int16_t>(std::clamp(v, -32768, 32767)));
  std::ifstream in(dir / "out/audio.wav", std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  const audio::WavResult played = audio::decode_wav(file);
  ASSERT_TRUE(played.sound) << played.error;
  EXPECT_EQ(played.sound->samples, mixed);
}

}  // namespace
}  // namespace sk::test
