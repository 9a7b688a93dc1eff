// SpritesTouch: a table of placements, symmetric by exchange, and its checks of the sprite numbers.
#include <gtest/gtest.h>

#include <climits>

#include "backends/headless/headless.hpp"
#include "spielkurs/runtime.hpp"
#include "support.hpp"

namespace sk {
namespace {

class SpritesTouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::install(
        std::make_unique<platform::headless::HeadlessPlatform>(platform::headless::Config{}));
    std::filesystem::current_path(dir_.path());
    ASSERT_NE(InitSprite(), 0);
    ASSERT_EQ(OpenDisplay(800, 600, 32, "Vollbild"), 1);
    // Sprite 0 is 30 x 20, sprite 1 is 50 x 10.
    test::write_bmp(dir_ / "files/a.bmp", test::solid(30, 20, 0x102030));
    test::write_bmp(dir_ / "files/b.bmp", test::solid(50, 10, 0x405060));
    ASSERT_EQ(LoadSpriteFile(0, "files/a.bmp", 0), 1);
    ASSERT_EQ(LoadSpriteFile(1, "files/b.bmp", 0), 1);
  }
  void TearDown() override {
    CloseDisplay();
    std::filesystem::current_path(old_);
  }

  test::TempDir dir_;
  std::filesystem::path old_ = std::filesystem::current_path();
};

TEST_F(SpritesTouchTest, EdgesAndCornersTouchAGapDoesNot) {
  struct Case {
    const char* what;
    int s1, x1, y1, s2, x2, y2;
    int touch;
  };
  const Case cases[] = {
      // The same 30 x 20 sprite against itself at (200, 200).
      {"w apart: right border meets left border", 0, 170, 200, 0, 200, 200, 1},
      {"w + 1 apart", 0, 169, 200, 0, 200, 200, 0},
      {"w apart on the other side", 0, 230, 200, 0, 200, 200, 1},
      {"w + 1 apart on the other side", 0, 231, 200, 0, 200, 200, 0},
      {"h apart above", 0, 200, 180, 0, 200, 200, 1},
      {"h + 1 apart above", 0, 200, 179, 0, 200, 200, 0},
      {"h apart below", 0, 200, 220, 0, 200, 200, 1},
      {"h + 1 apart below", 0, 200, 221, 0, 200, 200, 0},
      {"top left corner", 0, 170, 180, 0, 200, 200, 1},
      {"bottom right corner", 0, 230, 220, 0, 200, 200, 1},
      {"corner, one column off", 0, 169, 180, 0, 200, 200, 0},
      {"corner, one row off", 0, 170, 179, 0, 200, 200, 0},
      {"same place", 0, 200, 200, 0, 200, 200, 1},
      {"overlapping", 0, 210, 205, 0, 200, 200, 1},
      // 30 x 20 at (0, 0) against 50 x 10: the bounds use each sprite's own size.
      {"other sprite at the right border", 0, 0, 0, 1, 30, 20, 1},
      {"other sprite one past the right border", 0, 0, 0, 1, 31, 0, 0},
      {"other sprite's right border at x 0", 0, 0, 0, 1, -50, 0, 1},
      {"other sprite's right border at x -1", 0, 0, 0, 1, -51, 0, 0},
      {"other sprite's bottom at y 0", 0, 0, 0, 1, 0, -10, 1},
      {"other sprite's bottom at y -1", 0, 0, 0, 1, 0, -11, 0},
      {"other sprite one below the bottom", 0, 0, 0, 1, 0, 21, 0},
      {"far off the display, touching", 1, -5000, 9000, 0, -4950, 9010, 1},
      // Sums past the 32-bit range must not wrap around.
      {"near the top of the range", 0, INT_MAX - 10, 0, 1, INT_MAX - 20, 0, 1},
      {"opposite ends of the range", 0, INT_MAX - 10, 0, 1, INT_MIN, 0, 0},
      {"near the bottom of the range", 0, INT_MIN, INT_MIN, 1, INT_MIN + 30, INT_MIN + 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SpritesTouch(c.s1, c.x1, c.y1, c.s2, c.x2, c.y2), c.touch);
    // Exchanging the sprites together with their places never changes the answer.
    EXPECT_EQ(SpritesTouch(c.s2, c.x2, c.y2, c.s1, c.x1, c.y1), c.touch);
  }
}

TEST_F(SpritesTouchTest, ChecksBothSpriteNumbersFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto stop = [](int line) {
    return "sprites_touch_test.cpp:" + std::to_string(line) + ": #Sprite object not initialized.";
  };
  // One line for the whole check: inside a macro, compilers differ on which line a call has.
  const int line = __LINE__ + 1;
  EXPECT_EXIT(SpritesTouch(5, 0, 0, 0, 0, 0), ::testing::ExitedWithCode(1), stop(line));
  EXPECT_EXIT(SpritesTouch(0, 0, 0, 7, 0, 0), ::testing::ExitedWithCode(1),
              "#Sprite object not initialized.");
  EXPECT_EXIT(SpritesTouch(0, 0, 0, 10001, 0, 0), ::testing::ExitedWithCode(1),
              "Sprite number 10001 is out of range");
}

}  // namespace
}  // namespace sk
