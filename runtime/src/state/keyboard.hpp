// The keyboard: the live state of the 256 keys as the platform reports them, and the snapshot
// a program reads.
//
// The keyboard is in front while the display window or any of the program's windows has it; key
// events of every one of them make the live state.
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
  std::uint8_t previous[256] = {};  // the snapshot before it; equal to it after a failed one
  int window_in_front = -1;         // the program's window that has the keyboard, or -1
};

State& state();

// A key event of the display window or of one of the program's windows: its key, or the
// keyboard code it came with.
void on_key(platform::Key key, int code, bool down);
// The display window gained or lost the keyboard (also at its opening and closing).
void on_focus(bool gained);
// Window `number` of the program gained or lost the keyboard; a window that opens gains it, one
// that closes loses it. The same policy as the display's: every key is released.
void on_window_focus(int number, bool gained);
// Takes a snapshot of the live state when the display or one of the program's windows has the
// keyboard; false otherwise, and the last snapshot stays (and no key changed since it).
bool take_snapshot();
// Whether `code` went down (up) between the snapshot before the last and the last.
bool went_down(int code);
bool went_up(int code);

}  // namespace sk::keyboard
