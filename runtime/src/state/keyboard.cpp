// The keyboard's state: key events in, snapshots out, and the one focus policy.
#include "state/keyboard.hpp"

#include <algorithm>
#include <iterator>

#include "platform/keys.hpp"

namespace sk::keyboard {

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

bool take_snapshot() {
  State& s = state();
  if (!s.foreground) return false;
  std::copy(std::begin(s.live), std::end(s.live), s.snapshot);
  return true;
}

}  // namespace sk::keyboard
