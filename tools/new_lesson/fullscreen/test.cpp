// @NAME@'s own test: the lesson runs headless, and its second frame shows the ball after one step.
//
// ./kurs test runs it with the other tests. It runs the real program on the headless platform:
// the input script below holds Escape down from the second keyboard snapshot on, so the
// program makes two passes and ends; SPIELKURS_CAPTURE keeps what it showed as PNG files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "support.hpp"

namespace sk::test {
namespace {

constexpr std::uint32_t kSky = 0x000060;   // ClearDisplay(0, 0, 96)
constexpr std::uint32_t kBall = 0xE63C28;  // the ball's red in files/ball.bmp

std::uint32_t colour_at(const Surface& picture, int x, int y) {
  return get_pixel(picture.view(), x, y) & 0xFFFFFF;
}

TEST(Lesson, TheSecondFrameShowsTheBallOneStepOn) {
  TempDir dir;
  std::filesystem::copy(SPIELKURS_LESSON_DIR "/files", dir / "files");
  const RunResult r = run_program(
      SPIELKURS_LESSON_PROGRAM, dir.path(), "snapshot 2 down 1\n",
      {{"SPIELKURS_CAPTURE", (dir / "out").string()}, {"SPIELKURS_CAPTURE_FRAMES", "2"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;

  // Frame 2 shows what the first pass drew: the ball moved from (100, 100) to (104, 103).
  const Surface frame = read_capture(dir / "out/frame-000002.png");
  ASSERT_EQ(frame.width(), 800);
  EXPECT_EQ(colour_at(frame, 104 + 32, 103 + 32), kBall) << "the ball's centre";
  EXPECT_EQ(colour_at(frame, 104, 103), kSky) << "the picture's black corner is left out";
  EXPECT_EQ(colour_at(frame, 400, 500), kSky) << "the sky away from the ball";
}

}  // namespace
}  // namespace sk::test
