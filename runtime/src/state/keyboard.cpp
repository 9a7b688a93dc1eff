// The keyboard's state: key events in, snapshots out, and the one focus policy.
#include "state/keyboard.hpp"

#include <algorithm>
#include <iterator>

#include "platform/keys.hpp"

namespace sk::keyboard {

// Collects key events in a live table and copies it into snapshots, from which key changes are
// worked out. take_snapshot moves the last snapshot to `previous` before it copies the live keys,
// and went_down and went_up compare the two.
State& state() {
  static State s;
  return s;
}

void on_key(platform::Key key, int code, bool down) {
  if (code < 0 || code > 255) code = platform::keys::code_of(key);
  if (code < 0) return;
  state().live[code] = down ? 0x80 : 0;
}

void on_focus(bool gained) {
  State& s = state();
  s.foreground = gained;
  std::fill(std::begin(s.live), std::end(s.live), 0);
}

// When window 3's gain is heard before window 2's loss, the late loss changes nothing and 3 stays
// in front.
void on_window_focus(int number, bool gained) {
  State& s = state();
  if (gained) {
    s.window_in_front = number;
  } else if (s.window_in_front == number) {
    s.window_in_front = -1;
  } else {
    return;  // another window's loss: the one in front keeps the keyboard
  }
  std::fill(std::begin(s.live), std::end(s.live), 0);
}

bool take_snapshot() {
  State& s = state();
  std::copy(std::begin(s.snapshot), std::end(s.snapshot), s.previous);
  if (!s.foreground && s.window_in_front < 0) return false;
  std::copy(std::begin(s.live), std::end(s.live), s.snapshot);
  return true;
}

// `code` must be 0 to 255. A press and release between two snapshots is not seen.
bool went_down(int code) {
  const State& s = state();
  return (s.snapshot[code] & 0x80) != 0 && (s.previous[code] & 0x80) == 0;
}

bool went_up(int code) {
  const State& s = state();
  return (s.snapshot[code] & 0x80) == 0 && (s.previous[code] & 0x80) != 0;
}

}  // namespace sk::keyboard
