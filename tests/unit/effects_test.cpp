// The effects: faded blend and tint kernels, the lesson's pass arithmetic, the effects section.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "backends/headless/headless.hpp"
#include "frame.hpp"
#include "pixels/kernels.hpp"
#include "runtime_fixture.hpp"
#include "settings/settings.hpp"
#include "spielkurs/runtime.hpp"
#include "state/display.hpp"
#include "support.hpp"

namespace sk {
namespace {

constexpr std::uint32_t rgb32(int r, int g, int b) {
  return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}
constexpr std::uint32_t fields565(int r5, int g6, int b5) {
  return static_cast<std::uint32_t>(r5 << 11 | g6 << 5 | b5);
}

// One pixel of `sprite` blended onto one pixel `under` at `strength`; the result.
std::uint32_t blend_one(std::uint32_t sprite, std::uint32_t under, int strength, PixelFormat f) {
  Surface src(1, 1, f), dst(1, 1, f);
  put_pixel(src.view(), 0, 0, sprite);
  put_pixel(dst.view(), 0, 0, under);
  blend_faded(dst.view(), src.view(), 0, 0, strength, blend_table());
  return get_pixel(dst.view(), 0, 0);
}

std::uint32_t tint_one(std::uint32_t under, int r, int g, int b, PixelFormat f) {
  Surface dst(1, 1, f);
  put_pixel(dst.view(), 0, 0, under);
  tint(dst.view(), 0, 0, 1, 1, r, g, b);
  return get_pixel(dst.view(), 0, 0);
}

struct ChannelCase {
  int icon, background, strength, want;
};

TEST(FadedBlend32, EachChannelFollowsTheTableRule) {
  const ChannelCase cases[] = {
      {255, 0, 3, 4},       {0, 255, 3, 254},     {200, 100, 128, 151},
      {255, 0, 128, 129},   {255, 255, 128, 255},  // sum 258, limited
      {100, 200, 255, 101}, {100, 255, 255, 102}, {100, 127, 255, 100},
      {255, 0, 1, 2},       {128, 50, 0, 51},  // 0 acts as 1
      {100, 50, 300, 100},                     // 300 acts as 255
      {255, 0, -2, 2},                         // -2 acts as 1, not as the even mix
  };
  for (const ChannelCase& c : cases) {
    for (int shift : {0, 8, 16}) {
      SCOPED_TRACE(::testing::Message() << c.icon << " over " << c.background << " at "
                                        << c.strength << ", channel at bit " << shift);
      // The other channels carry 77, so that an icon channel of 0 is no black pixel.
      const std::uint32_t others = rgb32(77, 77, 77) & ~(255u << shift);
      const std::uint32_t icon = others | static_cast<std::uint32_t>(c.icon) << shift;
      const std::uint32_t under = static_cast<std::uint32_t>(c.background) << shift;
      const std::uint32_t got = blend_one(icon, under, c.strength, PixelFormat::Xrgb32);
      EXPECT_EQ((got >> shift) & 255, static_cast<std::uint32_t>(c.want));
      EXPECT_EQ(got >> 24, 0u);
    }
  }
}

TEST(FadedBlend32, MinusOneIsTheEvenMix) {
  EXPECT_EQ(blend_one(rgb32(255, 128, 1), rgb32(1, 2, 3), -1, PixelFormat::Xrgb32),
            rgb32(127, 65, 1));
  EXPECT_EQ(blend_one(rgb32(255, 255, 255), rgb32(255, 255, 255), -1, PixelFormat::Xrgb32),
            rgb32(254, 254, 254));
}

TEST(FadedBlend16, FieldsFollowTheFactorsFourAndTwo) {
  struct Case {
    std::uint32_t icon, under;
    int strength;
    std::uint32_t want;
  };
  const Case cases[] = {
      {fields565(31, 0, 0), fields565(0, 0, 31), 128, fields565(15, 0, 15)},
      {fields565(31, 63, 31), 0, 3, 0},  // a white icon over black shows nothing in pass 1
      {fields565(31, 63, 31), 0, 255, fields565(31, 63, 31)},
      {fields565(31, 63, 31), fields565(31, 63, 31), 128, fields565(31, 63, 31)},
      {fields565(31, 0, 0), fields565(0, 0, 31), -1, fields565(15, 0, 15)},  // even mix
      {fields565(31, 63, 31), fields565(31, 63, 31), -1, fields565(30, 62, 30)},
      {fields565(1, 1, 1), fields565(1, 1, 1), -1, 0},  // each field halves on its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << c.icon << " over " << c.under << std::dec << " at " << c.strength);
    EXPECT_EQ(blend_one(c.icon, c.under, c.strength, PixelFormat::Rgb565), c.want);
  }
}

TEST(FadedBlend, BlackIconPixelsLeaveTheSurfaceAtEveryStrength) {
  for (int strength : {-1, 0, 1, 3, 128, 255, 1000}) {
    SCOPED_TRACE(strength);
    EXPECT_EQ(blend_one(0, rgb32(51, 102, 153), strength, PixelFormat::Xrgb32),
              rgb32(51, 102, 153));
    EXPECT_EQ(blend_one(0, fields565(10, 20, 5), strength, PixelFormat::Rgb565),
              fields565(10, 20, 5));
  }
  // Any other pixel changes what is under it even at strength 3.
  EXPECT_EQ(blend_one(1, rgb32(255, 255, 255), 3, PixelFormat::Xrgb32), rgb32(254, 254, 254));
}

TEST(FadedBlend, ChangesNothingAt24Bits) {
  EXPECT_EQ(blend_one(rgb32(255, 255, 255), rgb32(1, 2, 3), 128, PixelFormat::Bgr24),
            rgb32(1, 2, 3));
  EXPECT_EQ(tint_one(rgb32(1, 2, 3), 255, 255, 255, PixelFormat::Bgr24), rgb32(1, 2, 3));
}

TEST(Tint32, EachChannelSaturates) {
  const std::uint32_t p = rgb32(51, 102, 153);
  EXPECT_EQ(tint_one(p, 255, 0, 0, PixelFormat::Xrgb32), rgb32(255, 102, 153));
  EXPECT_EQ(tint_one(p, 0, 255, 0, PixelFormat::Xrgb32), rgb32(51, 255, 153));
  EXPECT_EQ(tint_one(p, 10, 20, 30, PixelFormat::Xrgb32), rgb32(61, 122, 183));
  EXPECT_EQ(tint_one(p, 100000, 0, 2147483647, PixelFormat::Xrgb32), rgb32(255, 102, 255));
  // The top byte of the result is 0 whatever was there.
  EXPECT_EQ(tint_one(0xFF000000u | p, 0, 0, 0, PixelFormat::Xrgb32), p);
}

TEST(Tint16, FieldsFollowTheFactorsEightAndFour) {
  EXPECT_EQ(tint_one(fields565(10, 20, 5), 20, 8, 255, PixelFormat::Rgb565), fields565(12, 22, 31));
  EXPECT_EQ(tint_one(0, 7, 3, 7, PixelFormat::Rgb565), 0u);
  EXPECT_EQ(tint_one(0, 8, 4, 8, PixelFormat::Rgb565), fields565(1, 1, 1));
  EXPECT_EQ(tint_one(fields565(1, 1, 1), 255, 255, 255, PixelFormat::Rgb565),
            fields565(31, 63, 31));
}

// Amounts below 0 are our own choice: they take away, and the channel stops at 0.
TEST(Tint, NegativeAmountsStopAtZero) {
  EXPECT_EQ(tint_one(rgb32(51, 102, 153), -100, -1000, -2147483647 - 1, PixelFormat::Xrgb32),
            rgb32(0, 0, 0));
  EXPECT_EQ(tint_one(rgb32(51, 102, 153), -1, -2, -3, PixelFormat::Xrgb32), rgb32(50, 100, 150));
  EXPECT_EQ(tint_one(fields565(10, 20, 5), -8, -4, -1000, PixelFormat::Rgb565),
            fields565(9, 19, 0));
}

// The columns of one 800-wide row that a call changed.
std::vector<int> changed_columns(const Surface& before, const Surface& after) {
  std::vector<int> cols;
  for (int x = 0; x < before.width(); ++x) {
    if (get_pixel(before.view(), x, 0) != get_pixel(after.view(), x, 0)) cols.push_back(x);
  }
  return cols;
}

std::vector<int> range(int first, int last) {
  std::vector<int> r;
  for (int x = first; x <= last; ++x) r.push_back(x);
  return r;
}

TEST(Tint, IsClippedToTheTarget) {
  struct Case {
    int x, width, height;
    std::vector<int> cols;
  };
  const Case cases[] = {
      {-96, 100, 100, range(0, 3)},
      {-100, 100, 100, {}},
      {796, 100, 100, range(796, 799)},
      {800, 100, 100, {}},
      {4, 100, 100, range(4, 103)},
      {154, 100, 100, range(154, 253)},
      {10, 0, 100, {}},
      {10, -5, 100, {}},
      {10, 100, 0, {}},
  };
  const Surface before = test::solid(800, 1, rgb32(1, 2, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " size " << c.width << "x" << c.height);
    Surface after = before;
    tint(after.view(), c.x, 0, c.width, c.height, 255, 0, 0);
    EXPECT_EQ(changed_columns(before, after), c.cols);
  }
}

TEST(FadedBlend, IsClippedToTheTargetAndKeepsItsPlace) {
  // A 20 x 2 icon whose pixel in column c has blue c + 1, over black at full strength.
  Surface icon(20, 2, PixelFormat::Xrgb32);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 20; ++x) put_pixel(icon.view(), x, y, static_cast<std::uint32_t>(x + 1));
  }
  struct Case {
    int x, y;
    int first_col, first_dst, count;
  };
  const Case cases[] = {
      {-10, 0, 10, 0, 10},  // columns from 10 on, at display column 0
      {795, 0, 0, 795, 5},  // only the first 5 columns
      {-20, 0, 0, 0, 0},   {800, 0, 0, 0, 0},
      {0, -1, 0, 0, 20},  // row 1 of the icon lands on row 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at (" << c.x << ", " << c.y << ")");
    Surface surface(800, 2, PixelFormat::Xrgb32);
    blend_faded(surface.view(), icon.view(), c.x, c.y, 255, blend_table());
    for (int x = 0; x < 800; ++x) {
      const bool inside = x >= c.first_dst && x < c.first_dst + c.count;
      // Full strength over black: T(v, 255) is v for these small values.
      const std::uint32_t want =
          inside ? static_cast<std::uint32_t>(c.first_col + (x - c.first_dst) + 1) : 0;
      ASSERT_EQ(get_pixel(surface.view(), x, 0), want) << "column " << x;
    }
  }
}

// The lesson's variables, pass by pass, as its steps change them.
struct PassState {
  std::int32_t filterpos = 0, transparent = 0;
  void step() {
    transparent = AddWrapping(transparent, 3);
    filterpos += 4;
    if (filterpos > 800) filterpos = -300;
  }
};

TEST(SpriteEffectsPasses, StrengthAndFilterPositionOverTheFirstCycles) {
  struct Expect {
    int pass, transparent, strength, filterpos;
  };
  const Expect expects[] = {
      {1, 3, 3, 4},          {85, 255, 255, 340},    {86, 258, 255, 344},    {87, 261, 255, 348},
      {162, 486, 255, 648},  {163, 489, 255, 652},   {199, 597, 255, 796},   {200, 600, 255, 800},
      {201, 603, 255, -300}, {213, 639, 255, -252},  {214, 642, 255, -248},  {252, 756, 255, -96},
      {476, 1428, 255, 800}, {477, 1431, 255, -300}, {753, 2259, 255, -300},
  };
  PassState s;
  int pass = 0;
  for (const Expect& e : expects) {
    while (pass < e.pass) {
      s.step();
      ++pass;
      ASSERT_NE(s.filterpos, 804) << "804 is never used, pass " << pass;
    }
    SCOPED_TRACE(e.pass);
    EXPECT_EQ(s.transparent, e.transparent);
    EXPECT_EQ(blend_strength(s.transparent).k, e.strength);
    EXPECT_FALSE(blend_strength(s.transparent).even_mix);
    EXPECT_EQ(s.filterpos, e.filterpos);
  }
}

// TransparentWert after n passes: n additions of 3. Wrapping addition groups freely, so the sum
// is built by doubling, with the lesson's own addition and no multiplication.
std::int32_t transparent_after(std::int64_t passes) {
  std::int32_t sum = 0, step = 3;
  for (; passes > 0; passes >>= 1) {
    if (passes & 1) sum = AddWrapping(sum, step);
    step = AddWrapping(step, step);
  }
  return sum;
}

TEST(SpriteEffectsPasses, TransparentWertWrapsAroundAndTheFadeInStartsAgain) {
  EXPECT_EQ(transparent_after(85), 255);
  EXPECT_EQ(transparent_after(715'827'882), 2'147'483'646);
  EXPECT_EQ(transparent_after(715'827'883), -2'147'483'647);  // first negative: strength 1
  EXPECT_EQ(AddWrapping(2'147'483'646, 3), -2'147'483'647);
  const BlendStrength first_negative = blend_strength(transparent_after(715'827'883));
  EXPECT_FALSE(first_negative.even_mix);
  EXPECT_EQ(first_negative.k, 1);
  EXPECT_EQ(transparent_after(1'431'655'764), -4);
  EXPECT_EQ(blend_strength(-4).k, 1);
  EXPECT_EQ(transparent_after(1'431'655'765), -1);  // the one pass of the even mix
  EXPECT_TRUE(blend_strength(transparent_after(1'431'655'765)).even_mix);
  EXPECT_EQ(transparent_after(1'431'655'766), 2);  // the fade-in again: 2, 5, ..., 254, 255
  EXPECT_EQ(blend_strength(2).k, 2);
  EXPECT_EQ(transparent_after(1'431'655'766 + 84), 254);
  EXPECT_EQ(blend_strength(transparent_after(1'431'655'766 + 85)).k, 255);
}

// The effects section in-process: the buffer, the drawing surface, a failed creation.
class EffectsSection : public test::RuntimeFixture<> {
 protected:
  platform::headless::HeadlessPlatform& start(int depth = 32, const std::string& script = "") {
    return start_runtime(script, depth);
  }
  // Makes every creation of the effects buffer fail, or not.
  static void fail_buffer(bool fail) {
    settings::set_faults(fail ? std::set<std::string>{"effects-buffer"} : std::set<std::string>{});
  }
  void TearDown() override {
    fail_buffer(false);
    RuntimeFixture::TearDown();
  }
  static std::uint32_t back(int x, int y) { return get_pixel(display::back_buffer(), x, y); }
  static std::uint32_t buffer(int x, int y) {
    return get_pixel(display::state().effects->view(), x, y);
  }
};

TEST_F(EffectsSection, BufferIsMadeOnceNeverClearedAndCopiedWholeAtTheEnd) {
  start();
  EXPECT_FALSE(display::state().effects.has_value());
  ClearDisplay(0, 0, 255);
  ASSERT_EQ(BeginEffects(), 1);
  ASSERT_TRUE(display::state().effects.has_value());
  const std::uint8_t* first = display::state().effects->data();
  EXPECT_EQ(display::state().effects->width(), 800);
  EXPECT_EQ(display::state().effects->height(), 600);
  EXPECT_EQ(display::state().effects->format(), PixelFormat::Xrgb32);
  EXPECT_EQ(display::drawing_surface().pixels, first);
  TintArea(10, 20, 5, 5, 255, 0, 0);
  EXPECT_EQ(back(10, 20), rgb32(0, 0, 255));  // the back buffer is not drawn on
  EndEffects();
  EXPECT_EQ(display::drawing_surface().pixels, display::back_buffer().pixels);
  // The whole buffer replaces the whole back buffer, the blue fill included.
  EXPECT_EQ(back(10, 20), rgb32(255, 0, 0));
  EXPECT_EQ(back(0, 0), 0u);
  EXPECT_EQ(back(799, 599), 0u);

  PresentFrame();
  ASSERT_EQ(BeginEffects(), 1);
  EXPECT_EQ(display::state().effects->data(), first);  // reused
  EXPECT_EQ(buffer(10, 20), rgb32(255, 0, 0));         // and not cleared
  ClearDisplay(0, 255, 0);  // inside a section, the fill lands in the buffer
  EXPECT_EQ(buffer(400, 300), rgb32(0, 255, 0));
  EndEffects();
  EXPECT_EQ(back(400, 300), rgb32(0, 255, 0));
  EndEffects();  // a second end without a new beginning does nothing
  EXPECT_EQ(display::drawing_surface().pixels, display::back_buffer().pixels);
}

TEST_F(EffectsSection, FailedCreationLeavesTheBackBufferAndTheNextCallTriesAgain) {
  start();
  fail_buffer(true);
  ClearDisplay(0, 0, 255);
  EXPECT_EQ(BeginEffects(), 0);
  EXPECT_FALSE(display::state().effects.has_value());
  EXPECT_EQ(display::drawing_surface().pixels, display::back_buffer().pixels);
  TintArea(0, 0, 2, 1, 255, 0, 0);  // straight into the back buffer, by the same rule
  EXPECT_EQ(back(0, 0), rgb32(255, 0, 255));
  EndEffects();  // nothing to copy
  EXPECT_EQ(back(0, 0), rgb32(255, 0, 255));
  EXPECT_EQ(back(5, 5), rgb32(0, 0, 255));

  fail_buffer(false);
  EXPECT_EQ(BeginEffects(), 1);
  EXPECT_TRUE(display::state().effects.has_value());
  EXPECT_EQ(display::drawing_surface().pixels, display::state().effects->data());
  EndEffects();
}

TEST_F(EffectsSection, BufferGoesWithTheDisplay) {
  start();
  ASSERT_EQ(BeginEffects(), 1);
  TintArea(0, 0, 800, 600, 9, 9, 9);
  CloseDisplay();
  EXPECT_FALSE(display::state().effects.has_value());
  EXPECT_EQ(BeginEffects(), 0);   // no display, no buffer
  DrawSpriteFaded(0, 0, 0, 255);  // and nothing to draw on: no effect, no stop
  TintArea(0, 0, 10, 10, 255, 0, 0);
  ASSERT_NE(InitSprite(), 0);
  ASSERT_EQ(OpenDisplay(800, 600, 16, "Vollbild"), 1);
  ASSERT_EQ(BeginEffects(), 1);
  EXPECT_EQ(display::state().effects->format(), PixelFormat::Rgb565);
  EXPECT_EQ(buffer(0, 0), 0u);  // a new buffer, not the old picture
  EndEffects();
}

TEST_F(EffectsSection, FadedSpriteComesFromTheSlotAndEmptySlotsDrawNothing) {
  start(16);
  test::write_bmp(dir_ / "files/red.bmp", test::solid(4, 4, rgb32(255, 0, 0)));
  ASSERT_EQ(LoadSpriteFile(1, "files/red.bmp", 1), 1);
  ClearDisplay(0, 0, 255);
  DrawSpriteFaded(1, 2, 3, 128);  // outside a section: on the back buffer
  EXPECT_EQ(back(2, 3), fields565(15, 0, 15));
  EXPECT_EQ(back(5, 6), fields565(15, 0, 15));
  EXPECT_EQ(back(6, 6), fields565(0, 0, 31));
  // Empty, never loaded, beyond the table, negative: nothing, and no debug stop.
  for (int n : {0, 49, 5000, 10001, -1}) DrawSpriteFaded(n, 0, 0, 255);
  EXPECT_EQ(back(0, 0), fields565(0, 0, 31));
  TintArea(0, 0, 1, 1, 8, 4, 8);
  EXPECT_EQ(back(0, 0), fields565(1, 1, 31));
}

TEST_F(EffectsSection, EffectsIgnoreTheActiveFlag) {
  start(32, "snapshot 1 focus-lost\n");
  test::write_bmp(dir_ / "files/white.bmp", test::solid(2, 2, rgb32(255, 255, 255)));
  ASSERT_EQ(LoadSpriteFile(1, "files/white.bmp", 1), 1);
  ExamineKeyboard();
  PresentFrame();
  ASSERT_FALSE(display::state().active);
  ClearDisplay(0, 0, 0);
  ASSERT_EQ(BeginEffects(), 1);
  DrawSpriteFaded(1, 0, 0, 3);
  TintArea(0, 1, 1, 1, 0, 255, 0);
  EndEffects();
  EXPECT_EQ(back(0, 0), rgb32(4, 4, 4));
  EXPECT_EQ(back(0, 1), rgb32(4, 255, 4));
}

TEST_F(EffectsSection, ChangeNothingAtTwentyFourBits) {
  start(24);
  test::write_bmp(dir_ / "files/white.bmp", test::solid(2, 2, rgb32(255, 255, 255)));
  ASSERT_EQ(LoadSpriteFile(1, "files/white.bmp", 1), 1);
  ClearDisplay(1, 2, 3);
  DrawSpriteFaded(1, 0, 0, 255);
  TintArea(0, 0, 10, 10, 255, 255, 255);
  EXPECT_EQ(back(0, 0), rgb32(1, 2, 3));
  EXPECT_EQ(back(9, 9), rgb32(1, 2, 3));
}

}  // namespace
}  // namespace sk
