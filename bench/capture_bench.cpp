// Headless frame capture: one 800x600 frame written as a PNG file, as a lesson's run writes them,
// and its digest, as a check's runs take it instead.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "image/png.hpp"
#include "pixels/digest.hpp"
#include "pixels/kernels.hpp"

namespace {

using sk::PixelFormat;
using sk::Surface;

constexpr int kW = 800, kH = 600;

std::uint32_t rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

// A frame like the lessons show: sky, hills and dots as the course background has them, a round
// badge, and the two colour filters over a band.
Surface lesson_frame() {
  Surface s(kW, kH, PixelFormat::Xrgb32);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const double hill = 420 + 40 * std::sin(x / 90.0) + 25 * std::sin(x / 37.0 + 1);
      std::uint32_t c = y > hill ? rgb(40, 120 + (y % 40 < 2 ? 30 : 0), 50)
                                 : rgb(40 + y / 6, 80 + y / 4, 160 + y / 8);
      if (x % 50 == 0 && y % 50 == 0) c = rgb(255, 255, 255);
      const double dx = x - 264, dy = y - 264;
      if (dx * dx + dy * dy < 60 * 60)
        c = dx * dx + dy * dy < 54 * 54 ? rgb(200, 30, 90) : rgb(250, 250, 250);
      sk::put_pixel(s.view(), x, y, c);
    }
  }
  sk::tint(s.view(), 304, 200, 100, 100, 255, 0, 0);
  sk::tint(s.view(), 454, 200, 100, 100, 0, 255, 0);
  return s;
}

// Random colours everywhere: nothing for the compressor to find, the slowest frame there is.
Surface noise_frame() {
  Surface s(kW, kH, PixelFormat::Xrgb32);
  std::mt19937 rng(5);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) sk::put_pixel(s.view(), x, y, rng() & 0xFFFFFF);
  return s;
}

// Writes the frame again and again, each time to a new numbered file in a folder of its own, as
// a headless run does (rewriting one file would time the file system's handling of truncation
// instead); range(0) picks the frame.
void BM_CaptureFrame(benchmark::State& st) {
  const Surface frame = st.range(0) == 0 ? lesson_frame() : noise_frame();
  const auto dir =
      std::filesystem::temp_directory_path() / ("spielkurs-capture-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string error;
  int n = 0;
  char name[32];
  for (auto _ : st) {
    std::snprintf(name, sizeof name, "frame-%06d.png", ++n);
    if (!sk::write_png((dir / name).string(), frame.view(), &error)) {
      st.SkipWithError(error.c_str());
      break;
    }
  }
  st.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(dir / name));
  st.SetLabel(st.range(0) == 0 ? "lesson frame" : "noise");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_CaptureFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The digest of one frame (SPIELKURS_DIGESTS) on each path: range(0) 0 plain, 1 SSE2, 2 AVX2
// (where the processor lacks it, the best below).
void BM_DigestFrame(benchmark::State& st) {
  const Surface frame = lesson_frame();
  const auto path = static_cast<sk::PictureDigest::Path>(st.range(0));
  std::uint64_t digest = 0;
  for (auto _ : st) {
    digest ^= sk::picture_digest(frame.view(), path);
    benchmark::DoNotOptimize(digest);
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * kW * kH * 4);
  st.SetLabel(st.range(0) == 0 ? "plain" : st.range(0) == 1 ? "sse2" : "avx2");
}
BENCHMARK(BM_DigestFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
