// The display's state: buffers, drawing surface and the pictures handed to the platform.
#include "state/display.hpp"

#include <new>

#include "pixels/kernels.hpp"

namespace sk::display {

// Holds the one display state and hands out its surfaces for drawing and showing. format_for_depth
// gives the layout that make_buffers allocates, and release_buffers drops the surfaces and clears
// the flags that go with them. Drawing goes to the effects buffer during an effects section and
// otherwise to the back buffer, while visible_picture starts from the front buffer.
State& state() {
  static State s;
  return s;
}

std::optional<PixelFormat> format_for_depth(int depth) {
  switch (depth) {
    case 16:
      return PixelFormat::Rgb565;
    case 24:
      return PixelFormat::Bgr24;
    case 32:
      return PixelFormat::Xrgb32;
    case 8:
      return PixelFormat::Indexed8;
    case 4:
      return PixelFormat::Indexed4;
    default:
      return std::nullopt;
  }
}

bool make_buffers(int width, int height, int depth, PixelFormat format) {
  State& s = state();
  try {
    s.front = Surface(width, height, format);
    s.back = Surface(width, height, format);
    s.shown =
        format == PixelFormat::Xrgb32 ? Surface() : Surface(width, height, PixelFormat::Xrgb32);
  } catch (const std::bad_alloc&) {
    // The failure may come after some surfaces were already replaced, so all are released; the
    // open and active flags fall with them.
    release_buffers();
    return false;
  }
  // Both pages start black: a new surface is all zero.
  s.width = width;
  s.height = height;
  s.depth = depth;
  s.format = format;
  s.target = Target::BackBuffer;
  return true;
}

// Size, depth and format keep their last values until the next make_buffers.
void release_buffers() {
  State& s = state();
  s.front = Surface();
  s.back = Surface();
  s.effects.reset();
  s.shown = Surface();
  s.target = Target::BackBuffer;
  s.open = false;
  s.active = false;
  s.lost = false;
  s.notices.clear();
}

SurfaceView back_buffer() {
  return state().back.view();
}

SurfaceView drawing_surface() {
  State& s = state();
  if (effects_section_open()) return s.effects->view();
  return s.back.view();
}

SurfaceView visible_picture() {
  State& s = state();
  return to_xrgb32(s.front.view(), s.shown.view());
}

bool effects_section_open() {
  const State& s = state();
  // Both are tested, so that drawing_surface does not dereference an effects buffer that was not
  // made.
  return s.target == Target::EffectsBuffer && s.effects.has_value();
}

}  // namespace sk::display
