// 2D drawing: at most one open drawing on the screen or a window, with its colour and text
// position.
#pragma once

#include "spielkurs/runtime.hpp"

namespace sk::drawing {

// Gives back a screen drawing context still held (the page flip).
void give_back_screen();
// The display closes: any drawing on it ends.
void on_display_closed();
// An output value naming window `number`'s client area (what WindowOutput yields).
SkOutput window_output(int number);
// Window `number` closes: a drawing open on it ends.
void on_window_closed(int number);

// What the open drawing is on, for tests and the other state modules.
enum class Kind { None, Screen, Window };
Kind open_kind();
// True while ScreenOutput's context on the back buffer is held.
bool screen_held();

}  // namespace sk::drawing
