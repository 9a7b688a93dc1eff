// blank_screen, the real program on the headless platform.
#include <gtest/gtest.h>

#include "support.hpp"

namespace sk::test {
namespace {

// With Escape already down at snapshot 1, the first look at the keyboard ends the loop, so the run
// needs no release line and no snapshot limit.
TEST(BlankScreen, EscapeHeldFromTheStartEndsAfterOnePassOnBlack) {
  TempDir dir;
  const RunResult r = run_program("blank_screen", dir.path(), "snapshot 1 down 1\n",
                                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.message_boxes.empty()) << r.err;
  // It never presents: the only picture is the one left when the display closes.
  EXPECT_FALSE(std::filesystem::exists(dir / "out/frame-000001.png"));
  EXPECT_TRUE(same_picture(read_capture(dir / "out/final.png"), solid(800, 600, 0), "blank_final"));
}

// Escape is down for snapshot 50 alone, since 51 releases it: a program that skipped that one look
// would miss the key and run on.
TEST(BlankScreen, RunsUntilEscapeAndStaysBlack) {
  TempDir dir;
  const RunResult r =
      run_program("blank_screen", dir.path(), "snapshot 50 down 1\nsnapshot 51 up 1\n",
                  {{"SPIELKURS_CAPTURE", (dir / "out").string()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(
      same_picture(read_capture(dir / "out/final.png"), solid(800, 600, 0), "blank_final_50"));
}

// Both script lines name snapshot 3, so the key is up again when that snapshot is taken. With no
// Escape seen, the run would go on without the limit of 20.
TEST(BlankScreen, AnEscapePressBetweenSnapshotsIsNotSeen) {
  TempDir dir;
  // Down and up again before the next snapshot: only the snapshot limit ends the run.
  const RunResult r =
      run_program("blank_screen", dir.path(), "snapshot 3 down 1\nsnapshot 3 up 1\n",
                  {{"SPIELKURS_SNAPSHOT_LIMIT", "20"}});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(BlankScreen, StartUpFailuresShowTheirMessagesAndEndWithStatusOne) {
  struct Case {
    const char* fail;
    std::vector<std::string> boxes;
  };
  const std::string no_dx =
      "message box: title=\"Fehler\" text=\"Konnte dx nicht finden\" flags=0 -> 1";
  // Boxes are compared as whole strings, so the space before the closing quote counts.
  const std::string no_display =
      "message box: title=\"Fehler\" text=\"Konnte kein Vollbild erstellen \" flags=0 -> 1";
  // A failed step does not stop the later ones: sprite and keyboard failing together give the same
  // box twice, and after a keyboard failure the display is still tried, giving its own box second.
  const Case cases[] = {
      {"init-sprite,init-keyboard", {no_dx, no_dx}},
      {"init-sprite", {no_dx}},
      {"init-keyboard", {no_dx}},
      {"open-display", {no_display}},
      {"init-keyboard,open-display", {no_dx, no_display}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    TempDir dir;
    // The script is empty, so no Escape can end the run: the program has to stop by itself after
    // the failure.
    const RunResult r = run_program("blank_screen", dir.path(), "", {{"SPIELKURS_FAIL", c.fail}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.message_boxes, c.boxes) << r.err;
  }
}

}  // namespace
}  // namespace sk::test
