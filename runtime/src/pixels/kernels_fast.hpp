// The row loops of the SIMD kernel paths, shared by the dispatcher and the per-level files.
#pragma once

#include <cstdint>

#include "pixels/dispatch.hpp"

namespace sk::fast {

// Each loop handles the first `n - n % lanes` pixels of one row and returns how many that was;
// the dispatcher gives the remaining columns to the plain path.
struct RowLoops {
  int lanes32, lanes16;  // pixels per step at 32 and at 16 bits
  int (*keyed32)(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t key);
  int (*keyed16)(std::uint8_t* d, const std::uint8_t* s, int n, std::uint16_t key);
  int (*blend32)(std::uint8_t* d, const std::uint8_t* s, int n, WeightMultiplier k,
                 WeightMultiplier j);
  int (*even32)(std::uint8_t* d, const std::uint8_t* s, int n);
  int (*blend16)(std::uint8_t* d, const std::uint8_t* s, int n, WeightMultiplier k,
                 WeightMultiplier j);
  int (*even16)(std::uint8_t* d, const std::uint8_t* s, int n);
  // Amounts already limited to -256..256 (enough to saturate any channel either way).
  int (*tint32)(std::uint8_t* d, int n, int red, int green, int blue);
  int (*tint16)(std::uint8_t* d, int n, int red, int green, int blue);
};

extern const RowLoops kSse2Loops;
extern const RowLoops kAvx2Loops;

}  // namespace sk::fast
