// The pointer's operations: PointerX, PointerY, PointerButtons, PointerWheel, from the snapshot
// ExamineKeyboard takes.
#include "state/pointer.hpp"

#include "spielkurs/runtime.hpp"

using namespace sk;

int PointerX() {
  return pointer::state().snapshot.x;
}

int PointerY() {
  return pointer::state().snapshot.y;
}

int PointerButtons() {
  return pointer::state().snapshot.buttons;
}

int PointerWheel() {
  return pointer::state().snapshot.wheel;
}
