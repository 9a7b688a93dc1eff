// The windows and their event queue in-process, on the headless platform, and shapes drawn on them.
#include "state/windows.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless.hpp"
#include "conductor/conductor.hpp"
#include "pixels/kernels.hpp"
#include "settings/settings.hpp"
#include "spielkurs/runtime.hpp"
#include "support.hpp"

namespace sk {
namespace {

constexpr std::uint32_t kBackground = 0xF0F0F0;  // (240, 240, 240)
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;

class WindowsTest : public ::testing::Test {
 protected:
  // A fresh headless platform with `script`, and window 0 opened as the lesson opens it.
  platform::headless::HeadlessPlatform& start(const std::string& script,
                                              std::set<std::string> fail = {}) {
    platform::headless::Config config;
    config.script = script;
    settings::set_faults(std::move(fail));
    auto p = std::make_unique<platform::headless::HeadlessPlatform>(config);
    platform::headless::HeadlessPlatform& ref = *p;
    platform::install(std::move(p));
    handle_ = OpenAppWindow(0, 200, 200, 400, 400, 0xB0000, "PRIMITIVE OBJEKTE");
    return ref;
  }
  void TearDown() override {
    EndDrawing();
    conductor::close_windows();
    settings::set_faults({});
  }
  platform::headless::HeadlessPlatform& system() {
    return static_cast<platform::headless::HeadlessPlatform&>(platform::current());
  }
  SurfaceView client() { return windows::client_area(0); }
  std::uint32_t pixel(int x, int y) { return get_pixel(client(), x, y) & 0xFFFFFF; }
  // Every client pixel is `inside` within the rectangle and `outside` elsewhere.
  ::testing::AssertionResult only_rect(int rx, int ry, int rw, int rh, std::uint32_t inside,
                                       std::uint32_t outside) {
    const SurfaceView v = client();
    for (int y = 0; y < v.height; ++y) {
      for (int x = 0; x < v.width; ++x) {
        const bool in = x >= rx && x < rx + rw && y >= ry && y < ry + rh;
        const std::uint32_t want = in ? inside : outside;
        if (pixel(x, y) != want) {
          return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                               << pixel(x, y) << ", expected " << want;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  void draw_shapes() {
    BeginDrawing(WindowOutput());
    PenColor(255, 0, 0);
    FillCircle(100, 100, 80);
    EndDrawing();
    BeginDrawing(WindowOutput());
    PenColor(0, 255, 0);
    FillBox(200, 80, 150, 150);
    EndDrawing();
  }

  SkWindow handle_ = 0;
};

TEST_F(WindowsTest, OpeningGivesAHandleAFramedClientAndAPendingSizeEvent) {
  start("event mouse-move 1 1\n");
  ASSERT_NE(handle_, 0);
  EXPECT_TRUE(windows::is_window_handle(handle_));
  EXPECT_FALSE(windows::is_window_handle(WindowOutput()));
  EXPECT_FALSE(windows::is_window_handle(0));
  EXPECT_EQ(windows::current(), 0);
  // 400 x 400 outside, 8 pixels of frame on the sides and the bottom, 31 on top.
  EXPECT_EQ(client().width, 384);
  EXPECT_EQ(client().height, 361);
  EXPECT_TRUE(only_rect(0, 0, 0, 0, 0, kBackground));
  const auto* w = system().find(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->request.style, 0x100B0000u);  // WS_VISIBLE added
  EXPECT_EQ(w->request.title, "PRIMITIVE OBJEKTE");
  EXPECT_EQ(w->request.x, 200);
  EXPECT_EQ(w->request.width, 400);
  // The size event comes first, without waiting for the script.
  EXPECT_EQ(WaitEvent(), 12500);
  EXPECT_EQ(system().waits(), 0);
  EXPECT_EQ(WaitEvent(), 512);
  EXPECT_EQ(system().waits(), 1);
}

TEST_F(WindowsTest, EachMessageGivesItsEventCodeOnce) {
  struct Case {
    const char* event;
    std::vector<int> codes;  // one for each WaitEvent the message leads to
  };
  const Case cases[] = {
      {"mouse-move 10 10", {512}},
      {"button-down", {513}},
      {"button-up 5 5", {514}},
      {"right-button-down", {516}},
      {"right-button-up", {517}},
      {"key-down 65", {256, 258}},  // the character "a" typed follows
      {"key-down 65 alt", {260}},   // a system key types nothing
      {"key-up 65 alt", {261}},
      {"key-down 121", {260}},  // F10 by itself is a system key
      {"char 252", {258}},
      {"key-up 65", {257}},
      {"tab", {0}},
      {"key-down 9", {0}},
      {"activate", {6}},
      {"deactivate", {6}},
      {"paint", {15}},
      {"move 10 10", {3}},
      {"foreign", {0}},
      {"cover 0 0 10 10", {6}},
      {"uncover", {15}},
      {"minimize", {12500}},
      {"restore", {12500, 15}},  // shown again: repainted whole
      {"maximize", {12500}},
      {"restore", {12500}},
      {"resize 100 50", {12500}},
      {"paint 1 2 3 4", {15}},
      {"middle-button-down 1 1", {519}},
      {"wheel", {522}},
      {"mouse-enter", {32}},
      {"mouse-leave", {675}},
      {"show", {24}},
      {"close", {16}},
      {"mouse-move 1 1", {512}},
  };
  std::string script;
  for (const Case& c : cases) script += std::string("event ") + c.event + "\n";
  start(script);
  ASSERT_EQ(WaitEvent(), 12500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    for (int code : c.codes) EXPECT_EQ(WaitEvent(), code);
  }
  // A close request is not passed on: the window stays.
  ASSERT_NE(system().find(0), nullptr);
  EXPECT_FALSE(client().empty());
  // With the script used up, the user closes the window, again and again.
  EXPECT_EQ(WaitEvent(), 16);
  EXPECT_EQ(WaitEvent(), 16);
}

TEST_F(WindowsTest, RepaintsEraseTheUncoveredPartsWithTheBackground) {
  start(
      "event paint\nevent cover 10 20 30 40\nevent uncover\nevent cover 370 350 50 50\n"
      "event uncover\n");
  ASSERT_EQ(WaitEvent(), 12500);
  fill(client(), 0);
  EXPECT_EQ(WaitEvent(), 15);
  EXPECT_TRUE(only_rect(0, 0, 0, 0, 0, kBackground));
  fill(client(), 0);
  EXPECT_EQ(WaitEvent(), 6);  // covered: nothing is erased yet
  EXPECT_TRUE(only_rect(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(WaitEvent(), 15);
  EXPECT_TRUE(only_rect(10, 20, 30, 40, kBackground, 0));
  fill(client(), 0);
  // A window over the corner: only the part over our client area comes back.
  EXPECT_EQ(WaitEvent(), 6);
  EXPECT_EQ(WaitEvent(), 15);
  EXPECT_TRUE(only_rect(370, 350, 14, 11, kBackground, 0));
}

TEST_F(WindowsTest, MinimiseRestoreAndMaximise) {
  start("event minimize\nevent restore\nevent maximize\nevent restore\n");
  ASSERT_EQ(WaitEvent(), 12500);
  fill(client(), 0);
  EXPECT_EQ(WaitEvent(), 12500);  // minimised: the client area keeps its size
  EXPECT_EQ(client().width, 384);
  EXPECT_EQ(WaitEvent(), 12500);  // restored ...
  EXPECT_EQ(WaitEvent(), 15);     // ... and repainted whole
  EXPECT_TRUE(only_rect(0, 0, 0, 0, 0, kBackground));
  fill(client(), 0);
  EXPECT_EQ(WaitEvent(), 12500);  // maximised: the screen less the frame
  EXPECT_EQ(client().width, 1024 - 16);
  EXPECT_EQ(client().height, 768 - 39);
  EXPECT_TRUE(only_rect(0, 0, 384, 361, 0, kBackground));
  fill(client(), 0);
  EXPECT_EQ(WaitEvent(), 12500);
  EXPECT_EQ(client().width, 384);
  EXPECT_EQ(client().height, 361);
  EXPECT_TRUE(only_rect(0, 0, 0, 0, 0, 0));
}

TEST_F(WindowsTest, TheSameNumberIsClosedFirstAndTheLastOpenedIsCurrent) {
  start("");
  const SkWindow again = OpenAppWindow(0, 10, 10, 200, 100, 0xB0000, "zwei");
  EXPECT_NE(again, 0);
  EXPECT_NE(again, handle_);
  EXPECT_TRUE(windows::is_window_handle(handle_));  // still no output, though closed
  EXPECT_EQ(system().find(0)->request.title, "zwei");
  EXPECT_EQ(client().width, 184);
  EXPECT_EQ(client().height, 61);
  EXPECT_NE(OpenAppWindow(4999, 0, 0, 100, 100, 0, "drei"), 0);
  EXPECT_EQ(windows::current(), 4999);
  EXPECT_NE(system().find(0), nullptr);
  conductor::close_windows();
  EXPECT_EQ(system().find(0), nullptr);
  EXPECT_EQ(windows::current(), -1);
}

TEST_F(WindowsTest, WithoutAWindowTheChecksStopTheProgram) {
  start("", {"open-window"});
  EXPECT_EQ(handle_, 0);
  EXPECT_EQ(windows::current(), -1);
  EXPECT_EXIT(WaitEvent(), ::testing::ExitedWithCode(1), "There is no current Window\\.");
  EXPECT_EXIT(WindowOutput(), ::testing::ExitedWithCode(1), "There is no current Window\\.");
  EXPECT_EXIT(OpenAppWindow(5000, 0, 0, 10, 10, 0, ""), ::testing::ExitedWithCode(1),
              "window numbers go from 0 to 4999");
  EXPECT_EXIT(OpenAppWindow(-1, 0, 0, 10, 10, 0, ""), ::testing::ExitedWithCode(1),
              "window numbers go from 0 to 4999");
}

TEST_F(WindowsTest, AProgramThatNeverQuitsIsEndedWhenTheScriptIsLongOver) {
  start("");
  EXPECT_EXIT(
      {
        for (;;) WaitEvent();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowsTest, ABadWindowEventStopsTheRunBeforeItStarts) {
  const std::pair<const char*, const char*> cases[] = {
      {"event jump\n", "input:1: unknown window event \"jump\""},
      {"\nevent mouse-move 1\n", "input:2: \"event mouse-move\" takes 2 whole numbers"},
      {"event button-down 1\n", "takes 0 or 2 whole numbers"},
      {"event key-down A\n", "takes 1 whole numbers"},
      {"event uncover\n", "without a cover"},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    platform::headless::Config config;
    config.script = script;
    EXPECT_EXIT(platform::headless::HeadlessPlatform{config}, ::testing::ExitedWithCode(2),
                message);
  }
}

TEST_F(WindowsTest, TheLessonsShapesLandOnTheirPixels) {
  start("");
  draw_shapes();
  const SurfaceView v = client();
  for (int y = 0; y < v.height; ++y) {
    for (int x = 0; x < v.width; ++x) {
      const std::uint32_t p = pixel(x, y);
      const bool in_square = x >= 200 && x <= 349 && y >= 80 && y <= 229;
      const bool in_disc_box = x >= 20 && x <= 179 && y >= 20 && y <= 179;
      if (in_square) {
        ASSERT_EQ(p, kGreen) << x << "," << y;
      } else if (!in_disc_box) {
        ASSERT_EQ(p, kBackground) << x << "," << y;
      } else {
        ASSERT_TRUE(p == kRed || p == kBackground) << x << "," << y;
        // Symmetric about both middle lines and the diagonal.
        ASSERT_EQ(p, pixel(199 - x, y)) << x << "," << y;
        ASSERT_EQ(p, pixel(x, 199 - y)) << x << "," << y;
        ASSERT_EQ(p, pixel(y, x)) << x << "," << y;
      }
    }
  }
  // The disc reaches its square's edges in the middle and is round, not square, at the corners.
  for (int i = 20; i <= 179; ++i) {
    EXPECT_EQ(pixel(i, 100), kRed) << i;
    EXPECT_EQ(pixel(100, i), kRed) << i;
  }
  EXPECT_EQ(pixel(20, 20), kBackground);
  EXPECT_EQ(pixel(40, 40), kBackground);  // about 85 from the centre
  EXPECT_EQ(pixel(45, 45), kRed);         // about 77 from the centre
  // The square is not cut by the disc, nor the disc by the square.
  EXPECT_EQ(pixel(199, 100), kBackground);
  EXPECT_EQ(pixel(200, 80), kGreen);
}

TEST_F(WindowsTest, WhatIsDrawnIsShownWhenTheDrawingEnds) {
  start("");
  draw_shapes();
  const auto* w = system().find(0);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->shown.width(), 384);
  EXPECT_TRUE(test::same_picture(
      w->shown,
      [&] {
        Surface copy(384, 361, PixelFormat::Xrgb32);
        copy_opaque(copy.view(), client(), 0, 0);
        return copy;
      }(),
      "window_shown"));
}

}  // namespace
}  // namespace sk
