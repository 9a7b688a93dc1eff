// The pointer, time and chance on the headless platform: what a program sees of them, snapshot by
// snapshot, from input scripts and without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless.hpp"
#include "conductor/conductor.hpp"
#include "spielkurs/runtime.hpp"
#include "state/chance.hpp"
#include "state/keyboard.hpp"
#include "state/pointer.hpp"
#include "state/timing.hpp"

namespace sk {
namespace {

// The generator as its definition gives it: PCG32 (XSH RR) with the multiplier
// 6364136223846793005 and the increment 1442695040888963407, seeded by two steps around adding
// the seed; a range by rejecting the lowest 2^32 mod range outputs.
class Reference {
 public:
  explicit Reference(int seed) {
    step();
    state_ += static_cast<std::uint32_t>(seed);
    step();
  }
  std::uint32_t next() {
    const std::uint64_t old = state_;
    step();
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rot = static_cast<unsigned>(old >> 59);
    return rot == 0 ? xorshifted : (xorshifted >> rot) | (xorshifted << (32 - rot));
  }
  int up_to(int maximum) {
    const std::uint64_t range = static_cast<std::uint64_t>(maximum) + 1;
    const std::uint64_t rejected = (std::uint64_t{1} << 32) % range;
    for (;;) {
      const std::uint32_t r = next();
      if (r >= rejected) return static_cast<int>(r % range);
    }
  }

 private:
  void step() { state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL; }
  std::uint64_t state_ = 0;
};

class InputTest : public ::testing::Test {
 protected:
  // A fresh program's view: no seed chosen yet, the pointer outside.
  void start(const std::string& script) {
    chance::state() = {};
    pointer::state() = {};
    timing::state() = {};
    platform::headless::Config config;
    config.script = script;
    platform::install(std::make_unique<platform::headless::HeadlessPlatform>(config));
    ASSERT_NE(InitSprite(), 0);
    ASSERT_EQ(InitKeyboard(), 1);
    ASSERT_EQ(OpenDisplay(800, 600, 32, "Vollbild"), 1);
    first_ = keyboard::state().snapshots;  // the keyboard counts the whole process's snapshots
  }
  // The snapshot count the headless platform's time is made of, for the n-th of this test.
  int counted(int n) const { return first_ + n; }
  void TearDown() override {
    unsetenv("SPIELKURS_SEED");
    conductor::close_windows();
    CloseDisplay();
    CloseKeyboard();
  }
  int first_ = 0;
};

TEST_F(InputTest, ThePointerButtonsAndWheelAreTheScriptsSnapshotBySnapshot) {
  start(
      "snapshot 2 pointer 10 20\n"
      "snapshot 3 pointer 799 599 7\n"
      "snapshot 4 pointer-out\n"
      "snapshot 4 wheel 3\n"
      "snapshot 5 pointer 800 10 1\n"  // beyond the display: outside
      "snapshot 6 pointer 0 0 1\n"
      "snapshot 6 wheel -2\n"
      "snapshot 6 focus-lost\n"  // snapshot 7 fails and keeps the 6th; the loss lets go of the
                                 // button
      "snapshot 7 wheel 5\n"
      "snapshot 7 focus-back\n"
      "snapshot 9 pointer 400 300 2\n");
  EXPECT_EQ(PointerX(), -1);  // before the first snapshot
  EXPECT_EQ(PointerY(), -1);
  struct Seen {
    int examined, x, y, buttons, wheel;
    bool operator==(const Seen&) const = default;
  };
  const std::vector<Seen> expected = {
      {1, -1, -1, 0, 0},   {1, 10, 20, 0, 0},   {1, 799, 599, 7, 0}, {1, -1, -1, 0, 3},
      {1, -1, -1, 0, 0},   {1, 0, 0, 1, -2},    {0, 0, 0, 1, 0},     {1, 0, 0, 0, 5},
      {1, 400, 300, 2, 0}, {1, 400, 300, 2, 0},
  };
  for (std::size_t n = 1; n <= expected.size(); ++n) {
    const int examined = ExamineKeyboard();
    const Seen seen{examined, PointerX(), PointerY(), PointerButtons(), PointerWheel()};
    EXPECT_EQ(seen, expected[n - 1]) << "snapshot " << n << ": " << seen.examined << " " << seen.x
                                     << " " << seen.y << " " << seen.buttons << " " << seen.wheel;
    PresentFrame();
  }
}

TEST_F(InputTest, InAProgramOfWindowsThePointerIsInTheClientAreaOfTheOneInFront) {
  pointer::state() = {};
  platform::headless::Config config;
  config.script =
      "event mouse-move 30 40\n"
      "event button-down 30 40\n"
      "event mouse-move 5000 5\n"  // beyond the client area
      "snapshot 5 pointer 7 8\n";  // a line of a script by hand: the window in front's too
  platform::install(std::make_unique<platform::headless::HeadlessPlatform>(config));
  ASSERT_EQ(InitKeyboard(), 1);
  ASSERT_NE(OpenAppWindow(0, 200, 200, 400, 400, 0xB0000, "FENSTER"), 0);
  EXPECT_EQ(WaitEvent(), kEventSize);
  EXPECT_EQ(ExamineKeyboard(), 1);
  EXPECT_EQ(PointerX(), -1);
  EXPECT_EQ(WaitEvent(), kEventMouseMove);
  EXPECT_EQ(ExamineKeyboard(), 1);
  EXPECT_EQ(PointerX(), 30);
  EXPECT_EQ(PointerY(), 40);
  EXPECT_EQ(PointerButtons(), 0);
  EXPECT_EQ(WaitEvent(), kEventLeftButtonDown);
  EXPECT_EQ(ExamineKeyboard(), 1);
  EXPECT_EQ(PointerButtons(), 1);
  EXPECT_EQ(WaitEvent(), kEventMouseMove);
  EXPECT_EQ(ExamineKeyboard(), 1);
  EXPECT_EQ(PointerX(), -1);
  EXPECT_EQ(PointerButtons(), 0);
  EXPECT_EQ(ExamineKeyboard(), 1);
  EXPECT_EQ(PointerX(), 7);
  EXPECT_EQ(PointerY(), 8);
}

TEST_F(InputTest, TimeIsTheSnapshotsOwnUnlessTheScriptGivesIt) {
  start("snapshot 3 time 12345\nsnapshot 4 time 0\n");
  EXPECT_EQ(Milliseconds(), 0);  // before the first snapshot
  for (int n = 1; n <= 6; ++n) {
    ExamineKeyboard();
    const int usual = static_cast<int>(static_cast<long long>(counted(n)) * 1000 / 60);
    const int expected = n == 3 ? 12345 : n == 4 ? 0 : usual;
    EXPECT_EQ(Milliseconds(), expected) << "snapshot " << n;
    EXPECT_EQ(Milliseconds(), expected) << "one pass sees one value";
  }
}

TEST_F(InputTest, ChanceFollowsItsDefinitionOnEveryBuild) {
  start("");
  // The first outputs of seed 42, pinned: a change to the generator and its reference together
  // would change a game recorded with the old one.
  RandomSeed(42);
  EXPECT_EQ(chance::next(), 3270867926u);
  EXPECT_EQ(chance::next(), 1795671209u);
  EXPECT_EQ(chance::next(), 1924641435u);
  struct Case {
    int seed, maximum;
  };
  // 1431655765: a third of the outputs is drawn again; 2147483647: none is.
  const Case cases[] = {{42, 99}, {-7, 1}, {2147483647, 6}, {0, 1431655765}, {123, 2147483647}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", maximum " + std::to_string(c.maximum));
    RandomSeed(c.seed);
    Reference ref(c.seed);
    std::vector<int> got, want;
    for (int i = 0; i < 200; ++i) {
      got.push_back(RandomNumber(c.maximum));
      want.push_back(ref.up_to(c.maximum));
      ASSERT_GE(got.back(), 0);
      ASSERT_LE(got.back(), c.maximum);
    }
    EXPECT_EQ(got, want);
  }
  // Both ends are reached.
  RandomSeed(5);
  bool low = false, high = false;
  for (int i = 0; i < 100; ++i) {
    const int r = RandomNumber(2);
    low = low || r == 0;
    high = high || r == 2;
  }
  EXPECT_TRUE(low && high);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomNumber(0), 0);
  // The same seed again: the same numbers again.
  RandomSeed(9);
  const int a = RandomNumber(1000000), b = RandomNumber(1000000);
  RandomSeed(9);
  EXPECT_EQ(RandomNumber(1000000), a);
  EXPECT_EQ(RandomNumber(1000000), b);
}

TEST_F(InputTest, AProgramThatNeverSeedsStartsFromOneTheSettingOrTheSession) {
  struct Case {
    const char* what;
    const char* setting;  // SPIELKURS_SEED, or nullptr
    std::string script;
    int seed;
  };
  const Case cases[] = {
      {"headless", nullptr, "", 1},
      {"SPIELKURS_SEED", "-77", "", -77},
      {"the session's, over the setting", "5", "seed 31337\n", 31337},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setting != nullptr) setenv("SPIELKURS_SEED", c.setting, 1);
    start(c.script);
    Reference ref(c.seed);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomNumber(1000), ref.up_to(1000));
    TearDown();
  }
}

}  // namespace
}  // namespace sk
