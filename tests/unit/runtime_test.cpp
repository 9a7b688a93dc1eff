// The runtime's display, sprite and keyboard operations in-process, on the headless platform.
#include "spielkurs/runtime.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "backends/headless/headless.hpp"
#include "runtime_fixture.hpp"
#include "state/display.hpp"
#include "state/sprites.hpp"
#include "support.hpp"

namespace sk {
namespace {

class RuntimeTest : public test::RuntimeFixture<> {
 protected:
  // A fresh headless platform with `script`, the working directory our temporary folder.
  platform::headless::HeadlessPlatform& start(const std::string& script = "", int depth = 32) {
    return start_runtime(script, depth);
  }
  std::uint32_t back_pixel(int x, int y) { return get_pixel(display::back_buffer(), x, y); }
  std::uint32_t visible_pixel(int x, int y) {
    return get_pixel(display::state().front.view(), x, y);
  }
};

TEST_F(RuntimeTest, SpriteTableGrowsToNumberPlusFifty) {
  start();
  EXPECT_EQ(sprites::table_size(), 50);
  test::write_bmp(dir_ / "files/a.bmp", test::solid(4, 4, 0x112233));
  EXPECT_EQ(LoadSpriteFile(60, "files\\a.bmp", 0), 1);
  EXPECT_EQ(sprites::table_size(), 110);
  for (int n = 0; n < 60; ++n) EXPECT_EQ(sprites::find(n), nullptr);
  ASSERT_NE(sprites::find(60), nullptr);
  EXPECT_EQ(sprites::find(60)->pixels.width(), 4);
  EXPECT_EQ(LoadSpriteFile(49, "files/a.bmp", 0), 1);  // below the size: no growth
  EXPECT_EQ(sprites::table_size(), 110);
}

TEST_F(RuntimeTest, ReloadingAFailedFileLeavesTheSlotEmpty) {
  start();
  test::write_bmp(dir_ / "files/a.bmp", test::solid(4, 4, 0x112233));
  ASSERT_EQ(LoadSpriteFile(3, "files/a.bmp", 0), 1);
  std::ofstream(dir_ / "files/broken.bmp") << "BM not really";
  EXPECT_EQ(LoadSpriteFile(3, "files/broken.bmp", 0), 0);
  EXPECT_EQ(sprites::find(3), nullptr);
}

TEST_F(RuntimeTest, ClearDisplayPacksPerDepth) {
  start("", 16);
  ClearDisplay(0, 255, 0);
  EXPECT_EQ(back_pixel(0, 0), 2016u);
  EXPECT_EQ(back_pixel(799, 599), 2016u);
  ClearDisplay(255, 255, 255);
  EXPECT_EQ(back_pixel(400, 300), 65535u);
  CloseDisplay();
  ASSERT_NE(InitSprite(), 0);
  ASSERT_EQ(OpenDisplay(800, 600, 32, "Vollbild"), 1);
  ClearDisplay(0, 255, 0);
  EXPECT_EQ(back_pixel(5, 5), 65280u);
}

TEST_F(RuntimeTest, OpenDisplayRefusesWhatItCannotServe) {
  start();
  test::write_bmp(dir_ / "files/a.bmp", test::solid(4, 4, 0x112233));
  ASSERT_EQ(LoadSpriteFile(0, "files/a.bmp", 0), 1);
  EXPECT_EQ(OpenDisplay(800, 600, 12, "Vollbild"), 0);  // no display has 12 bits
  EXPECT_EQ(sprites::find(0), nullptr);                 // undone like CloseDisplay
  EXPECT_EQ(OpenDisplay(0, 600, 32, "Vollbild"), 0);
  EXPECT_EQ(OpenDisplay(65536 + 800, 600, 32, "Vollbild"), 1);  // taken as signed 16 bits
  EXPECT_EQ(display::state().width, 800);
}

TEST_F(RuntimeTest, PageFlipShowsTheBackBuffer) {
  start();
  ClearDisplay(10, 20, 30);
  EXPECT_EQ(visible_pixel(0, 0), 0u);  // black from OpenDisplay
  PresentFrame();
  EXPECT_EQ(visible_pixel(0, 0), 0x0A141Eu);
}

TEST_F(RuntimeTest, KeyboardAnswers128AndKeepsTheSnapshotWhileAway) {
  auto& p = start(
      "snapshot 1 down 200\n"
      "snapshot 1 focus-lost\n"
      "snapshot 3 up 200\n"
      "snapshot 3 down 1\n"
      "snapshot 3 focus-back\n");
  EXPECT_EQ(KeyboardPushed(200), 0);  // before any snapshot: up
  EXPECT_EQ(ExamineKeyboard(), 1);
  EXPECT_EQ(KeyboardPushed(200), 128);
  PresentFrame();  // sees the focus loss
  EXPECT_FALSE(display::state().active);
  EXPECT_EQ(ExamineKeyboard(), 0);
  EXPECT_EQ(ExamineKeyboard(), 0);  // snapshot 3: up 200 and down 1 happen, unseen
  EXPECT_EQ(KeyboardPushed(200), 128);
  EXPECT_EQ(KeyboardPushed(1), 0);
  PresentFrame();  // back: the flip finds the surfaces lost and recovers
  EXPECT_TRUE(display::state().active);
  EXPECT_EQ(p.mode_sets(), 1);
  EXPECT_EQ(ExamineKeyboard(), 1);
  EXPECT_EQ(KeyboardPushed(200), 0);
  EXPECT_EQ(KeyboardPushed(1), 128);
}

TEST_F(RuntimeTest, RecoveryReloadsModeZeroSpritesInSlotOrder) {
  start("snapshot 1 focus-lost\nsnapshot 2 focus-back\n");
  for (const char* name : {"a", "b", "c"})
    test::write_bmp(dir_ / ("files/" + std::string(name) + ".bmp"), test::solid(2, 2, 0x010101));
  ASSERT_EQ(LoadSpriteFile(7, "files/a.bmp", 0), 1);
  ASSERT_EQ(LoadSpriteFile(1, "files/b.bmp", 1), 1);
  ASSERT_EQ(LoadSpriteFile(3, "files/c.bmp", 0), 1);
  ExamineKeyboard();
  PresentFrame();  // away
  // Meanwhile the files change: the mode-0 sprites come back new, the mode-1 one stays.
  for (const char* name : {"a", "b", "c"})
    test::write_bmp(dir_ / ("files/" + std::string(name) + ".bmp"), test::solid(2, 2, 0x020202));
  ExamineKeyboard();
  PresentFrame();  // back and recovered
  EXPECT_EQ(get_pixel(sprites::find(7)->pixels.view(), 0, 0), 0x020202u);
  EXPECT_EQ(get_pixel(sprites::find(3)->pixels.view(), 0, 0), 0x020202u);
  EXPECT_EQ(get_pixel(sprites::find(1)->pixels.view(), 0, 0), 0x010101u);
  EXPECT_EQ(sprites::reload_after_loss(display::state().format), (std::vector<int>{3, 7}));
}

TEST_F(RuntimeTest, NothingIsDrawnWhileInactive) {
  start("snapshot 1 focus-lost\n");
  test::write_bmp(dir_ / "files/a.bmp", test::solid(2, 2, 0x445566));
  ASSERT_EQ(LoadSpriteFile(0, "files/a.bmp", 1), 1);
  ExamineKeyboard();
  PresentFrame();
  ClearDisplay(1, 1, 1);  // still fills
  DrawSprite(0, 0, 0);
  EXPECT_EQ(back_pixel(0, 0), 0x010101u);
}

TEST_F(RuntimeTest, KeyedAndOpaqueDrawingOfBlack) {
  start();
  Surface img = test::solid(2, 1, 0xFF0000);
  put_pixel(img.view(), 1, 0, 0);
  test::write_bmp(dir_ / "files/a.bmp", img);
  ASSERT_EQ(LoadSpriteFile(0, "files/a.bmp", 0), 1);
  ClearDisplay(0, 255, 0);
  DrawSpriteKeyed(0, 10, 10);
  EXPECT_EQ(back_pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(back_pixel(11, 10), 0x00FF00u);
  DrawSprite(0, 10, 10);
  EXPECT_EQ(back_pixel(11, 10), 0u);
}

using RuntimeDeathTest = RuntimeTest;

TEST_F(RuntimeDeathTest, ChecksStopTheProgramWithTheCallersLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  start();
  const auto stop = [](int line) {
    return "tests/unit/runtime_test.cpp:" + std::to_string(line) +
           ": #Sprite object not initialized.";
  };
  // One line for the whole check: inside a macro, compilers differ on which line a call has.
  const int line = __LINE__ + 1;
  EXPECT_EXIT(DrawSpriteKeyed(5, 0, 0), ::testing::ExitedWithCode(1), stop(line));
  EXPECT_EXIT(DrawSprite(10001, 0, 0), ::testing::ExitedWithCode(1),
              "Sprite number 10001 is out of range");
  EXPECT_EXIT(DrawSprite(-1, 0, 0), ::testing::ExitedWithCode(1),
              "Sprite number -1 is out of range");
  EXPECT_EXIT(LoadSpriteFile(0, "files\\missing.bmp", 0), ::testing::ExitedWithCode(1),
              "Sprite filename not found !");
  EXPECT_EXIT(KeyboardPushed(256), ::testing::ExitedWithCode(1), "Key code 256 is out of range");
  CloseDisplay();
  EXPECT_EXIT(ClearDisplay(0, 0, 0), ::testing::ExitedWithCode(1), "needs an open display");
}

// The process's address space now, in bytes.
rlim_t address_space() {
  rlim_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// A display whose memory is not to be had is refused by OpenDisplay with 0, and one that opens
// flips without asking for more: below 32 bits the picture converted for showing is made with the
// buffers. Each case runs in a child whose address space is capped 100 MB above what it has.
TEST_F(RuntimeDeathTest, ADisplayIsRefusedWhenItsMemoryIsNotToBeHad) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow memory: "
                  "the address space cannot be capped under it";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  start();
  struct Case {
    const char* name;
    int width, height, depth;
    bool opens;
  };
  // At 6000 x 6000 the two buffers of 8 or 4 bits take 72 MB, their 32-bit picture 144 MB more.
  const Case cases[] = {
      {"8 bits, the picture does not fit", 6000, 6000, 8, false},
      {"4 bits, the picture does not fit", 6000, 6000, 4, false},
      {"16 bits, the buffers do not fit", 6000, 6000, 16, false},
      {"32 bits, the buffers do not fit", 6000, 6000, 32, false},
      {"8 bits, all of it fits", 2000, 2000, 8, true},
      {"4 bits, all of it fits", 2000, 2000, 4, true},
  };
  constexpr int kOpened = 10, kRefused = 20;
  const auto capped_open = [](const Case& c) {
    const rlim_t limit = address_space() + (rlim_t{100} << 20);
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(1);
    const int opened = OpenDisplay(c.width, c.height, c.depth, "Vollbild");
    if (opened == 1) {
      ClearDisplay(255, 255, 255);
      PresentFrame();
      PresentFrame();
    } else if (OpenDisplay(800, 600, c.depth, "Vollbild") != 1) {
      std::_Exit(2);  // a refusal leaves the program free to open a smaller one
    }
    std::_Exit(opened == 1 ? kOpened : kRefused);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(capped_open(c), ::testing::ExitedWithCode(c.opens ? kOpened : kRefused), "");
  }
}

}  // namespace
}  // namespace sk
