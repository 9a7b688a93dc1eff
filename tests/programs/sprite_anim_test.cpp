// sprite_anim, the real program on the headless platform, with sixteen fixture images of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support.hpp"

namespace sk::test {
namespace {

constexpr int kW = 800, kH = 600;

// Image n: its own size and colour, with a black (left out) square in the middle.
Surface anim_image(int n) {
  const int w = 20 + 7 * n, h = 60 - 2 * n;
  Surface s = solid(w, h,
                    static_cast<std::uint32_t>(n * 15) << 16 | 0x80 << 8 |
                        static_cast<std::uint32_t>(255 - n * 9));
  for (int y = h / 3; y < 2 * h / 3; ++y) {
    for (int x = w / 3; x < 2 * w / 3; ++x) put_pixel(s.view(), x, y, 0);
  }
  return s;
}

// What a frame should show: image n at (30, 30) on black.
Surface frame_showing(int n) {
  Surface p = solid(kW, kH, 0);
  const Surface img = anim_image(n);
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x)
      put_pixel(p.view(), 30 + x, 30 + y, get_pixel(img.view(), x, y));
  }
  return p;
}

void write_images(const TempDir& dir) {
  for (int n = 1; n <= 16; ++n)
    write_bmp(dir / ("files/anim_" + std::to_string(n) + ".bmp"), anim_image(n));
}

std::filesystem::path frame_file(const TempDir& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "out/frame-%06d.png", frame);
  return dir / name;
}

// The line of the first statement in this lesson that contains `text`.
int lesson_line(const std::string& text) {
  return test::lesson_line("sprite_anim", text);
}

TEST(SpriteAnim, PlaysImagesTwoToFifteenOnePerFrame) {
  TempDir dir;
  write_images(dir);
  // Escape in the 31st snapshot: 31 passes, each presenting what it drew before it looks.
  const RunResult r = run_program("sprite_anim", dir.path(), "snapshot 31 down 1\n",
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;
  // 2, 3, ..., 15, then 2 again: never 1 or 16.
  const int expected[31] = {2, 3, 4, 5, 6, 7, 8,  9,  10, 11, 12, 13, 14, 15, 2, 3,
                            4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 2,  3,  4};
  for (int frame = 1; frame <= 31; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(same_picture(read_capture(frame_file(dir, frame)),
                             frame_showing(expected[frame - 1]),
                             "anim_frame" + std::to_string(frame)));
  }
  // The last pass's image was shown before the program ended, and stays on the display.
  EXPECT_FALSE(std::filesystem::exists(frame_file(dir, 32)));
  EXPECT_TRUE(same_picture(read_capture(dir / "out/final.png"), frame_showing(4), "anim_final"));
}

TEST(SpriteAnim, AMissingNinthImageStopsTheLoadingBeforeAnyFrame) {
  TempDir dir;
  write_images(dir);
  std::filesystem::remove(dir / "files/anim_9.bmp");
  // A zero-padded name does not stand in for it.
  write_bmp(dir / "files/anim_09.bmp", anim_image(9));
  const RunResult r =
      run_program("sprite_anim", dir.path(), "", {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(
      r.err.find("demos/sprite_anim/main.cpp:" + std::to_string(lesson_line("LoadSpriteFile(")) +
                 ": Sprite filename not found !"),
      std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(frame_file(dir, 1)));
}

TEST(SpriteAnim, AnUnusableImageStopsTheProgramWhenItsTurnComes) {
  const int draw_line = lesson_line("DrawSpriteKeyed(");
  for (int broken : {2, 7, 15}) {
    SCOPED_TRACE(broken);
    TempDir dir;
    write_images(dir);
    std::ofstream(dir / ("files/anim_" + std::to_string(broken) + ".bmp"), std::ios::trunc)
        << "BM, but no picture";
    const RunResult r = run_program("sprite_anim", dir.path(), "snapshot 40 down 1\n",
                                    {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("demos/sprite_anim/main.cpp:" + std::to_string(draw_line) +
                         ": #Sprite object not initialized."),
              std::string::npos)
        << r.err;
    // Images 2 to broken - 1 were shown, one frame each, and no more.
    const int shown = broken - 2;
    if (shown > 0) {
      EXPECT_TRUE(same_picture(read_capture(frame_file(dir, shown)), frame_showing(broken - 1),
                               "anim_before_broken"));
    }
    EXPECT_FALSE(std::filesystem::exists(frame_file(dir, shown + 1)));
  }
}

TEST(SpriteAnim, UnusableFirstAndLastImagesAreNeverNeeded) {
  TempDir dir;
  write_images(dir);
  for (int n : {1, 16})
    std::ofstream(dir / ("files/anim_" + std::to_string(n) + ".bmp"), std::ios::trunc) << "BM";
  const RunResult r = run_program("sprite_anim", dir.path(), "snapshot 16 down 1\n",
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(same_picture(read_capture(frame_file(dir, 15)), frame_showing(2), "anim_wrapped"));
  EXPECT_TRUE(
      same_picture(read_capture(frame_file(dir, 16)), frame_showing(3), "anim_wrapped_next"));
}

}  // namespace
}  // namespace sk::test
