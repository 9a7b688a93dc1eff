// The effects section: the effects buffer as the drawing surface between BeginEffects and
// EndEffects.
#pragma once

namespace sk::effects {

// Back to no section (InitSprite, CloseDisplay). The buffer itself goes with the display.
void reset();
// True between a successful BeginEffects and the next EndEffects.
bool section_open();

}  // namespace sk::effects
