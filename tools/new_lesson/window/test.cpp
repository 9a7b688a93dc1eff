// @NAME@'s own test: the lesson runs headless, and its window shows the picture at the first wait.
//
// ./kurs test runs it with the other tests. It runs the real program on the headless platform:
// the input script is empty, so the first wait after the opening is a close request and the
// program ends; SPIELKURS_CAPTURE keeps the client area at each wait as a PNG file.
#include <gtest/gtest.h>

#include <cstdint>

#include "support.hpp"

namespace sk::test {
namespace {

constexpr std::uint32_t kGround = 0x285AC8;      // PenColor(40, 90, 200)
constexpr std::uint32_t kSun = 0xFAD200;         // PenColor(250, 210, 0)
constexpr std::uint32_t kBackground = 0xF0F0F0;  // the client area's own colour

std::uint32_t colour_at(const Surface& picture, int x, int y) {
  return get_pixel(picture.view(), x, y) & 0xFFFFFF;
}

TEST(Lesson, TheFirstWaitShowsTheSunOverTheGround) {
  TempDir dir;
  const RunResult r = run_program(SPIELKURS_LESSON_PROGRAM, dir.path(), "",
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;

  // On the headless platform a 400 x 400 window has a client area of 384 x 361.
  const Surface window = read_capture(dir / "out/window-000001.png");
  ASSERT_EQ(window.width(), 384);
  ASSERT_EQ(window.height(), 361);
  EXPECT_EQ(colour_at(window, 280, 110), kSun) << "the sun's centre";
  EXPECT_EQ(colour_at(window, 100, 300), kGround) << "the ground";
  EXPECT_EQ(colour_at(window, 100, 150), kBackground) << "the air";
  // The greeting's six letters, black on white, fill the 48 x 16 pixels at the top left.
  int black = 0, white = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 48; ++x) {
      black += colour_at(window, x, y) == 0x000000;
      white += colour_at(window, x, y) == 0xFFFFFF;
    }
  }
  EXPECT_GT(black, 0) << "the greeting's letters";
  EXPECT_EQ(black + white, 48 * 16) << "the greeting is black on white";
}

}  // namespace
}  // namespace sk::test
