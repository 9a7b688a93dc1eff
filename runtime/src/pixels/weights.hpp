// The faded blend's weights as multipliers: the arithmetic the SIMD row loops do in place of the
// table lookup, found from the blending table and checked against it.
#pragma once

#include <cstdint>

namespace sk {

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
