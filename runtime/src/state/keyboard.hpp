// The keyboard: the live state of the 256 keys as the platform reports them, and the snapshot
// a program reads.
//
// What a focus change does, the same on every platform: a focus change releases every key. While
// the display is away nobody tells the program what happens to the keys, so they all count as
// up; after the focus is back, a key is down again once the platform reports it so (the desktop
// reports the keys still held at that moment, the browser a held key at its next repeat, the
// input script the keys its lines hold down).
#pragma once

#include <cstdint>

#include "platform/terms.hpp"

namespace sk::keyboard {

struct State {
  bool ready = false;       // InitKeyboard succeeded
  bool foreground = false;  // the display window has the keyboard
  int snapshots = 0;        // ExamineKeyboard calls so far, failed ones included
  std::uint8_t live[256] = {};
  std::uint8_t snapshot[256] = {};  // bit 7 set: down at the last successful ExamineKeyboard
};

State& state();

// A key event of the display window.
void on_key(platform::Key key, bool down);
// The display window gained or lost the keyboard (also at its opening and closing).
void on_focus(bool gained);
// Takes a snapshot of the live state when the display has the keyboard; false otherwise, and the
// last snapshot stays.
bool take_snapshot();

}  // namespace sk::keyboard
