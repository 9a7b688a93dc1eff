// The display: its buffers, the drawing surface, the active flag and the page flip.
#pragma once

#include <optional>
#include <source_location>

#include "pixels/surface.hpp"

namespace sk::display {

enum class Target { BackBuffer, EffectsBuffer };

struct State {
  bool video = false;  // the video system InitSprite brings up
  bool open = false;
  int width = 0, height = 0, depth = 0;
  PixelFormat format = PixelFormat::Xrgb32;
  Surface front, back;            // visible buffer and back buffer, exchanged by each flip
  std::optional<Surface> effects;  // the effects buffer, made on first need
  Target target = Target::BackBuffer;
  bool active = false;  // the display window is the active window
  bool lost = false;    // the surfaces were lost while the user was away
  Surface scratch;      // conversion of non-32-bit pictures for showing
};

State& state();
SurfaceView drawing_surface();
SurfaceView back_buffer();
// The visible picture as 32-bit XRGB, for the platform.
SurfaceView visible_picture();
// Stops the program when the display is not open.
void require_open(const char* operation, const std::source_location& loc);

}  // namespace sk::display
