// The SIMD kernel paths and the keyed copy by runs against the plain ones: the same cases,
// demanded bit for bit equal.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "pixels/dispatch.hpp"
#include "pixels/kernels.hpp"
#include "pixels/key_spans.hpp"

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

TEST(FastKernels, FillsOfEqualAndMixedBytes) {
  // Black and the other pixels whose bytes are all equal take the byte fill; every other value
  // the pixel fill. Packed and strided targets, odd widths, and a row of one pixel.
  for (const std::uint32_t value : {0x000000u, 0xFFFFFFFFu, 0x00FF00u, 0xFFFFFFu, 0x123456u}) {
    for (const auto& [w, h] :
         {std::pair{800, 6}, std::pair{13, 7}, std::pair{1, 3}, std::pair{5, 1}}) {
      SCOPED_TRACE(::testing::Message() << "value " << value << " on " << w << "x" << h);
      expect_same(w, h, PixelFormat::Xrgb32, value + static_cast<std::uint32_t>(w),
                  [&](const KernelPaths& p, const SurfaceView& d) { p.fill(d, value); });
      Surface packed(w, h, PixelFormat::Xrgb32);
      kernel_paths(best_kernel_level()).fill(packed.view(), value);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(get_pixel(packed.view(), x, y), value);
    }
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
  // On x86-64 SSE2 is always there, and so is wasm SIMD in the browser build, whose kernels are
  // built with it; a level the processor lacks is never handed out.
  const std::vector<const KernelPaths*> levels = fast_levels();
#if defined(__x86_64__) || defined(__EMSCRIPTEN__)
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.back()->level, best_kernel_level());
#endif
  EXPECT_LE(static_cast<int>(kernel_paths(KernelLevel::Avx2).level),
            static_cast<int>(best_kernel_level()));
}

// ---- the keyed copy by runs -----------------------------------------------------------------

// Pictures of the kinds sprites are: figures on a key-coloured ground, with holes, stripes and
// single pixels, and key pixels scattered at a density.
enum class Kind { Disc, Ring, Stripes, Dots, Scattered };

Surface picture(Kind kind, int w, int h, PixelFormat f, std::uint32_t key, int density,
                std::mt19937& rng) {
  const std::uint32_t mask = pixel_mask(f);
  auto colour = [&] {
    std::uint32_t v;
    do v = rng() & mask;
    while (v == key);
    return v;
  };
  Surface s(w, h, f);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5, r2 = dx * dx + dy * dy;
      bool opaque = true;
      switch (kind) {
        case Kind::Disc:
          opaque = r2 < 0.2;
          break;
        case Kind::Ring:
          opaque = r2 < 0.24 && r2 > 0.06;
          break;
        case Kind::Stripes:
          opaque = (x / (1 + y % 5)) % 2 == 0;
          break;
        case Kind::Dots:
          opaque = (x + 3 * y) % 7 == 0;
          break;
        case Kind::Scattered:
          opaque = static_cast<int>(rng() % 100) >= density;
          break;
      }
      put_pixel(s.view(), x, y, opaque ? colour() : key);
    }
  }
  return s;
}

// copy_keyed_spans against plain::copy_keyed on equal guarded targets, with the runs the build
// chose and with the runs forced; the whole buffers, guards included, must come out equal.
void expect_runs_match(const Surface& src, std::uint32_t key, int tw, int th, int x, int y,
                       std::uint32_t seed) {
  Guarded want(tw, th, src.format(), seed);
  plain::copy_keyed(want.view(), src.view(), x, y, key);
  for (const SpanChoice choice : {SpanChoice::Fastest, SpanChoice::Always}) {
    const KeySpans spans = build_key_spans(src.view(), key, choice);
    Guarded got(tw, th, src.format(), seed);
    copy_keyed_spans(got.view(), src.view(), spans, x, y);
    const auto& a = want.bytes();
    const auto& b = got.bytes();
    const auto diff = std::mismatch(a.begin(), a.end(), b.begin());
    EXPECT_TRUE(diff.first == a.end())
        << (choice == SpanChoice::Always ? "forced runs" : "chosen path") << " ("
        << (spans.uses_spans() ? "runs" : "vector") << "): first differing byte at offset "
        << (diff.first - a.begin()) << " of " << a.size();
  }
}

TEST(KeySpans, RecordTheRunsOfEachRow) {
  // Rows: ".##.#", "#####", ".....", "#...#" with # any non-key pixel.
  const char* rows[] = {".##.#", "#####", ".....", "#...#"};
  Surface s(5, 4, PixelFormat::Xrgb32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) put_pixel(s.view(), x, y, rows[y][x] == '#' ? 0x123456 : 0);
  const KeySpans k = build_key_spans(s.view(), 0, SpanChoice::Always);
  ASSERT_TRUE(k.uses_spans());
  std::vector<std::vector<int>> got;
  for (const KeySpan* r = k.rows_begin(0); r != k.rows_end(4); ++r)
    got.push_back({r->row, r->begin, r->end});
  const std::vector<std::vector<int>> want = {
      {0, 1, 3}, {0, 4, 5}, {1, 0, 5}, {3, 0, 1}, {3, 4, 5}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(k.rows_begin(2), k.rows_end(3));  // the empty row has no runs
  EXPECT_EQ(k.span_count(), 5u);
  EXPECT_EQ(k.opaque_pixels(), 10u);
}

TEST(KeySpans, ChooseRunsForShapesAndTheVectorCopyForScatteredKeys) {
  std::mt19937 rng(1);
  const Surface disc = picture(Kind::Disc, 64, 64, PixelFormat::Xrgb32, 0, 0, rng);
  const Surface noise = picture(Kind::Scattered, 64, 64, PixelFormat::Xrgb32, 0, 30, rng);
  EXPECT_TRUE(build_key_spans(disc.view(), 0).uses_spans());
  const KeySpans scattered = build_key_spans(noise.view(), 0);
  EXPECT_FALSE(scattered.uses_spans());
  EXPECT_EQ(scattered.memory_bytes(), 0u);  // nothing kept that the copy does not use
}

// Every kind and density of picture, in every format, at places that clip it on each side and
// corner, lie wholly inside, or miss the target entirely.
TEST(KeySpans, CopyBitForBitAsThePlainKeyedCopy) {
  std::mt19937 rng(11);
  // The indexed layouts' runs are single bytes: a run of one pixel is one byte to copy.
  const PixelFormat formats[] = {PixelFormat::Xrgb32, PixelFormat::Rgb565, PixelFormat::Bgr24,
                                 PixelFormat::Indexed8, PixelFormat::Indexed4};
  const Kind kinds[] = {Kind::Disc, Kind::Ring, Kind::Stripes, Kind::Dots, Kind::Scattered};
  int round = 0;
  for (const PixelFormat f : formats) {
    for (const Kind kind : kinds) {
      for (int density : {0, 5, 30, 50, 70, 95, 100}) {
        if (kind != Kind::Scattered && density != 0) continue;
        const std::uint32_t key =
            round % 2 ? 0 : (f == PixelFormat::Rgb565 ? 0xF81Fu : 0xFF00FFu) & pixel_mask(f);
        const int sw = 1 + static_cast<int>(rng() % 70), sh = 1 + static_cast<int>(rng() % 40);
        const Surface src = picture(kind, sw, sh, f, key, density, rng);
        const int tw = 20 + static_cast<int>(rng() % 60), th = 10 + static_cast<int>(rng() % 30);
        // Each edge and corner, half over it and just over it, inside, and outside by one.
        std::vector<std::pair<int, int>> places = {
            {0, 0},           {-sw / 2, 0},     {tw - sw / 2, 0},
            {0, -sh / 2},     {0, th - sh / 2}, {-sw / 2, -sh / 2},
            {tw - 1, th - 1}, {1 - sw, 1 - sh}, {-sw, 0},
            {tw, 0},          {0, -sh},         {0, th}};
        for (int i = 0; i < 8; ++i)
          places.emplace_back(static_cast<int>(rng() % (tw + 2 * sw)) - sw,
                              static_cast<int>(rng() % (th + 2 * sh)) - sh);
        for (const auto& [x, y] : places) {
          SCOPED_TRACE(::testing::Message()
                       << "round " << round << ": kind " << static_cast<int>(kind) << ", "
                       << density << "% key " << key << ", " << sw << "x" << sh << " at (" << x
                       << ", " << y << ") on " << tw << "x" << th << ", " << bits_per_pixel(f)
                       << " bits");
          expect_runs_match(src, key, tw, th, x, y, static_cast<std::uint32_t>(rng()));
        }
        ++round;
      }
    }
  }
}

TEST(KeySpans, RunsThatDoNotFitThePictureFallBackToItsKey) {
  // Spans of another picture, and spans never built, still give the keyed copy with their key.
  std::mt19937 rng(5);
  const Surface a = picture(Kind::Disc, 30, 20, PixelFormat::Xrgb32, 0, 0, rng);
  const Surface b = picture(Kind::Ring, 31, 20, PixelFormat::Xrgb32, 0, 0, rng);
  const KeySpans of_a = build_key_spans(a.view(), 0, SpanChoice::Always);
  for (const KeySpans* spans : {&of_a, static_cast<const KeySpans*>(nullptr)}) {
    const KeySpans none;
    Guarded want(40, 30, PixelFormat::Xrgb32, 3), got(40, 30, PixelFormat::Xrgb32, 3);
    plain::copy_keyed(want.view(), b.view(), 3, -2, 0);
    copy_keyed_spans(got.view(), b.view(), spans ? *spans : none, 3, -2);
    EXPECT_TRUE(want.bytes() == got.bytes()) << (spans ? "spans of another picture" : "no spans");
  }
}

TEST(KeySpans, OverlappingViewsGiveThePlainResult) {
  // A picture drawn onto its own surface one pixel along: the plain path's forward order rules.
  std::mt19937 rng(3);
  const Surface start = picture(Kind::Stripes, 40, 10, PixelFormat::Xrgb32, 0, 0, rng);
  Surface want = start, got = start;
  plain::copy_keyed(want.view(), want.view(), 1, 0, 0);
  const KeySpans spans = build_key_spans(got.view(), 0, SpanChoice::Always);
  copy_keyed_spans(got.view(), got.view(), spans, 1, 0);
  EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size_bytes()), 0);
}

}  // namespace
}  // namespace sk
