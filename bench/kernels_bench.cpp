// Clear, opaque copy and keyed copy of 800x600 and 64x64 sprites, beside memset/memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "pixels/dispatch.hpp"
#include "pixels/kernels.hpp"
#include "pixels/key_spans.hpp"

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
      std::memcpy(dst.view().row(y + r) + x * 4, src.view().row(r),
                  static_cast<std::size_t>(std::min(w, kW - x)) * 4);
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

// Rows of opaque runs `run` pixels long (0: a filled ellipse over 70%), each followed by as many
// key pixels, the run lengths drawn at random from run / 2 to 3 * run / 2.
Surface runs_sprite(int w, int h, int run) {
  Surface s(w, h, PixelFormat::Xrgb32);
  std::mt19937 rng(static_cast<unsigned>(run) + 1);
  for (int y = 0; y < h; ++y) {
    if (run == 0) {
      for (int x = 0; x < w; ++x) {
        const double dx = (x + 0.5 - w / 2.0) / (w / 2.0 * 0.944),
                     dy = (y + 0.5 - h / 2.0) / (h / 2.0 * 0.944);
        sk::put_pixel(s.view(), x, y, dx * dx + dy * dy <= 1 ? 0x00336699u + (rng() & 0xFF) : 0u);
      }
      continue;
    }
    bool opaque = rng() & 1;
    for (int x = 0; x < w;) {
      const int n = std::max(1, run / 2 + static_cast<int>(rng() % static_cast<unsigned>(run + 1)));
      for (int i = 0; i < n && x < w; ++i, ++x)
        sk::put_pixel(s.view(), x, y, opaque ? 0x00336699u + (rng() & 0xFF) : 0u);
      opaque = !opaque;
    }
  }
  return s;
}

// The keyed copy of a w x w sprite (800 x 600 for 800) at 32 places (one for 800): range(0) is w,
// range(1) the run length (0: an ellipse), range(2) the path: 0 the vector copy, 1 the runs.
void BM_KeyedCopyRuns(benchmark::State& st) {
  const int w = static_cast<int>(st.range(0)), h = w == kW ? kH : w;
  const Surface src = runs_sprite(w, h, static_cast<int>(st.range(1)));
  Surface dst(kW, kH, PixelFormat::Xrgb32);
  const sk::KeySpans spans = sk::build_key_spans(src.view(), 0, sk::SpanChoice::Always);
  const int places = w == kW ? 1 : 32;
  std::mt19937 rng(9);
  std::vector<std::pair<int, int>> at;
  for (int i = 0; i < places; ++i) {
    at.emplace_back(w == kW ? 0 : 1 + static_cast<int>(rng() % (kW - w - 1)),
                    w == kW ? 0 : 1 + static_cast<int>(rng() % (kH - h - 1)));
  }
  const bool by_runs = st.range(2) == 1;
  for (auto _ : st) {
    for (auto [x, y] : at) {
      if (by_runs) {
        sk::copy_keyed_spans(dst.view(), src.view(), spans, x, y);
      } else {
        sk::copy_keyed(dst.view(), src.view(), x, y, 0);
      }
    }
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * places * static_cast<std::int64_t>(src.size_bytes()));
  const sk::KeySpans chosen = sk::build_key_spans(src.view(), 0);
  st.counters["runs_per_row"] = static_cast<double>(spans.span_count()) / h;
  st.counters["opaque"] = static_cast<double>(spans.opaque_pixels()) / (static_cast<double>(w) * h);
  st.counters["chosen"] = chosen.uses_spans() ? 1 : 0;
}
BENCHMARK(BM_KeyedCopyRuns)
    ->ArgsProduct({{64, 800}, {0, 1, 2, 3, 4, 6, 8, 12, 16, 32, 64}, {0, 1}});

}  // namespace
