// The pointer's state: the platform's mouse events in, snapshots out.
#include "state/pointer.hpp"

#include <cstdint>

namespace sk::pointer {

State& state() {
  static State s;
  return s;
}

void on_move(int x, int y, int width, int height) {
  Seen& l = state().live;
  if (x < 0 || y < 0 || x >= width || y >= height) {
    on_leave();
    return;
  }
  l.x = x;
  l.y = y;
}

void on_leave() {
  Seen& l = state().live;
  l.x = -1;
  l.y = -1;
  l.buttons = 0;
}

void on_button(int button, bool down) {
  const int bit = button == 0 ? kLeft : button == 1 ? kMiddle : button == 2 ? kRight : 0;
  Seen& l = state().live;
  // Outside, a button is nobody's: no place of ours to hold it over.
  if (l.x < 0) return;
  l.buttons = down ? (l.buttons | bit) : (l.buttons & ~bit);
}

void on_wheel(int steps) {
  // Wraps like a program's own numbers: no turning of the wheel makes the count undefined.
  Seen& l = state().live;
  l.wheel =
      static_cast<int>(static_cast<std::uint32_t>(l.wheel) + static_cast<std::uint32_t>(steps));
}

void release_buttons() {
  state().live.buttons = 0;
}

void take_snapshot(bool taken) {
  State& s = state();
  if (!taken) {
    s.snapshot.wheel = 0;
    return;
  }
  s.snapshot = s.live;
  s.live.wheel = 0;
}

}  // namespace sk::pointer
