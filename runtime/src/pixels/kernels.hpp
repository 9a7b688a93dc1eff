// Pixel kernels over surface views: fill, clipped opaque and keyed copies, faded blend, tint.
#pragma once

#include <cstdint>

#include "pixels/surface.hpp"

namespace sk {

// The part of a w x h picture placed at (x, y) that lands on a W x H target, or nothing.
struct ClipRect {
  int src_x = 0, src_y = 0;  // first column and row of the picture that shows
  int dst_x = 0, dst_y = 0;  // where that corner lands
  int width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};
ClipRect clip_to_target(int target_w, int target_h, int x, int y, int w, int h);

// Fills the whole view with one packed pixel value.
void fill(const SurfaceView& dst, std::uint32_t value);

// Copies `src` to `dst` with its top-left corner at (x, y), clipped; both share one format.
void copy_opaque(const SurfaceView& dst, const SurfaceView& src, int x, int y);
// The same, leaving out source pixels whose whole value is `key`.
void copy_keyed(const SurfaceView& dst, const SurfaceView& src, int x, int y, std::uint32_t key);

// The blending table: T(v, w) = (v * 256) div (65280 div (w + 1)).
class BlendTable {
 public:
  BlendTable();
  std::int32_t operator()(int v, int w) const { return t_[v][w]; }

 private:
  std::int32_t t_[256][256];
};
const BlendTable& blend_table();

// Strength as the blend takes it: exactly -1 is the even mix, else limited to 1..255.
struct BlendStrength {
  bool even_mix;
  int k;  // sprite weight, 1..255
};
BlendStrength blend_strength(int strength);

// Mixes the non-black pixels of `src` into `dst` at (x, y), clipped (16- and 32-bit only).
void blend_faded(const SurfaceView& dst, const SurfaceView& src, int x, int y, int strength,
                 const BlendTable& table);

// Adds (red, green, blue) to every pixel of the clipped rectangle, saturating (16/32-bit only).
void tint(const SurfaceView& dst, int x, int y, int width, int height, int red, int green,
          int blue);

// The functions above run the fastest path this processor has (pixels/dispatch.hpp); these are
// the plain paths that define every result, kept callable so the fast ones can be compared.
namespace plain {
void fill(const SurfaceView& dst, std::uint32_t value);
void copy_opaque(const SurfaceView& dst, const SurfaceView& src, int x, int y);
void copy_keyed(const SurfaceView& dst, const SurfaceView& src, int x, int y, std::uint32_t key);
void blend_faded(const SurfaceView& dst, const SurfaceView& src, int x, int y, int strength,
                 const BlendTable& table);
void tint(const SurfaceView& dst, int x, int y, int width, int height, int red, int green,
          int blue);
}  // namespace plain

}  // namespace sk
