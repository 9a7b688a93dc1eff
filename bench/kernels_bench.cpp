// Clear, opaque copy and keyed copy of 800x600 and 64x64 sprites, beside memset/memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "pixels/kernels.hpp"

namespace {

using sk::PixelFormat;
using sk::Surface;

constexpr int kW = 800, kH = 600;

// A sprite with about 30% key (black) pixels scattered at random.
Surface scattered_sprite(int w, int h) {
  Surface s(w, h, PixelFormat::Xrgb32);
  std::mt19937 rng(42);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      sk::put_pixel(s.view(), x, y, rng() % 10 < 3 ? 0u : 0x00336699u + (rng() & 0xFF));
    }
  }
  return s;
}

void BM_MemsetFrame(benchmark::State& st) {
  Surface dst(kW, kH, PixelFormat::Xrgb32);
  for (auto _ : st) {
    std::memset(dst.data(), 0, dst.size_bytes());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(dst.size_bytes()));
}
BENCHMARK(BM_MemsetFrame);

void BM_Clear(benchmark::State& st) {
  Surface dst(kW, kH, PixelFormat::Xrgb32);
  for (auto _ : st) {
    sk::fill(dst.view(), 0x00FF00);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(dst.size_bytes()));
}
BENCHMARK(BM_Clear);

void BM_MemcpyFrame(benchmark::State& st) {
  Surface src = scattered_sprite(kW, kH), dst(kW, kH, PixelFormat::Xrgb32);
  for (auto _ : st) {
    std::memcpy(dst.data(), src.data(), dst.size_bytes());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(dst.size_bytes()));
}
BENCHMARK(BM_MemcpyFrame);

// Copies of a w x w sprite at an odd position inside the frame; range(0) is w.
void BM_MemcpyRows(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0));
  Surface src = scattered_sprite(w, w == kW ? kH : w), dst(kW, kH, PixelFormat::Xrgb32);
  const int x = w == kW ? 0 : 101, y = w == kW ? 0 : 77;
  for (auto _ : st) {
    for (int r = 0; r < w && y + r < kH; ++r) {
      std::memcpy(dst.view().row(y + r) + x * 4, src.view().row(r), static_cast<std::size_t>(std::min(w, kW - x)) * 4);
    }
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * std::int64_t{w} * std::min(w, kH) * 4);
}
BENCHMARK(BM_MemcpyRows)->Arg(64)->Arg(800);

void BM_CopyOpaque(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0));
  Surface src = scattered_sprite(w, w == kW ? kH : w), dst(kW, kH, PixelFormat::Xrgb32);
  const int x = w == kW ? 0 : 101, y = w == kW ? 0 : 77;
  for (auto _ : st) {
    sk::copy_opaque(dst.view(), src.view(), x, y);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(src.size_bytes()));
}
BENCHMARK(BM_CopyOpaque)->Arg(64)->Arg(800);

void BM_CopyKeyed(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0));
  Surface src = scattered_sprite(w, w == kW ? kH : w), dst(kW, kH, PixelFormat::Xrgb32);
  const int x = w == kW ? 0 : 101, y = w == kW ? 0 : 77;
  for (auto _ : st) {
    sk::copy_keyed(dst.view(), src.view(), x, y, 0);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(src.size_bytes()));
}
BENCHMARK(BM_CopyKeyed)->Arg(64)->Arg(800);

}  // namespace
