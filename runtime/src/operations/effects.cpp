// The effects operations: the effects section, faded blend and tint on the drawing surface.
#include <new>

#include "pixels/kernels.hpp"
#include "settings/settings.hpp"
#include "spielkurs/runtime.hpp"
#include "state/display.hpp"
#include "state/sprites.hpp"

using namespace sk;

namespace {

// Makes the effects buffer if there is none yet; false when it cannot be had.
bool ensure_buffer(display::State& s) {
  if (s.effects) return true;
  if (settings::should_fail(settings::fault::kEffectsBuffer)) return false;
  try {
    // Made once and then only ever overwritten: a new buffer starts black, and no pass clears it.
    s.effects.emplace(s.width, s.height, s.format);
  } catch (const std::bad_alloc&) {
    s.effects.reset();
    return false;
  }
  return true;
}

}  // namespace

int BeginEffects() {
  display::State& s = display::state();
  // Without a display there is no size to make a buffer of: the same answer as a failed creation.
  if (!s.open || !ensure_buffer(s)) return 0;
  s.target = display::Target::EffectsBuffer;
  return 1;
}

void EndEffects() {
  // After a failed BeginEffects (or none at all) there is nothing to carry over.
  if (!display::effects_section_open()) return;
  display::State& s = display::state();
  s.target = display::Target::BackBuffer;
  copy_opaque(s.back.view(), s.effects->view(), 0, 0);
}

// The effects look neither at the active flag nor at the caller's arguments: an empty or unknown
// slot, or a closed display, draws nothing.
void DrawSpriteFaded(int number, int x, int y, int strength) {
  if (!display::state().open) return;
  const sprites::Sprite* sprite = sprites::find(number);
  // A sprite whose pixels went with the display's surfaces cannot be read until it is reloaded.
  if (sprite == nullptr || sprite->lost) return;
  blend_faded(display::drawing_surface(), sprite->pixels.view(), x, y, strength, blend_table());
}

// Amounts below 0 take away from the channel, which stops at 0 (the kernel's choice).
void TintArea(int x, int y, int width, int height, int red, int green, int blue) {
  if (!display::state().open) return;
  tint(display::drawing_surface(), x, y, width, height, red, green, blue);
}
