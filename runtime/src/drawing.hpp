// 2D drawing: at most one open drawing on the screen or a window, with its colour and text position.
#pragma once

namespace sk::drawing {

// Gives back a screen drawing context still held (the page flip).
void give_back_screen();
// The display closes: any drawing on it ends.
void on_display_closed();

}  // namespace sk::drawing
