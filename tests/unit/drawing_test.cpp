// 2D drawing on the screen in-process: outputs and their checks, the open drawing, text and shapes.
#include "state/drawing.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless.hpp"
#include "conductor/conductor.hpp"
#include "spielkurs/runtime.hpp"
#include "state/display.hpp"
#include "state/windows.hpp"
#include "support.hpp"

namespace sk {
namespace {

constexpr std::uint32_t kGreen = 0x00FF00, kWhite = 0xFFFFFF, kBlack = 0;

// "K" in the built-in font, as it should look: 8 x 16, '#' ink.
constexpr const char* kLetterK[16] = {
    "........", "........", "........", "........", ".#....#.", ".#...#..", ".#..#...", ".#.#....",
    ".##.....", ".##.....", ".#.#....", ".#..#...", ".#...#..", ".#....#.", "........", "........",
};

class DrawingTest : public ::testing::Test {
 protected:
  void start(const std::string& script = "", int depth = 32) {
    platform::headless::Config config;
    config.script = script;
    platform::install(std::make_unique<platform::headless::HeadlessPlatform>(config));
    ASSERT_NE(InitSprite(), 0);
    ASSERT_EQ(InitKeyboard(), 1);
    ASSERT_EQ(OpenDisplay(800, 600, depth, "Vollbild"), 1);
  }
  void TearDown() override {
    EndDrawing();
    CloseDisplay();
    CloseKeyboard();
  }
  std::uint32_t px(int x, int y) { return get_pixel(display::back_buffer(), x, y); }
  // The back buffer's rectangle as a copy, for comparing two ways of drawing the same thing.
  Surface region(int x, int y, int w, int h) {
    Surface s(w, h, PixelFormat::Xrgb32);
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) put_pixel(s.view(), i, j, px(x + i, y + j));
    }
    return s;
  }
};

TEST_F(DrawingTest, TextIsBlackOnAWhiteBoxAtTheTopLeft) {
  start();
  ClearDisplay(0, 255, 0);
  EXPECT_NE(BeginDrawing(ScreenOutput()), 0);
  EXPECT_NE(PrintText("KOLLISION"), 0);
  EndDrawing();
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(testing::Message() << "K at " << x << "," << y);
      EXPECT_EQ(px(x, y), kLetterK[y][x] == '#' ? kBlack : kWhite);
    }
  }
  // The box is 9 glyphs of 8 pixels wide and 16 high, only black and white; the rest is green.
  int ink = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 72; ++x) {
      ASSERT_TRUE(px(x, y) == kBlack || px(x, y) == kWhite) << x << "," << y;
      ink += px(x, y) == kBlack;
    }
    EXPECT_EQ(px(72, y), kGreen);
  }
  for (int x = 0; x < 80; ++x) EXPECT_EQ(px(x, 16), kGreen);
  EXPECT_GT(ink, 9 * 8);  // every letter leaves ink
}

TEST_F(DrawingTest, ASecondPrintTextContinuesTheLine) {
  start();
  ClearDisplay(0, 255, 0);
  BeginDrawing(ScreenOutput());
  PrintText("KOLL");
  PrintText("ISION");
  EndDrawing();
  const Surface in_two = region(0, 0, 80, 17);
  PresentFrame();
  ClearDisplay(0, 255, 0);
  BeginDrawing(ScreenOutput());
  PrintText("KOLLISION");
  EndDrawing();
  EXPECT_TRUE(test::same_picture(in_two, region(0, 0, 80, 17), "print_text_continues"));
  // A new drawing starts again at (0, 0): the word is written over itself, not beside it.
  BeginDrawing(ScreenOutput());
  PrintText("KOLLISION");
  EndDrawing();
  EXPECT_TRUE(test::same_picture(in_two, region(0, 0, 80, 17), "print_text_restarts"));
}

TEST_F(DrawingTest, TheScreenContextIsHeldUntilTheDrawingEndsOrTheNextFlip) {
  start();
  const SkOutput first = ScreenOutput();
  EXPECT_NE(first, 0);
  EXPECT_EQ(ScreenOutput(), 0);  // still held, though no drawing uses it yet
  PresentFrame();                // gives it back
  EXPECT_FALSE(drawing::screen_held());
  const SkOutput second = ScreenOutput();
  EXPECT_NE(second, 0);
  BeginDrawing(second);
  EXPECT_EQ(drawing::open_kind(), drawing::Kind::Screen);
  PresentFrame();  // a drawing still open at the flip ends with it
  EXPECT_EQ(drawing::open_kind(), drawing::Kind::None);
  EXPECT_NE(ScreenOutput(), 0);
  EndDrawing();  // nothing open: the held context stays held
  EXPECT_TRUE(drawing::screen_held());
}

TEST_F(DrawingTest, EndDrawingWithoutADrawingDoesNothing) {
  start();
  ClearDisplay(1, 2, 3);
  EndDrawing();
  EndDrawing();
  EXPECT_EQ(drawing::open_kind(), drawing::Kind::None);
  EXPECT_EQ(px(0, 0), 0x010203u);
  EXPECT_NE(BeginDrawing(ScreenOutput()), 0);  // and drawing still works afterwards
}

TEST_F(DrawingTest, NoScreenOutputWhileTheSurfacesAreLost) {
  start("snapshot 1 focus-lost\nsnapshot 2 focus-back\n");
  ExamineKeyboard();
  PresentFrame();  // the user switched away
  EXPECT_EQ(ScreenOutput(), 0);
  ExamineKeyboard();
  PresentFrame();  // back: the flip recovers the surfaces
  EXPECT_NE(ScreenOutput(), 0);
}

TEST_F(DrawingTest, ShapesTakeThePenColourAndBeginDrawingResetsItToBlack) {
  start();
  ClearDisplay(0, 255, 0);
  BeginDrawing(ScreenOutput());
  FillBox(10, 10, 2, 2);  // black until a colour is set
  PenColor(255, 0, 0);
  FillBox(20, 10, 150, 150);
  PenColor(0, 0, 255);
  FillCircle(100, 300, 80);
  EndDrawing();
  EXPECT_EQ(px(10, 10), kBlack);
  EXPECT_EQ(px(11, 11), kBlack);
  EXPECT_EQ(px(12, 12), kGreen);
  EXPECT_EQ(px(20, 10), 0xFF0000u);
  EXPECT_EQ(px(169, 159), 0xFF0000u);
  EXPECT_EQ(px(170, 159), kGreen);
  EXPECT_EQ(px(169, 160), kGreen);
  EXPECT_EQ(px(20, 300), 0x0000FFu);
  EXPECT_EQ(px(179, 299), 0x0000FFu);
  EXPECT_EQ(px(19, 300), kGreen);
  EXPECT_EQ(px(180, 300), kGreen);
  BeginDrawing(ScreenOutput());
  FillBox(0, 0, 1, 1);
  EndDrawing();
  EXPECT_EQ(px(0, 0), kBlack);
}

TEST_F(DrawingTest, OnASixteenBitDisplayTheColoursArePackedFiveSixFive) {
  start("", 16);
  BeginDrawing(ScreenOutput());
  PrintText(" ");
  PenColor(0, 255, 0);
  FillBox(100, 100, 1, 1);
  EndDrawing();
  EXPECT_EQ(px(0, 0), 0xFFFFu);    // white
  EXPECT_EQ(px(100, 100), 2016u);  // green
}

TEST_F(DrawingTest, AWindowOutputDrawsIntoTheClientArea) {
  start();
  const SkWindow handle = OpenAppWindow(0, 200, 200, 400, 400, 0xB0000, "PRIMITIVE OBJEKTE");
  ASSERT_NE(handle, 0);
  const SkOutput output = WindowOutput();
  EXPECT_NE(output, 0);
  EXPECT_NE(output, handle);
  ASSERT_NE(BeginDrawing(output), 0);
  EXPECT_EQ(drawing::open_kind(), drawing::Kind::Window);
  PenColor(255, 0, 0);
  FillCircle(100, 100, 80);
  EndDrawing();
  EXPECT_EQ(drawing::open_kind(), drawing::Kind::None);
  const SurfaceView client = windows::client_area(0);
  EXPECT_EQ(get_pixel(client, 20, 100), 0xFF0000u);
  EXPECT_EQ(get_pixel(client, 179, 100), 0xFF0000u);
  EXPECT_NE(get_pixel(client, 180, 100), 0xFF0000u);
  // A drawing on the window ends when the window closes, and a screen drawing can follow.
  BeginDrawing(WindowOutput());
  OpenAppWindow(0, 200, 200, 400, 400, 0xB0000, "PRIMITIVE OBJEKTE");
  EXPECT_EQ(drawing::open_kind(), drawing::Kind::None);
  EXPECT_NE(BeginDrawing(ScreenOutput()), 0);
  conductor::close_windows();
}

using DrawingDeathTest = DrawingTest;

TEST_F(DrawingDeathTest, MisusedOutputsAndMissingDrawingsStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  start();
  const auto stops = ::testing::ExitedWithCode(1);
  // ScreenOutput runs before BeginDrawing could end the open drawing, so it yields 0.
  EXPECT_EXIT(
      {
        BeginDrawing(ScreenOutput());
        BeginDrawing(ScreenOutput());
      },
      stops, "drawing_test.cpp:[0-9]+: The specified output is NULL \\(0 value\\)\\.");
  EXPECT_EXIT(BeginDrawing(0), stops, "The specified output is NULL \\(0 value\\)\\.");
  EXPECT_EXIT(BeginDrawing(12345), stops, "is not an output");
  EXPECT_EXIT(BeginDrawing(-1), stops, "is not an output");
  EXPECT_EXIT(
      {
        const SkOutput o = ScreenOutput();
        PresentFrame();
        BeginDrawing(o);
      },
      stops, "given back already");
  EXPECT_EXIT(
      {
        const SkOutput o = ScreenOutput();
        BeginDrawing(o);
        BeginDrawing(o);
      },
      stops, "was still open");
  EXPECT_EXIT(BeginDrawing(OpenAppWindow(1, 0, 0, 100, 100, 0, "W")), stops,
              "was given a window handle, not an output");
  EXPECT_EXIT(PrintText("x"), stops, "There is no current 2D drawing object\\.");
  EXPECT_EXIT(PenColor(1, 2, 3), stops, "There is no current 2D drawing object\\.");
  EXPECT_EXIT(FillCircle(1, 2, 3), stops, "There is no current 2D drawing object\\.");
  EXPECT_EXIT(FillBox(1, 2, 3, 4), stops, "There is no current 2D drawing object\\.");
  EXPECT_EXIT(
      {
        BeginDrawing(ScreenOutput());
        EndDrawing();
        PrintText("x");
      },
      stops, "There is no current 2D drawing object\\.");
  CloseDisplay();
  EXPECT_EXIT(ScreenOutput(), stops, "needs an open display");
}

// The text settings: where, in which colours, and on a box or not; BeginDrawing forgets them.
TEST_F(DrawingTest, PlacedColouredAndTransparentText) {
  start();
  constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kYellow = 0xFFFF00;
  ClearDisplay(0, 255, 0);
  BeginDrawing(ScreenOutput());
  PenColor(0, 0, 255);
  SetTextPosition(300, 200);
  SetTextColor(255, 0, 0);
  SetTextBackground(255, 255, 0);
  PrintText("K");
  PrintText("K");         // continues at 308, 200 in the same colours
  FillBox(0, 100, 4, 4);  // the pen colour stays the shapes'
  SetTextTransparent(1);
  SetTextPosition(-3, 500);  // cut off at the left edge
  PrintText("K");
  EndDrawing();
  for (int copy = 0; copy < 2; ++copy) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(testing::Message() << "K " << copy << " at " << x << "," << y);
        EXPECT_EQ(px(300 + 8 * copy + x, 200 + y), kLetterK[y][x] == '#' ? kRed : kYellow);
      }
    }
  }
  EXPECT_EQ(px(299, 200), kGreen);
  EXPECT_EQ(px(316, 200), kGreen);
  EXPECT_EQ(px(300, 216), kGreen);
  EXPECT_EQ(px(0, 100), kBlue);
  // Transparent: the glyph's pixels in red, everything between them as it was.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(px(x, 500 + y), kLetterK[y][x + 3] == '#' ? kRed : kGreen) << x << "," << y;
    }
  }
  // A new drawing: black on white at the top left again, opaque.
  BeginDrawing(ScreenOutput());
  PrintText("K");
  EndDrawing();
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(px(x, y), kLetterK[y][x] == '#' ? kBlack : kWhite);
  }
}

// With the defaults set by hand, PrintText writes what it always wrote.
TEST_F(DrawingTest, TheDefaultsSetByHandChangeNothing) {
  start();
  ClearDisplay(0, 255, 0);
  BeginDrawing(ScreenOutput());
  PenColor(10, 20, 30);
  PrintText("KOLLISION ");
  PrintText("Grüße");
  EndDrawing();
  const Surface plain = region(0, 0, 200, 16);
  ClearDisplay(0, 255, 0);
  BeginDrawing(ScreenOutput());
  SetTextPosition(0, 0);
  SetTextBackground(255, 255, 255);
  SetTextTransparent(0);
  SetTextColor(10, 20, 30);
  PrintText("KOLLISION ");
  PrintText("Grüße");
  EndDrawing();
  const Surface set = region(0, 0, 200, 16);
  EXPECT_EQ(std::memcmp(plain.data(), set.data(), plain.size_bytes()), 0);
}

// DrawBox and DrawCircle through the operations: the edges of what FillBox and FillCircle
// fill with the same numbers, also where the display's edge cuts them.
TEST_F(DrawingTest, OutlinesAreTheFillsEdges) {
  start();
  struct Case {
    bool circle;
    int x, y, a, b;
  };
  const Case cases[] = {{false, 100, 120, 57, 33},
                        {false, 790, -5, 30, 20},
                        {true, 400, 300, 80, 0},
                        {true, 5, 595, 17, 0},
                        {true, 250, 250, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    ClearDisplay(0, 0, 0);
    BeginDrawing(ScreenOutput());
    PenColor(255, 255, 255);
    if (c.circle) {
      FillCircle(c.x, c.y, c.a);
    } else {
      FillBox(c.x, c.y, c.a, c.b);
    }
    EndDrawing();
    // The fill's edge as the picture shows it; where the fill reaches the display's border its
    // neighbour beyond is still inside the fill, so the border is edge only where the shape ends.
    const int left = c.circle ? c.x - c.a : c.x, right = c.circle ? c.x + c.a - 1 : c.x + c.a - 1;
    const int top = c.circle ? c.y - c.a : c.y, bottom = c.circle ? c.y + c.a - 1 : c.y + c.b - 1;
    auto filled = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= 800 || y >= 600) {
        // Beyond the display: filled when the shape goes on there.
        if (x < left || x > right || y < top || y > bottom) return false;
        if (!c.circle) return true;
        const long long dx = 2LL * x + 1 - 2LL * c.x, dy = 2LL * y + 1 - 2LL * c.y;
        return dx * dx + dy * dy <= 4LL * c.a * c.a;
      }
      return px(x, y) == kWhite;
    };
    std::vector<std::pair<int, int>> edge;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        if (filled(x, y) &&
            !(filled(x - 1, y) && filled(x + 1, y) && filled(x, y - 1) && filled(x, y + 1))) {
          edge.emplace_back(x, y);
        }
      }
    }
    ClearDisplay(0, 0, 0);
    BeginDrawing(ScreenOutput());
    PenColor(255, 255, 255);
    if (c.circle) {
      DrawCircle(c.x, c.y, c.a);
    } else {
      DrawBox(c.x, c.y, c.a, c.b);
    }
    EndDrawing();
    std::vector<std::pair<int, int>> drawn;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        if (px(x, y) == kWhite) drawn.emplace_back(x, y);
      }
    }
    EXPECT_FALSE(edge.empty());
    EXPECT_EQ(drawn, edge);
  }
}

TEST_F(DrawingTest, ALineInThePenColourBothEndsIncluded) {
  start();
  ClearDisplay(0, 0, 0);
  BeginDrawing(ScreenOutput());
  PenColor(0, 255, 0);
  DrawLine(10, 10, 20, 15);
  DrawLine(-2000000000, 599, 2000000000, 599);  // the bottom row, from far beyond both sides
  EndDrawing();
  EXPECT_EQ(px(10, 10), kGreen);
  EXPECT_EQ(px(20, 15), kGreen);
  EXPECT_EQ(px(9, 10), kBlack);
  EXPECT_EQ(px(21, 15), kBlack);
  int on_row = 0;
  for (int x = 0; x < 800; ++x) on_row += px(x, 599) == kGreen;
  EXPECT_EQ(on_row, 800);
}

}  // namespace
}  // namespace sk
