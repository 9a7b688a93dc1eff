// The row loops of the SIMD kernel paths, shared by the dispatcher and the per-level files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/weights.hpp"

// Where the row loops exist: SSE2 on x86-64, where it is the baseline, and in WebAssembly built
// with SIMD, where the compiler maps the same SSE2 intrinsics onto wasm's 128-bit vectors (so one
// source serves both and the exactness tests hold for both); AVX2 on x86-64 alone.
#if defined(__x86_64__) || (defined(__wasm_simd128__) && defined(__SSE2__))
#define SPIELKURS_HAVE_SSE2_LOOPS 1
#endif
#if defined(__x86_64__)
#define SPIELKURS_HAVE_AVX2_LOOPS 1
#endif

namespace sk::fast {

// The clipped rectangle a kernel works on: target rows and, where it reads one, source rows.
struct Rect {
  std::uint8_t* d;
  std::ptrdiff_t d_stride;
  const std::uint8_t* s;
  std::ptrdiff_t s_stride;
  int width, height;
};

// Each loop handles the same leading columns of every row and returns how many that was; the
// dispatcher gives the remaining columns (fewer than one step) to the plain path.
struct RowLoops {
  int (*keyed32)(const Rect& r, std::uint32_t key);
  int (*keyed16)(const Rect& r, std::uint16_t key);
  int (*blend32)(const Rect& r, WeightMultiplier k, WeightMultiplier j);
  int (*even32)(const Rect& r);
  int (*blend16)(const Rect& r, WeightMultiplier k, WeightMultiplier j);
  int (*even16)(const Rect& r);
  // Amounts already limited to -256..256 (enough to saturate any channel either way).
  int (*tint32)(const Rect& r, int red, int green, int blue);
  int (*tint16)(const Rect& r, int red, int green, int blue);
};

#if defined(SPIELKURS_HAVE_SSE2_LOOPS)
extern const RowLoops kSse2Loops;
// Sets `count` 32-bit pixels from `d` on (4-byte aligned) to `value`.
void fill32(std::uint8_t* d, std::size_t count, std::uint32_t value);
#endif
#if defined(SPIELKURS_HAVE_AVX2_LOOPS)
extern const RowLoops kAvx2Loops;
#endif

}  // namespace sk::fast
