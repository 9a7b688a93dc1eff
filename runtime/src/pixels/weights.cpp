// The weights' multipliers, each found once and checked against every entry of its column.
#include "pixels/weights.hpp"

#include <algorithm>

#include "pixels/kernels.hpp"

namespace sk {

int direct_value(const WeightMultiplier& wm, int v) {
  switch (wm.direct) {
    case WeightMultiplier::Direct::Multiply:
      return static_cast<int>((static_cast<std::uint32_t>(v) * wm.direct_m) >> 16);
    case WeightMultiplier::Direct::Same:
      return v;
    case WeightMultiplier::Direct::SameAndTop:
      return v + (v == 255);
    case WeightMultiplier::Direct::None:
      break;
  }
  return -1;
}

const WeightMultiplier* weight_multipliers() {
  static const auto* found = [] {
    static WeightMultiplier table_of[256];
    const BlendTable& t = blend_table();
    for (int w = 0; w < 256; ++w) {
      const int d = 65280 / (w + 1);
      // The smallest error comes with the largest shift whose multiplier fits 16 bits; the
      // neighbours of the rounded-up reciprocal are tried too, each checked against the table.
      for (int shift = 16; shift >= 0 && !table_of[w].exact; --shift) {
        const std::int64_t m0 = ((std::int64_t{1} << (16 + shift)) + d - 1) / d;
        for (std::int64_t m = m0 - 2; m <= m0 + 2 && !table_of[w].exact; ++m) {
          if (m < 1 || m > 65535) continue;
          bool all = true;
          for (int v = 0; v < 256 && all; ++v) {
            all = (((static_cast<std::int64_t>(v) << 8) * m) >> (16 + shift)) == t(v, w);
          }
          if (all)
            table_of[w] = {static_cast<std::uint16_t>(m), static_cast<std::uint8_t>(shift), true};
        }
      }
      // The direct form: the multiplier range every v allows, then every v checked.
      WeightMultiplier& e = table_of[w];
      std::int64_t lo = 0, hi = 65535;
      for (int v = 1; v < 256; ++v) {
        lo = std::max<std::int64_t>(lo, (std::int64_t{t(v, w)} * 65536 + v - 1) / v);
        hi = std::min<std::int64_t>(hi, ((std::int64_t{t(v, w)} + 1) * 65536 - 1) / v);
      }
      for (auto form : {WeightMultiplier::Direct::Multiply, WeightMultiplier::Direct::Same,
                        WeightMultiplier::Direct::SameAndTop}) {
        if (form == WeightMultiplier::Direct::Multiply && lo > hi) continue;
        e.direct = form;
        e.direct_m = static_cast<std::uint16_t>(lo);
        bool all = true;
        for (int v = 0; v < 256 && all; ++v) all = direct_value(e, v) == t(v, w);
        if (all) break;
        e.direct = WeightMultiplier::Direct::None;
      }
    }
    return table_of;
  }();
  return found;
}

}  // namespace sk
