// The pointer: where the mouse (or a touch) is over the display or the window in front, its
// buttons and the wheel, as the platform reports them, and the snapshot a program reads.
//
// The snapshot is taken with the keys' (ExamineKeyboard): a pass sees one place, one set of
// buttons and the wheel steps since the snapshot before.
#pragma once

namespace sk::pointer {

// The buttons as a program sees them, added.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kMiddle = 4;

struct Seen {
  int x = -1, y = -1;  // -1 for both: outside
  int buttons = 0;
  int wheel = 0;
  bool operator==(const Seen&) const = default;
};

struct State {
  Seen live;      // its wheel: the steps since the last snapshot
  Seen snapshot;  // at the last snapshot
};

State& state();

// The pointer is at (x, y) of an area `width` x `height` (the display's pixels or a window's
// client area); a place outside it is outside.
void on_move(int x, int y, int width, int height);
// It left the area: no place, and no button held over it.
void on_leave();
// Platform button `button` (0 left, 1 middle, 2 right, others not seen) went down or up; outside
// the area no button is held.
void on_button(int button, bool down);
void on_wheel(int steps);
// A focus change releases the buttons, as it does the keys.
void release_buttons();
// Takes the snapshot, when the keyboard's was `taken`; otherwise the last one stays and no wheel
// step is seen in it.
void take_snapshot(bool taken);

}  // namespace sk::pointer
