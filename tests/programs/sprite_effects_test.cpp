// sprite_effects, the real program on the headless platform, against pictures made by the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "support.hpp"

namespace sk::test {
namespace {

constexpr int kW = 800, kH = 600;

// A picture as plain channel values, so that the reference below shares no code with the runtime.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::array<int, 3>> px;  // red, green, blue
  Picture(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(w) * h) {}
  std::array<int, 3>& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
  const std::array<int, 3>& at(int x, int y) const {
    return px[static_cast<std::size_t>(y) * w + x];
  }

  Surface surface() const {
    Surface s(w, h, PixelFormat::Xrgb32);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const auto& c = at(x, y);
        put_pixel(s.view(), x, y, static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]));
      }
    }
    return s;
  }
};

// Fixtures: a background smaller than the display in both directions, so that the filters and
// the icon also land where no background is ever copied, and an icon with blocks of black.
Picture background() {
  Picture p(500, 250);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) p.at(x, y) = {(x * 3) % 256, (y * 5) % 256, (x + y) % 256};
  }
  return p;
}

Picture icon() {
  Picture p(128, 128);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      if ((x / 8 + y / 8) % 3 == 0) continue;  // black: left out
      p.at(x, y) = {(x * 2 + y) % 256, (x * 5 + y * 3) % 256, 255 - x * 2};
    }
  }
  return p;
}

// One pass of the lesson, on `surface`, by the rules as written.
int table(int v, int w) {
  return (v * 256) / (65280 / (w + 1));
}

void draw_background(Picture& surface, const Picture& bg) {
  for (int y = 0; y < std::min(bg.h, kH); ++y) {
    for (int x = 0; x < std::min(bg.w, kW); ++x) surface.at(x, y) = bg.at(x, y);
  }
}

void blend_icon(Picture& surface, const Picture& ic, int strength) {
  const int k = strength <= 0 ? 1 : strength > 255 ? 255 : strength;
  for (int y = 0; y < ic.h; ++y) {
    for (int x = 0; x < ic.w; ++x) {
      const auto& s = ic.at(x, y);
      if (s[0] == 0 && s[1] == 0 && s[2] == 0) continue;
      auto& b = surface.at(200 + x, 200 + y);
      for (int c = 0; c < 3; ++c) b[c] = std::min(255, table(s[c], k) + table(b[c], 256 - k));
    }
  }
}

void filter(Picture& surface, int left, int channel) {
  for (int y = 200; y < 300; ++y) {
    for (int x = std::max(0, left); x <= std::min(kW - 1, left + 99); ++x) {
      surface.at(x, y)[channel] = std::min(255, surface.at(x, y)[channel] + 255);
    }
  }
}

// Filterpos in pass n: 4n up to pass 200, then cycles of 276 passes from -300 to 800.
int filterpos(int pass) {
  return pass <= 200 ? 4 * pass : -300 + 4 * ((pass - 201) % 276);
}

void lesson_pass(Picture& surface, const Picture& bg, const Picture& ic, int pass) {
  draw_background(surface, bg);
  blend_icon(surface, ic, 3 * pass);
  filter(surface, filterpos(pass), 0);
  filter(surface, filterpos(pass) + 150, 1);
}

// The passes whose pictures matter: first strength, full strength, the limit, the last and first
// filter positions of a sweep, the green filter entering, the red one entering.
constexpr int kPasses[] = {1, 85, 86, 200, 201, 214, 252};
constexpr int kLastPass = 252;

struct LessonRun {
  RunResult result;
  TempDir dir;
};

// Runs the lesson until pass 253 sees Escape; pass n's picture is shown by the flip of pass n + 1.
void run_lesson(LessonRun& run, const std::map<std::string, std::string>& extra = {}) {
  write_bmp(run.dir / "files/hgrund.bmp", background().surface());
  write_bmp(run.dir / "files/icon.bmp", icon().surface());
  std::string frames = "1";
  for (int pass : kPasses) {
    frames += ',';
    frames += std::to_string(pass + 1);
  }
  std::map<std::string, std::string> settings = {{"SPIELKURS_CAPTURE", (run.dir / "out").string()},
                                                 {"SPIELKURS_CAPTURE_FRAMES", frames}};
  settings.insert(extra.begin(), extra.end());
  run.result = run_program("sprite_effects", run.dir.path(),
                           "snapshot " + std::to_string(kLastPass + 1) + " down 1\n", settings);
}

std::filesystem::path frame_file(const LessonRun& run, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "out/frame-%06d.png", frame);
  return run.dir / name;
}

// Checks the captured pictures against the reference; `keeps` says whether the surface the
// passes draw on keeps its picture from pass to pass (the effects buffer) or is cleared first.
void check_frames(const LessonRun& run, bool keeps, const std::string& tag) {
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_TRUE(run.result.message_boxes.empty()) << run.result.err;
  EXPECT_TRUE(
      same_picture(read_capture(frame_file(run, 1)), Picture(kW, kH).surface(), tag + "_frame1"));
  const Picture bg = background(), ic = icon();
  // The runtime makes a new effects buffer black; what is never drawn stays so.
  Picture surface(kW, kH);
  int next = 0;
  for (int pass = 1; pass <= kLastPass; ++pass) {
    if (!keeps) surface = Picture(kW, kH);
    lesson_pass(surface, bg, ic, pass);
    if (pass != kPasses[next]) continue;
    ++next;
    SCOPED_TRACE(pass);
    EXPECT_TRUE(same_picture(read_capture(frame_file(run, pass + 1)), surface.surface(),
                             tag + "_pass" + std::to_string(pass)));
  }
  // The Escape pass's own picture is never shown: the display closes on pass 252's.
  EXPECT_TRUE(
      same_picture(read_capture(run.dir / "out/final.png"), surface.surface(), tag + "_final"));
}

TEST(SpriteEffects, EveryFrameIsComposedInTheBufferThatIsNeverCleared) {
  LessonRun run;
  run_lesson(run);
  check_frames(run, true, "effects");
  // Beside the background, the swept band turned yellow: red and green, laid on different passes.
  const Surface last = read_capture(frame_file(run, kLastPass + 1));
  EXPECT_EQ(get_pixel(last.view(), 700, 220), 0xFFFF00u);
  EXPECT_EQ(get_pixel(last.view(), 180, 280), 0xFFFF00u);
}

TEST(SpriteEffects, WithoutTheBufferEveryPassDrawsStraightIntoTheBackBuffer) {
  LessonRun run;
  run_lesson(run, {{"SPIELKURS_FAIL", "effects-buffer"}});
  check_frames(run, false, "no_buffer");
  // The back buffer is cleared every pass: beside the background only this pass's filters show.
  const Surface last = read_capture(frame_file(run, kLastPass + 1));
  EXPECT_EQ(get_pixel(last.view(), 700, 220), 0u);
  EXPECT_EQ(get_pixel(last.view(), 180, 280), 0u);
  EXPECT_EQ(get_pixel(last.view(), 2, 280), 0xFF0000u);  // the red filter on columns 0 to 3
}

TEST(SpriteEffects, MissingImagesStopAtTheLoad) {
  TempDir dir;
  const RunResult r = run_program("sprite_effects", dir.path(), "");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("sprite_effects/main.cpp:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Sprite filename not found !"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace sk::test
