// The effects section: the effects buffer as the drawing surface between BeginEffects and EndEffects.
#pragma once

namespace sk::effects {

// Back to no section (InitSprite, CloseDisplay).
void reset();

}  // namespace sk::effects
