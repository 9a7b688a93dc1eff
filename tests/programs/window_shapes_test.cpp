// window_shapes, the real program on the headless platform: what its window shows at each wait.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support.hpp"

namespace sk::test {
namespace {

// The headless frame: 8 pixels on the sides and the bottom, 31 on top; a 1024 x 768 screen.
constexpr int kClientW = 400 - 16, kClientH = 400 - 39;
constexpr int kMaxClientW = 1024 - 16, kMaxClientH = 768 - 39;
constexpr std::uint32_t kBackground = 0xF0F0F0;
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

std::uint32_t at(const Surface& s, int x, int y) {
  return get_pixel(s.view(), x, y) & 0xFFFFFF;
}

// Both shapes whole at their client positions, the background everywhere else.
::testing::AssertionResult shows_both_shapes(const Surface& s) {
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const std::uint32_t p = at(s, x, y);
      const bool square = x >= 200 && x <= 349 && y >= 80 && y <= 229;
      const bool disc_square = x >= 20 && x <= 179 && y >= 20 && y <= 179;
      const bool ok = square        ? p == kGreen
                      : disc_square ? (p == kRed || p == kBackground) && p == at(s, 199 - x, y) &&
                                          p == at(s, x, 199 - y)
                                    : p == kBackground;
      if (!ok) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << p;
      }
    }
  }
  for (int i = 20; i <= 179; ++i) {
    if (at(s, i, 100) != kRed || at(s, 100, i) != kRed) {
      return ::testing::AssertionFailure() << "the disc has a gap at " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

std::string capture_name(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "window-%06d.png", n);
  return name;
}

struct ShapesRun {
  TempDir dir;
  RunResult result;
  Surface capture(int n) { return read_capture(dir / ("out/" + capture_name(n))); }
  bool has_capture(int n) { return std::filesystem::exists(dir / ("out/" + capture_name(n))); }
};

void run(ShapesRun& r, const std::string& script,
         std::map<std::string, std::string> settings = {}) {
  settings["SPIELKURS_CAPTURE"] = (r.dir / "out").string();
  r.result = run_program("window_shapes", r.dir.path(), script, settings);
}

TEST(WindowShapes, BothShapesAreThereAtTheFirstWaitAndAnEmptyScriptClosesTheWindow) {
  ShapesRun r;
  run(r, "");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_TRUE(r.result.message_boxes.empty()) << r.result.err;
  const Surface first = r.capture(1);
  ASSERT_EQ(first.width(), kClientW);
  ASSERT_EQ(first.height(), kClientH);
  EXPECT_TRUE(shows_both_shapes(first));
  // The close request of the used-up script ends it at once: one wait, nothing drawn after.
  EXPECT_FALSE(r.has_capture(2));
  EXPECT_TRUE(same_picture(read_capture(r.dir / "out/window-final.png"), first, "shapes_final"));
}

TEST(WindowShapes, EveryOtherEventOnlyLeadsToAnotherPassWithTheSamePicture) {
  const std::string events[] = {
      "mouse-move 10 10",
      "mouse-move 11 12",
      "mouse-move 300 200",
      "button-down 50 50",
      "button-up 50 50",
      "key-down 65",
      "key-up 65",
      "tab",
      "key-down 9",
      "activate",
      "deactivate",
      "paint",
      "foreign",
      "cover 0 0 150 150",
      "uncover",
      "cover 100 50 400 400",
      "uncover",
      "minimize",
      "restore",
      "move 0 0",
  };
  std::string script;
  for (const std::string& e : events) script += "event " + e + "\n";
  ShapesRun r;
  run(r, script);
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  const Surface first = r.capture(1);
  ASSERT_TRUE(shows_both_shapes(first));
  // One wait per message (the restore brings a repaint along, the key that types "a" its
  // character), then the closing one.
  const int waits = static_cast<int>(std::size(events)) + 3;
  for (int n = 2; n <= waits; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(same_picture(r.capture(n), first, "shapes_pass_" + std::to_string(n)));
  }
  EXPECT_FALSE(r.has_capture(waits + 1));
}

TEST(WindowShapes, MaximisedTheShapesKeepTheirClientPosition) {
  ShapesRun r;
  run(r, "event maximize\nevent mouse-move 500 500\nevent restore\n");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  const Surface first = r.capture(1);
  const Surface big = r.capture(2);
  ASSERT_EQ(big.width(), kMaxClientW);
  ASSERT_EQ(big.height(), kMaxClientH);
  for (int y = 0; y < kMaxClientH; ++y) {
    for (int x = 0; x < kMaxClientW; ++x) {
      const std::uint32_t want = x < kClientW && y < kClientH ? at(first, x, y) : kBackground;
      ASSERT_EQ(at(big, x, y), want) << x << "," << y;
    }
  }
  EXPECT_TRUE(same_picture(r.capture(3), big, "shapes_maximised_again"));
  EXPECT_TRUE(same_picture(r.capture(4), first, "shapes_restored"));
}

// A client area of no size is a window's still: the drawings into it clip to nothing, and the
// pictures go on after it is made larger. The capture keeps the listed window pictures only; the
// digests are of every picture with pixels.
TEST(WindowShapes, AWindowOfNoSizeIsDrawnIntoAndClipsToNothing) {
  ShapesRun r;
  run(r, "event resize 0 0\nevent paint 0 0 0 0\nevent resize 300 200\n",
      {{"SPIELKURS_CAPTURE_FRAMES", "2-4"}, {"SPIELKURS_DIGESTS", (r.dir / "digests").string()}});
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_TRUE(r.result.message_boxes.empty()) << r.result.err;
  EXPECT_FALSE(r.has_capture(1));                            // not listed
  for (int n : {2, 3}) EXPECT_FALSE(r.has_capture(n)) << n;  // of no size
  const Surface small = r.capture(4);
  ASSERT_EQ(small.width(), 300);
  ASSERT_EQ(small.height(), 200);
  EXPECT_EQ(at(small, 100, 100), kRed);
  EXPECT_EQ(at(small, 299, 80), kGreen);
  std::ifstream in(r.dir / "digests");
  std::vector<std::string> names;
  for (std::string name, size, digest; in >> name >> size >> digest;)
    names.push_back(name + " " + size);
  EXPECT_EQ(names, (std::vector<std::string>{"window-000001 384x361", "window-000004 300x200",
                                             "window-final 300x200"}));
}

TEST(WindowShapes, ACloseRequestEndsTheProgramAndNothingIsDrawnAfterIt) {
  ShapesRun r;
  run(r, "event mouse-move 5 5\nevent close\nevent mouse-move 6 6\nevent paint\n");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_TRUE(r.has_capture(2));
  EXPECT_FALSE(r.has_capture(3));
  EXPECT_TRUE(same_picture(read_capture(r.dir / "out/window-final.png"), r.capture(2),
                           "shapes_after_close"));
}

TEST(WindowShapes, AWindowThatCannotBeOpenedIsReportedAndTheRunStopsAtTheWait) {
  ShapesRun r;
  run(r, "event mouse-move 5 5\n", {{"SPIELKURS_FAIL", "open-window"}});
  EXPECT_EQ(r.result.status, 1) << r.result.err;
  ASSERT_GE(r.result.message_boxes.size(), 1u) << r.result.err;
  EXPECT_EQ(r.result.message_boxes[0],
            "message box: title=\"Fehler konnte kein fenster oeffnen\" text=\"Fehler\" flags=0 "
            "-> 1");
  // The lesson goes on into its loop; the check of WaitEvent stops it at the lesson's line.
  EXPECT_NE(r.result.err.find("demos/window_shapes/main.cpp:"), std::string::npos) << r.result.err;
  EXPECT_NE(r.result.err.find(": There is no current Window."), std::string::npos) << r.result.err;
  EXPECT_FALSE(r.has_capture(1));
}

}  // namespace
}  // namespace sk::test
