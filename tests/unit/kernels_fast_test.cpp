// The SIMD kernel paths against the plain ones: the same cases, demanded bit for bit equal.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "pixels/dispatch.hpp"
#include "pixels/kernels.hpp"

namespace sk {
namespace {

// Every fast level this processor runs (the plain path is the reference, not a candidate).
std::vector<const KernelPaths*> fast_levels() {
  std::vector<const KernelPaths*> out;
  for (KernelLevel l : {KernelLevel::Sse2, KernelLevel::Avx2}) {
    const KernelPaths& p = kernel_paths(l);
    if (p.level == l) out.push_back(&p);
  }
  return out;
}

// A target surface inside a larger buffer: guard bytes left, right (a wider stride) and above and
// below, all holding a pattern the kernels must never change.
class Guarded {
 public:
  Guarded(int w, int h, PixelFormat f, std::uint32_t seed) : w_(w), h_(h), f_(f) {
    const int bpp = bytes_per_pixel(f);
    // Most rows stay 4-byte aligned, as the runtime's are; some are not, which no path may mind.
    stride_ = static_cast<std::ptrdiff_t>(w + 2 * kGuardPixels) * bpp +
              (seed % 3 == 0 ? 3 : 4 * (seed % 5));
    bytes_.resize(static_cast<std::size_t>(stride_) * (h + 2 * kGuardRows));
    std::uint32_t x = seed * 2654435761u + 1;  // a cheap pattern, different per seed
    for (auto& b : bytes_) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
  }
  SurfaceView view() {
    return {bytes_.data() + kGuardRows * stride_ + kGuardPixels * bytes_per_pixel(f_), w_, h_,
            stride_, f_};
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  static constexpr int kGuardPixels = 17, kGuardRows = 2;
  int w_, h_;
  PixelFormat f_;
  std::ptrdiff_t stride_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// A packed surface of random pixels of which about `key_percent` in 100 are `key`.
Surface random_surface(int w, int h, PixelFormat f, int key_percent, std::uint32_t key,
                       std::mt19937& rng) {
  Surface s(w, h, f);
  const std::uint32_t mask = f == PixelFormat::Rgb565 ? 0xFFFFu : 0xFFFFFFu;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool keyed = static_cast<int>(rng() % 100) < key_percent;
      put_pixel(s.view(), x, y, keyed ? key : rng() & mask);
    }
  }
  return s;
}

// Runs `op` with the plain paths and with every fast level on equal guarded targets; the whole
// buffers, guards included, must come out equal.
void expect_same(int w, int h, PixelFormat f, std::uint32_t seed,
                 const std::function<void(const KernelPaths&, const SurfaceView&)>& op) {
  Guarded want(w, h, f, seed);
  op(kernel_paths(KernelLevel::Plain), want.view());
  for (const KernelPaths* fast : fast_levels()) {
    Guarded got(w, h, f, seed);
    op(*fast, got.view());
    const auto& a = want.bytes();
    const auto& b = got.bytes();
    const auto diff = std::mismatch(a.begin(), a.end(), b.begin());
    EXPECT_TRUE(diff.first == a.end()) << fast->name << ": first differing byte at offset "
                                       << (diff.first - a.begin()) << " of " << a.size();
  }
}

TEST(WeightMultipliers, ComputeEveryEntryOfTheTable) {
  const BlendTable& t = blend_table();
  const WeightMultiplier* wm = weight_multipliers();
  for (int w = 0; w < 256; ++w) {
    ASSERT_TRUE(wm[w].exact) << "weight " << w;
    for (int v = 0; v < 256; ++v) {
      const std::uint32_t computed = ((static_cast<std::uint32_t>(v) << 8) * wm[w].m) >> 16;
      ASSERT_EQ(static_cast<std::int32_t>(computed >> wm[w].shift), t(v, w))
          << "T(" << v << ", " << w << ")";
      ASSERT_EQ(direct_value(wm[w], v), t(v, w)) << "direct T(" << v << ", " << w << ")";
    }
  }
}

// Strengths: every one from below the limit to above it, the even mix and the far ends.
std::vector<int> all_strengths() {
  std::vector<int> s = {INT_MIN, INT_MIN + 1, -65536, INT_MAX, 65536};
  for (int k = -3; k <= 258; ++k) s.push_back(k);
  return s;
}

TEST(FastBlend, EveryStrengthOverEveryChannelPairAt32Bits) {
  // Pixel (x, y) lays source value x over target value y in every channel (shifted per channel,
  // so that no source pixel is black and every pair occurs in blue, green and red).
  Surface src(256, 256, PixelFormat::Xrgb32), under(256, 256, PixelFormat::Xrgb32);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      auto spread = [](int v, int g, int r) {
        return (static_cast<std::uint32_t>((v + r) & 255) << 16) |
               (static_cast<std::uint32_t>((v + g) & 255) << 8) | static_cast<std::uint32_t>(v);
      };
      put_pixel(src.view(), x, y, spread(x, 85, 170));
      put_pixel(under.view(), x, y, spread(y, 37, 111));
    }
  }
  for (int k : all_strengths()) {
    SCOPED_TRACE(::testing::Message() << "strength " << k);
    expect_same(256, 256, PixelFormat::Xrgb32, 1, [&](const KernelPaths& p, const SurfaceView& d) {
      plain::copy_opaque(d, under.view(), 0, 0);
      p.blend_faded(d, src.view(), 0, 0, k, blend_table());
    });
  }
}

TEST(FastBlend, EveryStrengthOverEveryFieldPairAt16Bits) {
  // Column x: red x % 32, green x, blue 7x % 32; row y under it: red y % 32, green y, blue 5y % 32.
  Surface src(64, 64, PixelFormat::Rgb565), under(64, 64, PixelFormat::Rgb565);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      put_pixel(src.view(), x, y,
                static_cast<std::uint32_t>(((x % 32) << 11) | (x << 5) | ((7 * x) % 32)));
      put_pixel(under.view(), x, y,
                static_cast<std::uint32_t>(((y % 32) << 11) | (y << 5) | ((5 * y) % 32)));
    }
  }
  for (int k : all_strengths()) {
    SCOPED_TRACE(::testing::Message() << "strength " << k);
    expect_same(64, 64, PixelFormat::Rgb565, 2, [&](const KernelPaths& p, const SurfaceView& d) {
      plain::copy_opaque(d, under.view(), 0, 0);
      p.blend_faded(d, src.view(), 0, 0, k, blend_table());
    });
  }
}

TEST(FastTint, EveryChannelValueUnderEveryAmount) {
  // Column x holds channel value x % 256 everywhere; the amounts run past both saturation points.
  std::vector<int> amounts = {INT_MIN, -70000, 70000, INT_MAX};
  for (int a = -300; a <= 300; ++a) amounts.push_back(a);
  for (const PixelFormat f : {PixelFormat::Xrgb32, PixelFormat::Rgb565}) {
    Surface under(259, 4, f);
    for (int x = 0; x < 259; ++x) {
      const std::uint32_t v = static_cast<std::uint32_t>(x & 255) * 0x01010101u;
      for (int y = 0; y < 4; ++y)
        put_pixel(under.view(), x, y, f == PixelFormat::Rgb565 ? v & 0xFFFF : v);
    }
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      const int red = amounts[i], green = amounts[(i * 7 + 3) % amounts.size()],
                blue = amounts[(i * 13 + 5) % amounts.size()];
      SCOPED_TRACE(::testing::Message() << "amounts " << red << ", " << green << ", " << blue);
      expect_same(259, 4, f, static_cast<std::uint32_t>(i),
                  [&](const KernelPaths& p, const SurfaceView& d) {
                    plain::copy_opaque(d, under.view(), 0, 0);
                    p.tint(d, 0, 0, 259, 4, red, green, blue);
                  });
    }
  }
}

// Random sizes and positions, clipped on every side, with key densities from none to all.
TEST(FastKernels, RandomPlacementsAndKeyDensities) {
  std::mt19937 rng(7);
  const PixelFormat formats[] = {PixelFormat::Xrgb32, PixelFormat::Rgb565, PixelFormat::Bgr24};
  for (int round = 0; round < 600; ++round) {
    const PixelFormat f = formats[round % 3];
    const int tw = 1 + static_cast<int>(rng() % 90), th = 1 + static_cast<int>(rng() % 40);
    const int sw = 1 + static_cast<int>(rng() % 80), sh = 1 + static_cast<int>(rng() % 30);
    const int x = static_cast<int>(rng() % (tw + 2 * sw)) - sw - 1;
    const int y = static_cast<int>(rng() % (th + 2 * sh)) - sh - 1;
    const int density = (round / 3) % 11 * 10;
    const std::uint32_t key = round % 2 ? 0 : (f == PixelFormat::Rgb565 ? 0xF81F : 0xFF00FF);
    const Surface src = random_surface(sw, sh, f, density, key, rng);
    const int strength = round % 5 == 0 ? -1 : static_cast<int>(rng() % 262) - 3;
    const int red = static_cast<int>(rng() % 600) - 300,
              green = static_cast<int>(rng() % 600) - 300,
              blue = static_cast<int>(rng() % 600) - 300;
    const auto seed = static_cast<std::uint32_t>(rng());
    SCOPED_TRACE(::testing::Message()
                 << "round " << round << ": " << sw << "x" << sh << " at (" << x << ", " << y
                 << ") on " << tw << "x" << th << ", " << density << "% key " << key);
    expect_same(tw, th, f, seed, [&](const KernelPaths& p, const SurfaceView& d) {
      p.copy_keyed(d, src.view(), x, y, key);
    });
    expect_same(tw, th, f, seed, [&](const KernelPaths& p, const SurfaceView& d) {
      p.copy_opaque(d, src.view(), x, y);
    });
    // The blend leaves out black source pixels: the rounds with key 0 give its densities.
    expect_same(tw, th, f, seed, [&](const KernelPaths& p, const SurfaceView& d) {
      p.blend_faded(d, src.view(), x, y, strength, blend_table());
    });
    expect_same(tw, th, f, seed, [&](const KernelPaths& p, const SurfaceView& d) {
      p.tint(d, x, y, sw, sh, red, green, blue);
    });
    expect_same(tw, th, f, seed, [&](const KernelPaths& p, const SurfaceView& d) {
      p.fill(d, seed & (f == PixelFormat::Rgb565 ? 0xFFFFu : 0xFFFFFFu));
    });
  }
}

TEST(FastKernels, OverlappingViewsGiveThePlainResult) {
  // A picture drawn onto its own surface one pixel along: the plain path's forward order rules.
  std::mt19937 rng(3);
  const Surface start = random_surface(40, 10, PixelFormat::Xrgb32, 30, 0, rng);
  Surface want = start;
  kernel_paths(KernelLevel::Plain).copy_keyed(want.view(), want.view(), 1, 0, 0);
  kernel_paths(KernelLevel::Plain).blend_faded(want.view(), want.view(), 1, 1, 77, blend_table());
  for (const KernelPaths* fast : fast_levels()) {
    Surface got = start;
    fast->copy_keyed(got.view(), got.view(), 1, 0, 0);
    fast->blend_faded(got.view(), got.view(), 1, 1, 77, blend_table());
    EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size_bytes()), 0) << fast->name;
  }
}

TEST(FastKernels, TheProcessorsBestLevelIsOffered) {
  // On x86-64 SSE2 is always there; a level the processor lacks is never handed out.
  const std::vector<const KernelPaths*> levels = fast_levels();
#if defined(__x86_64__)
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.back()->level, best_kernel_level());
#endif
  EXPECT_LE(static_cast<int>(kernel_paths(KernelLevel::Avx2).level),
            static_cast<int>(best_kernel_level()));
}

}  // namespace
}  // namespace sk
