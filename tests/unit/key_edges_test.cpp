// Keys that changed between snapshots, and the keyboard of a program that has only windows, driven
// by input scripts on the headless platform.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless.hpp"
#include "conductor/conductor.hpp"
#include "spielkurs/runtime.hpp"

namespace sk {
namespace {

void install(const std::string& script) {
  platform::headless::Config config;
  config.script = script;
  platform::install(std::make_unique<platform::headless::HeadlessPlatform>(config));
}

class KeyEdgesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    conductor::close_windows();
    CloseDisplay();
    CloseKeyboard();
  }
};

TEST_F(KeyEdgesTest, EachPressIsSeenOnceDownAndOnceUp) {
  // Space (57) down at snapshot 2 and held to 4; up at 5; down again at 6.
  // Enter (28) goes down at 7 and up while the display is away; Space,
  // still held when the display is back, is down again as the desktop reports it.
  install(
      "snapshot 2 down 57\n"
      "snapshot 5 up 57\n"
      "snapshot 6 down 57\n"
      "snapshot 7 down 28\n"
      "snapshot 7 focus-lost\n"
      "snapshot 8 up 28\n"
      "snapshot 8 focus-back\n");
  ASSERT_NE(InitSprite(), 0);
  ASSERT_EQ(InitKeyboard(), 1);
  ASSERT_EQ(OpenDisplay(800, 600, 32, "Vollbild"), 1);
  EXPECT_EQ(KeyWentDown(57), 0);  // before the first snapshot
  struct Seen {
    int examined, down, up, pushed;
  };
  std::vector<Seen> seen;
  for (int n = 1; n <= 9; ++n) {
    const int examined = ExamineKeyboard();
    seen.push_back({examined, KeyWentDown(57), KeyWentUp(57), KeyboardPushed(57)});
    if (n == 7) {
      EXPECT_EQ(KeyWentDown(28), 1);
      PresentFrame();                 // sees the focus loss
      EXPECT_EQ(KeyWentDown(28), 1);  // the snapshot stays until the next one
    }
    if (n == 8) {
      EXPECT_EQ(KeyWentDown(28), 0);  // no new snapshot: nothing changed
      EXPECT_EQ(KeyWentUp(28), 0);
      PresentFrame();  // back in front
    }
    if (n == 9) {
      EXPECT_EQ(KeyWentUp(28), 1);  // released while away: up now
    }
  }
  const std::vector<Seen> want = {{1, 0, 0, 0},   {1, 1, 0, 128}, {1, 0, 0, 128},
                                  {1, 0, 0, 128}, {1, 0, 1, 0},   {1, 1, 0, 128},
                                  {1, 0, 0, 128}, {0, 0, 0, 128}, {1, 0, 0, 128}};
  ASSERT_EQ(seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "snapshot " << i + 1);
    EXPECT_EQ(seen[i].examined, want[i].examined);
    EXPECT_EQ(seen[i].down, want[i].down);
    EXPECT_EQ(seen[i].up, want[i].up);
    EXPECT_EQ(seen[i].pushed, want[i].pushed);
  }
}

// A program of windows only: while its window is in front, the snapshot answers the keys the
// window received, whether they came with a wait or with a poll; while another window covers it
// the keyboard is not the program's.
TEST_F(KeyEdgesTest, AWindowInFrontGivesTheKeyboardItsKeys) {
  install(
      "event key-down 65\n"  // A: the key with code 30
      "event key-up 65\n"
      "event cover 0 0 50 50\n"
      "event uncover\n"
      "event activate\n"
      "snapshot 5 down 57\n");
  ASSERT_EQ(InitKeyboard(), 1);
  ASSERT_NE(OpenAppWindow(0, 200, 200, 400, 400, 0xB0000, "FENSTER"), 0);
  EXPECT_EQ(WaitEvent(), kEventSize);
  EXPECT_EQ(ExamineKeyboard(), 1);  // a window that opens is in front
  EXPECT_EQ(KeyboardPushed(30), 0);
  EXPECT_EQ(WaitEvent(), kEventKeyDown);
  EXPECT_EQ(ExamineKeyboard(), 1);
  EXPECT_EQ(KeyboardPushed(30), 128);
  EXPECT_EQ(KeyWentDown(30), 1);
  EXPECT_EQ(WaitEvent(), kEventChar);  // the character the key typed
  EXPECT_EQ(WaitEvent(), kEventKeyUp);
  EXPECT_EQ(ExamineKeyboard(), 1);
  EXPECT_EQ(KeyboardPushed(30), 0);
  EXPECT_EQ(KeyWentUp(30), 1);
  EXPECT_EQ(WaitEvent(), kEventActivate);  // covered: another window is in front
  EXPECT_EQ(ExamineKeyboard(), 0);
  EXPECT_EQ(WaitEvent(), kEventPaint);
  EXPECT_EQ(WaitEvent(), kEventActivate);  // in front again
  EXPECT_EQ(ExamineKeyboard(), 1);         // snapshot 5: Space from the script
  EXPECT_EQ(KeyboardPushed(57), 128);
  EXPECT_EQ(KeyWentDown(57), 1);
}

}  // namespace
}  // namespace sk
