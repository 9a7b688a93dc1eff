// Chooses, once per process, which path each pixel kernel runs: plain, SSE2 or AVX2.
#pragma once

#include <cstdint>

#include "pixels/kernels.hpp"
#include "pixels/weights.hpp"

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

}  // namespace sk
