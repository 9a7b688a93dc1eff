// Loading a sprite file as LoadSpriteFile does: the same picture from a BMP and from a PNG file,
// at the display's 32 bits and at 16, the course's background size and a sprite's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "image/bmp.hpp"
#include "image/image_file.hpp"
#include "image/png.hpp"

namespace {

using sk::PixelFormat;
using sk::Surface;

std::uint32_t rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

// A picture as the course's images are: a sky gradient over hills, a round badge on black (the
// key colour), which a PNG compresses as image editors write it.
Surface course_picture(int w, int h) {
  Surface s(w, h, PixelFormat::Xrgb32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double hill = h * 0.7 + h / 15.0 * std::sin(x / 90.0);
      std::uint32_t c = y > hill ? rgb(40, 120, 50) : rgb(40 + y * 60 / h, 80 + y * 90 / h, 200);
      const double dx = x - w / 2.0, dy = y - h / 2.0, r = std::min(w, h) / 3.0;
      if (dx * dx + dy * dy < r * r) c = dx * dx + dy * dy < r * r * 0.8 ? rgb(200, 30, 90) : 0;
      sk::put_pixel(s.view(), x, y, c);
    }
  }
  return s;
}

// The two files of one picture, written once per size into a folder of the run's own.
struct Files {
  std::string bmp, png;
};
Files files_for(int w, int h) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("spielkurs-image-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string stem = (dir / (std::to_string(w) + "x" + std::to_string(h))).string();
  Files f{stem + ".bmp", stem + ".png"};
  if (!std::filesystem::exists(f.png)) {
    const Surface picture = course_picture(w, h);
    sk::write_file(f.bmp, sk::encode_bmp24(picture.view()));
    sk::write_png(f.png, picture.view());
  }
  return f;
}

void Load(benchmark::State& state, bool png, PixelFormat display) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const Files f = files_for(w, h);
  const std::string& path = png ? f.png : f.bmp;
  for (auto _ : state) {
    sk::ImageFile r = sk::load_image_file(path, display);
    if (!r.image) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.image->data());
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  state.counters["file_kib"] = static_cast<double>(std::filesystem::file_size(path)) / 1024;
}

void SizeArgs(benchmark::internal::Benchmark* b) {
  b->Args({800, 600})->Args({64, 64})->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(Load, bmp_32, false, PixelFormat::Xrgb32)->Apply(SizeArgs);
BENCHMARK_CAPTURE(Load, png_32, true, PixelFormat::Xrgb32)->Apply(SizeArgs);
BENCHMARK_CAPTURE(Load, bmp_16, false, PixelFormat::Rgb565)->Apply(SizeArgs);
BENCHMARK_CAPTURE(Load, png_16, true, PixelFormat::Rgb565)->Apply(SizeArgs);

}  // namespace
