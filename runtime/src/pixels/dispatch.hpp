// Chooses, once per process, which path each pixel kernel runs: plain, SSE2 or AVX2.
#pragma once

#include <cstdint>

#include "pixels/kernels.hpp"

namespace sk {

enum class KernelLevel : std::uint8_t { Plain, Sse2, Avx2 };

// One complete set of kernels; every set gives bit for bit the results of the plain one.
struct KernelPaths {
  KernelLevel level;
  const char* name;
  void (*fill)(const SurfaceView& dst, std::uint32_t value);
  void (*copy_opaque)(const SurfaceView& dst, const SurfaceView& src, int x, int y);
  void (*copy_keyed)(const SurfaceView& dst, const SurfaceView& src, int x, int y,
                     std::uint32_t key);
  void (*blend_faded)(const SurfaceView& dst, const SurfaceView& src, int x, int y, int strength,
                      const BlendTable& table);
  void (*tint)(const SurfaceView& dst, int x, int y, int width, int height, int red, int green,
               int blue);
};

// The best level this processor runs.
KernelLevel best_kernel_level();
// The set of `level`, or of the best level below it that this processor runs.
const KernelPaths& kernel_paths(KernelLevel level);
// The set the public kernels use: the best level, unless SPIELKURS_SIMD asks for less
// ("off" or "plain", "sse2", "avx2"); read once, on the first kernel call.
const KernelPaths& active_kernel_paths();

// True when the byte ranges two non-empty views cover may share memory: the fast paths read the
// target before writing it, which gives the plain path's result only when they do not.
bool views_may_overlap(const SurfaceView& a, const SurfaceView& b);

// The blend's table lookup done as arithmetic: T(v, w) == mulhi16(v * 256, m) >> shift.
struct WeightMultiplier {
  std::uint16_t m = 0;
  std::uint8_t shift = 0;
  bool exact = false;  // holds for every v of the table
  // The same without a shift, on v itself: T(v, w) == mulhi16(v, direct_m) (Direct::Multiply);
  // two weights need forms of their own: T(v, 254) == v, T(v, 255) == v + (v == 255).
  enum class Direct : std::uint8_t { None, Multiply, Same, SameAndTop } direct = Direct::None;
  std::uint16_t direct_m = 0;
};
// T(v, w) by the direct form of `wm` (for tests and for checking it).
int direct_value(const WeightMultiplier& wm, int v);
// Found once from blend_table() and checked against every entry of its column.
const WeightMultiplier* weight_multipliers();

}  // namespace sk
