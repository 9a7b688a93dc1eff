// The kernel work of one sprite_effects pass in WebAssembly, on the plain path and on the vector
// path, timed in node (the engine of the browsers' WebAssembly): what a pass costs the browser
// besides presenting its picture.
//
//   node build/web/bin/kurs-tools/web_pass_bench.js      (after ./kurs web)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "image/bmp.hpp"
#include "pixels/dispatch.hpp"
#include "pixels/kernels.hpp"

// tools/make_images, compiled into this program: the course's own pictures.
int make_images_main(int argc, char** argv);

namespace {

using sk::KernelLevel;
using sk::KernelPaths;
using sk::PixelFormat;
using sk::Surface;

constexpr int kW = 800, kH = 600, kPasses = 200, kRounds = 9;

Surface load(const std::string& path) {
  std::string error;
  const auto file = sk::read_file(path, &error);
  sk::BmpResult r = file ? sk::decode_bmp(*file, PixelFormat::Xrgb32) : sk::BmpResult{};
  if (!r.image) {
    std::fprintf(stderr, "web_pass_bench: %s: %s\n", path.c_str(),
                 file ? r.error.c_str() : error.c_str());
    std::exit(1);
  }
  return std::move(*r.image);
}

struct Pass {
  Surface background, icon;
  Surface back{kW, kH, PixelFormat::Xrgb32}, effects{kW, kH, PixelFormat::Xrgb32};
  int filter_pos = 0;

  // The runtime's calls with the lesson's arguments, from ClearDisplay to EndEffects, at full
  // strength (the lesson's from its 85th pass on) and with the filters sweeping as it has them;
  // `only` runs one of the steps alone (0: all of them).
  void run(const KernelPaths& k, int only = 0) {
    if (only == 0 || only == 1) k.fill(back.view(), 0);
    if (only == 0 || only == 2) k.copy_opaque(effects.view(), background.view(), 0, 0);
    if (only == 0 || only == 3)
      k.blend_faded(effects.view(), icon.view(), 200, 200, 255, sk::blend_table());
    filter_pos = filter_pos + 4 > 800 ? -300 : filter_pos + 4;
    if (only == 0 || only == 4) {
      k.tint(effects.view(), filter_pos, 200, 100, 100, 255, 0, 0);
      k.tint(effects.view(), filter_pos + 150, 200, 100, 100, 0, 255, 0);
    }
    if (only == 0 || only == 5) k.copy_opaque(back.view(), effects.view(), 0, 0);
  }
};
constexpr const char* kSteps[] = {
    "whole pass",         "clear (fill)",       "background (opaque copy)",
    "icon (faded blend)", "two filters (tint)", "effects buffer to back buffer (opaque copy)"};

}  // namespace

int main() {
  char tool[] = "make_images", folder[] = "/files";
  char* argv[] = {tool, folder, nullptr};
  if (make_images_main(2, argv) != 0) return 1;
  Pass pass{load("/files/hgrund.bmp"), load("/files/icon.bmp")};
  sk::blend_table();

  const KernelPaths* paths[] = {&sk::kernel_paths(KernelLevel::Plain),
                                &sk::kernel_paths(sk::best_kernel_level())};
  const int count = paths[1] == paths[0] ? 1 : 2;
  std::vector<double> per_pass[6][2];
  // Rounds of each path in turn, so that both meet the same conditions.
  for (int round = 0; round < kRounds; ++round) {
    for (int step = 0; step < 6; ++step) {
      for (int i = 0; i < count; ++i) {
        for (int warm = 0; warm < 10; ++warm) pass.run(*paths[i], step);
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kPasses; ++n) pass.run(*paths[i], step);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        per_pass[step][i].push_back(took.count() / kPasses);
      }
    }
  }
  std::printf("| sprite_effects pass in WebAssembly (node), µs: median (min..max) |");
  for (int i = 0; i < count; ++i) std::printf(" %s |", paths[i]->name);
  std::printf("\n|---|%s\n", count == 2 ? "---|---|" : "---|");
  for (int step = 0; step < 6; ++step) {
    std::printf("| %s |", kSteps[step]);
    for (int i = 0; i < count; ++i) {
      std::vector<double>& v = per_pass[step][i];
      std::sort(v.begin(), v.end());
      std::printf(" %.1f (%.1f..%.1f) |", v[v.size() / 2], v.front(), v.back());
    }
    std::printf("\n");
  }
  return 0;
}
