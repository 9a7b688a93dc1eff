// The effects kernels and one whole sprite_effects pass, beside memcpy/memset of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixels/kernels.hpp"

namespace {

using sk::PixelFormat;
using sk::Surface;

constexpr int kW = 800, kH = 600;
constexpr int kIcon = 128, kFilter = 100;

// A picture of random colours with about 30% black pixels, which the blend leaves out.
Surface random_picture(int w, int h, PixelFormat f, unsigned seed) {
  Surface s(w, h, f);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool black = rng() % 10 < 3;
      sk::put_pixel(s.view(), x, y,
                    black ? 0u : sk::pack_colour(f, rng() & 255, rng() & 255, rng() & 255));
    }
  }
  return s;
}

PixelFormat format_arg(const benchmark::State& st) {
  return st.range(0) == 16 ? PixelFormat::Rgb565 : PixelFormat::Xrgb32;
}

// The 128 x 128 icon blended at (200, 200); range(0) is the depth, range(1) the strength.
void BM_BlendFaded(benchmark::State& st) {
  const PixelFormat f = format_arg(st);
  const int strength = static_cast<int>(st.range(1));
  const Surface icon = random_picture(kIcon, kIcon, f, 1);
  Surface surface = random_picture(kW, kH, f, 2);
  const sk::BlendTable& table = sk::blend_table();
  for (auto _ : st) {
    sk::blend_faded(surface.view(), icon.view(), 200, 200, strength, table);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(icon.size_bytes()));
}
BENCHMARK(BM_BlendFaded)->Args({32, 128})->Args({32, -1})->Args({16, 128})->Args({16, -1});

// Sixteen places inside the frame for a 100 x 100 block, the same for the tint and its memcpy.
std::vector<std::pair<int, int>> filter_places() {
  std::mt19937 rng(8);
  std::vector<std::pair<int, int>> at;
  for (int i = 0; i < 16; ++i) {
    at.emplace_back(static_cast<int>(rng() % (kW - kFilter)),
                    static_cast<int>(rng() % (kH - kFilter)));
  }
  return at;
}

// A 100 x 100 filter at sixteen places in turn (the lesson's filters sweep the frame; one place
// would be tinted in the cache); range(0) is the depth.
void BM_Tint(benchmark::State& st) {
  const PixelFormat f = format_arg(st);
  Surface surface = random_picture(kW, kH, f, 3);
  const auto at = filter_places();
  for (auto _ : st) {
    for (auto [x, y] : at) sk::tint(surface.view(), x, y, kFilter, kFilter, 255, 0, 0);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(at.size()) * kFilter * kFilter *
                       sk::bytes_per_pixel(f));
}
BENCHMARK(BM_Tint)->Arg(32)->Arg(16);

// memcpy of a w x w block, row by row, inside the 32-bit frame: what the kernels above move.
void BM_MemcpyBlock(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0));
  const Surface src = random_picture(w, w, PixelFormat::Xrgb32, 4);
  Surface dst(kW, kH, PixelFormat::Xrgb32);
  for (auto _ : st) {
    for (int r = 0; r < w; ++r) {
      std::memcpy(dst.view().row(200 + r) + 200 * 4, src.view().row(r),
                  static_cast<std::size_t>(w) * 4);
    }
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * std::int64_t{w} * w * 4);
}
BENCHMARK(BM_MemcpyBlock)->Arg(kIcon);

// The tint's reference: memcpy of a 100 x 100 block to the same sixteen places.
void BM_MemcpyFilterPlaces(benchmark::State& st) {
  const Surface src = random_picture(kFilter, kFilter, PixelFormat::Xrgb32, 4);
  Surface dst(kW, kH, PixelFormat::Xrgb32);
  const auto at = filter_places();
  for (auto _ : st) {
    for (auto [x, y] : at) {
      for (int r = 0; r < kFilter; ++r) {
        std::memcpy(dst.view().row(y + r) + x * 4, src.view().row(r),
                    static_cast<std::size_t>(kFilter) * 4);
      }
    }
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(at.size()) * kFilter * kFilter *
                       4);
}
BENCHMARK(BM_MemcpyFilterPlaces);

// The bytes one sprite_effects pass writes: clear, background, icon, two filters, buffer copy.
std::int64_t pass_bytes() {
  return 4 * (2 * std::int64_t{kW} * kH + kIcon * kIcon + 2 * kFilter * kFilter +
              std::int64_t{kW} * kH);
}

// One pass as the lesson makes it, at 800 x 600 x 32 with a full-size background.
void BM_SpriteEffectsPass(benchmark::State& st) {
  const Surface background = random_picture(kW, kH, PixelFormat::Xrgb32, 5);
  const Surface icon = random_picture(kIcon, kIcon, PixelFormat::Xrgb32, 6);
  Surface back(kW, kH, PixelFormat::Xrgb32), effects(kW, kH, PixelFormat::Xrgb32);
  const sk::BlendTable& table = sk::blend_table();
  int filterpos = 0;
  for (auto _ : st) {
    sk::fill(back.view(), 0);
    sk::copy_opaque(effects.view(), background.view(), 0, 0);
    sk::blend_faded(effects.view(), icon.view(), 200, 200, 255, table);
    filterpos = filterpos + 4 > 800 ? -300 : filterpos + 4;
    sk::tint(effects.view(), filterpos, 200, kFilter, kFilter, 255, 0, 0);
    sk::tint(effects.view(), filterpos + 150, 200, kFilter, kFilter, 0, 255, 0);
    sk::copy_opaque(back.view(), effects.view(), 0, 0);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * pass_bytes());
}
BENCHMARK(BM_SpriteEffectsPass);

// The same bytes by memset and memcpy alone: the floor a pass can approach.
void BM_SpriteEffectsPassMemcpy(benchmark::State& st) {
  const Surface background = random_picture(kW, kH, PixelFormat::Xrgb32, 5);
  const Surface icon = random_picture(kIcon, kIcon, PixelFormat::Xrgb32, 6);
  const Surface filter = random_picture(kFilter, kFilter, PixelFormat::Xrgb32, 7);
  Surface back(kW, kH, PixelFormat::Xrgb32), effects(kW, kH, PixelFormat::Xrgb32);
  auto block = [&effects](const Surface& src, int x, int y) {
    for (int r = 0; r < src.height(); ++r) {
      std::memcpy(effects.view().row(y + r) + x * 4, src.view().row(r),
                  static_cast<std::size_t>(src.width()) * 4);
    }
  };
  for (auto _ : st) {
    std::memset(back.data(), 0, back.size_bytes());
    std::memcpy(effects.data(), background.data(), effects.size_bytes());
    block(icon, 200, 200);
    block(filter, 300, 200);
    block(filter, 450, 200);
    std::memcpy(back.data(), effects.data(), back.size_bytes());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * pass_bytes());
}
BENCHMARK(BM_SpriteEffectsPassMemcpy);

}  // namespace
