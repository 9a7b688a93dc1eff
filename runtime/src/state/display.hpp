// The display's state: its buffers, the drawing surface, the effects buffer, the active flag.
#pragma once

#include <optional>
#include <vector>

#include "pixels/surface.hpp"

namespace sk::display {

enum class Target { BackBuffer, EffectsBuffer };

// What the display window's message processing has heard and not yet acted on.
enum class Notice { Activated, Deactivated };

struct State {
  bool video = false;  // the video system InitSprite brings up
  bool open = false;
  int width = 0, height = 0, depth = 0;
  PixelFormat format = PixelFormat::Xrgb32;
  Surface front, back;             // visible buffer and back buffer, exchanged by each flip
  std::optional<Surface> effects;  // the effects buffer, made on first need
  Target target = Target::BackBuffer;
  bool active = false;  // the display window is the active window
  bool lost = false;    // the surfaces were lost while the user was away
  std::vector<Notice> notices;
  // The visible picture of a display of fewer than 32 bits, converted for showing: made with the
  // buffers, so that a flip needs no memory.
  Surface shown;
};

State& state();

// The pixel layout of a display depth; nothing for a depth the display cannot have.
std::optional<PixelFormat> format_for_depth(int depth);

// Makes both buffers black at `width` x `height`, and the converted picture where the depth needs
// one; false when there is no memory for them (nothing is kept then).
bool make_buffers(int width, int height, int depth, PixelFormat format);
// Releases the buffers and the effects buffer, and forgets the display (not the video system).
void release_buffers();

SurfaceView drawing_surface();
SurfaceView back_buffer();
// The visible picture as 32-bit XRGB, for the platform.
SurfaceView visible_picture();
// True between a successful BeginEffects and the next EndEffects or page flip: the section is
// the drawing surface pointing at the buffer, one fact.
bool effects_section_open();

}  // namespace sk::display
