// catch_game, the real program on the headless platform, played by the test: the stars fall in
// columns chosen by chance (seed 1 on the headless platform), so the player looks at the screen
// before it moves, as a person would: each new star's column is read from the frame that first
// shows it, by running the lesson that far with the input so far. The player catches four with
// the keys (the stars falling faster after the third), dodges three with the pointer to the end
// of the game, starts a new one with Space and catches one more with the pointer. The frames
// around every event and a sample of the others against pictures the rules give (the clock
// "ZEIT: n s" from the headless time n * 1000 / 60), and audio.wav sample for sample.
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
constexpr int kPass = audio::kFramesPerPass;
constexpr std::uint32_t kStarBase = 0xC0C000;  // the star fixture's colours start here

// The time the n-th snapshot sees on the headless platform.
int time_at(int n) {
  return n * 1000 / 60;
}

// The game's state by the rules of the lesson; star_x is -1 while the test has not yet seen the
// column chance gave the star.
struct Game {
  int basket_x = 368, star_x = -1, star_y = -24, speed = 5, caught = 0, lives = 3;
  int started = 0, seconds = 0;
  void new_star() {
    star_x = -1;
    star_y = -24;
  }
  void start(int ms) {
    *this = Game{};
    started = ms;
  }
};

enum class Event { none, caught, lost, started };

// What the player does in a pass: the pointer's column (-1 outside) and the keys held.
struct Input {
  int pointer_x = -1;
  bool left = false, right = false, space_went_down = false;
};

// Pass n (snapshot n) with that input; what happened in it.
Event step(Game& g, int n, const Input& in) {
  if (g.lives == 0) {
    if (!in.space_went_down) return Event::none;
    g.start(time_at(n));
    return Event::started;
  }
  g.seconds = (time_at(n) - g.started) / 1000;
  if (in.pointer_x >= 0) {
    g.basket_x = in.pointer_x - 32;
  } else {
    if (in.left) g.basket_x -= 8;
    if (in.right) g.basket_x += 8;
  }
  g.basket_x = std::clamp(g.basket_x, 0, 736);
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
  raster::draw_text(s.view(), 340, 16, "ZEIT: " + std::to_string(g.seconds) + " s", 0xFFFFFF,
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

// The column of the star that pass `n` shows first: its bottom row lies in the top rows then, and
// the fixture's pixel (1, 23) has a colour no other pixel of the screen has.
int star_column(const Surface& frame, int speed) {
  const int row = speed - 1;
  for (int x = 0; x < frame.width(); ++x) {
    if (get_pixel(frame.view(), x, row) == kStarBase + 1 * 3 + 23) return x - 1;
  }
  return -1;
}

TEST(CatchGame, APlayerCatchesFourDodgesThreeAndStartsAgain) {
  TempDir dir;
  const Surface basket = fixture(64, 32, 0x804020), star = fixture(24, 24, kStarBase);
  write(dir / "files/korb.png", as_png(basket));
  write(dir / "files/stern.png", as_png(star));
  const std::vector<std::int16_t> caught_tone = tone(500, 37), lost_tone = tone(1300, 11);
  write(dir / "files/fang.wav", audio::encode_wav(caught_tone));
  write(dir / "files/weg.wav", audio::encode_wav(lost_tone));

  // The player, pass by pass, writing the script as it goes.
  Game g;
  std::vector<Game> states = {g};  // states[n]: after pass n
  std::vector<std::pair<int, Event>> events;
  std::vector<int> columns;  // of every star seen
  std::string script;
  Input held;
  int pass = 1, over_at = 0, probes = 0;
  const auto line = [&](const std::string& what) {
    script += "snapshot " + std::to_string(pass) + " " + what + "\n";
  };
  for (; pass < 5000; ++pass) {
    const bool restarted = std::any_of(events.begin(), events.end(),
                                       [](const auto& e) { return e.second == Event::started; });
    if (restarted && g.caught == 1) break;
    if (g.lives > 0 && g.star_x < 0) {
      // A new star: this pass shows it first. The lesson as far as this pass, by the input so
      // far (what this pass's input is does not change where the star is).
      const std::string probe = script + "snapshot " + std::to_string(pass + 1) + " down 1\n";
      const RunResult r = run_program("catch_game", dir.path(), probe,
                                      {{"SPIELKURS_CAPTURE", (dir / "probe").string()},
                                       {"SPIELKURS_CAPTURE_FRAMES", std::to_string(pass + 1)}},
                                      120);
      ASSERT_EQ(r.status, 0) << r.err;
      char name[32];
      std::snprintf(name, sizeof name, "probe/frame-%06d.png", pass + 1);
      g.star_x = star_column(read_capture(dir / name), g.speed);
      ASSERT_GE(g.star_x, 0) << "pass " << pass << " shows no star in its top rows";
      ASSERT_LE(g.star_x, 800 - 24);
      columns.push_back(g.star_x);
      ++probes;
    }
    Input want;
    if (g.lives > 0 && g.caught < 4 && !restarted) {
      // Catching with the keys: the basket's middle towards the star's.
      const int aim = g.star_x + 12 - (g.basket_x + 32);
      want.left = aim < -4;
      want.right = aim > 4;
    } else if (g.lives > 0 && !restarted) {
      want.pointer_x = g.star_x < 400 ? 760 : 40;  // dodging with the pointer
    } else if (g.lives > 0) {
      want.pointer_x = g.star_x + 12;  // the pointer over the star: caught
    }
    if (g.lives == 0 && over_at == 0) over_at = pass;
    const bool space = g.lives == 0 && pass == over_at + 20;
    if (want.left != held.left) line((want.left ? "down " : "up ") + std::to_string(kLeft));
    if (want.right != held.right) line((want.right ? "down " : "up ") + std::to_string(kRight));
    if (space) line("down " + std::to_string(kSpace));
    if (pass == over_at + 21) line("up " + std::to_string(kSpace));
    if (want.pointer_x != held.pointer_x) {
      line(want.pointer_x < 0 ? "pointer-out"
                              : "pointer " + std::to_string(want.pointer_x) + " 300");
    }
    held = want;
    held.space_went_down = space;
    const Event e = step(g, pass, held);
    if (e != Event::none) events.emplace_back(pass, e);
    states.push_back(g);
  }
  const int last = pass;  // Escape: this pass only looks
  script += "snapshot " + std::to_string(last) + " down " + std::to_string(kEscape) + "\n";
  ASSERT_LT(last, 5000);
  int caught = 0, lost = 0;
  for (const auto& [at, e] : events) caught += e == Event::caught, lost += e == Event::lost;
  EXPECT_EQ(caught, 5);
  EXPECT_EQ(lost, 3);
  EXPECT_EQ(probes, 8) << "a star for each caught or lost but the last, one after the start";
  EXPECT_EQ(states[over_at - 1].speed, 6) << "one speed-up, at the third star";
  EXPECT_GT(std::set<int>(columns.begin(), columns.end()).size(), 4U)
      << "the stars fall in columns by chance";
  EXPECT_GE(states[last - 1].seconds, 1) << "the clock went on after the new start";

  // Captured: the passes around each event, and every 9th.
  std::set<int> shown;
  for (int p = 1; p < last; p += 9) shown.insert(p);
  for (const auto& [at, e] : events) {
    for (int p = at - 1; p <= at + 1 && p < last; ++p) shown.insert(p);
  }
  std::string frames;
  for (int p : shown) {
    if (!frames.empty()) frames += ',';
    frames += std::to_string(p + 1);
  }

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
