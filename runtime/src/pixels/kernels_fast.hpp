// The row loops of the SIMD kernel paths, shared by the dispatcher and the per-level files.
#pragma once

#include <cstdint>

#include "pixels/dispatch.hpp"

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

extern const RowLoops kSse2Loops;
extern const RowLoops kAvx2Loops;

}  // namespace sk::fast
