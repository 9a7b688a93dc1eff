// score_text, the real program on the headless platform: every frame against the picture the
// rules give for the points counted so far, each press counted once however long it is held.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "raster/raster.hpp"
#include "support.hpp"

namespace sk::test {
namespace {

constexpr int kSpace = 57, kEscape = 1;

// What a pass draws with `points` on the score.
Surface score_picture(int points) {
  Surface s = solid(800, 600, 0x000060);
  raster::draw_text(s.view(), 336, 200, "PUNKTE ZAEHLEN", 0xFFFFFF, 0xC80000);
  raster::outline_box(s.view(), 300, 260, 200, 60, 0xFFFF00);
  raster::draw_text(s.view(), 320, 282, "PUNKTE: " + std::to_string(points), 0xFFFF00, 0x000000);
  raster::draw_text(s.view(), 300, 340, "LEERTASTE: EIN PUNKT", 0x96C8FF, std::nullopt);
  return s;
}

std::filesystem::path frame_file(const TempDir& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "out/frame-%06d.png", frame);
  return dir / name;
}

TEST(ScoreText, EachPressAddsOnePointHoweverLongSpaceIsHeld) {
  // Presses (down at the first snapshot, up at the second): held for one snapshot, for three,
  // for 40, and again right after letting go. A snapshot that sees the key still down adds none.
  struct Press {
    int down, up;
  };
  const Press presses[] = {{3, 4}, {6, 9}, {12, 52}, {53, 54}};
  std::string script;
  for (const Press& p : presses) {
    script += "snapshot " + std::to_string(p.down) + " down " + std::to_string(kSpace) + "\n";
    script += "snapshot " + std::to_string(p.up) + " up " + std::to_string(kSpace) + "\n";
  }
  const int last = 60;  // Escape goes down here: this pass is the last
  script += "snapshot " + std::to_string(last) + " down " + std::to_string(kEscape) + "\n";

  TempDir dir;
  const RunResult r = run_program("score_text", dir.path(), script,
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;

  // Frame n + 1 shows pass n: the points of the presses whose snapshot came at n or before.
  EXPECT_TRUE(same_picture(read_capture(frame_file(dir, 1)), solid(800, 600, 0), "score_frame1"));
  int points = 0;
  for (int pass = 1; pass < last; ++pass) {
    for (const Press& p : presses) points += p.down == pass;
    SCOPED_TRACE(testing::Message() << "pass " << pass << ", " << points << " points");
    ASSERT_TRUE(same_picture(read_capture(frame_file(dir, pass + 1)), score_picture(points),
                             "score_pass" + std::to_string(pass)));
  }
  EXPECT_EQ(points, 4);
  EXPECT_FALSE(std::filesystem::exists(frame_file(dir, last + 1)));
}

TEST(ScoreText, AwayFromTheDisplayTheLessonWaitsAndCountsOnWhenBack) {
  TempDir dir;
  // A press, the user away from snapshot 5 to 10 (no surfaces to draw on), a press once back.
  const RunResult r = run_program(
      "score_text", dir.path(),
      "snapshot 2 down 57\nsnapshot 3 up 57\nsnapshot 5 focus-lost\nsnapshot 10 focus-back\n"
      "snapshot 13 down 57\nsnapshot 14 up 57\nsnapshot 16 down 1\n",
      {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;
  EXPECT_TRUE(same_picture(read_capture(dir / "out/final.png"), score_picture(2), "score_away"));
}

}  // namespace
}  // namespace sk::test
