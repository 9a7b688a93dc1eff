// The program's numbered desktop windows and their event queue.
#pragma once

#include <cstdint>

#include "pixels/surface.hpp"

namespace sk::windows {

// Every window's client area background: the desktop's menu colour, one fixed value.
constexpr Rgb kBackground{240, 240, 240};
// Event codes WaitEvent gives besides the Windows message numbers.
constexpr int kSizeEvent = 12500;
constexpr int kCloseEvent = 16;
constexpr int kHighestNumber = 4999;

// Closes every open window (the ending).
void close_all();
// True when `value` is a handle OpenAppWindow gave out (and so not a drawing output).
bool is_window_handle(std::intptr_t value);
// The client area of open window `number` to draw on; an empty view when it is not open.
SurfaceView client_area(int number);
// A drawing on window `number` has ended: the platform shows its client area.
void client_drawn(int number);
// The current window (the one opened last), or -1 when there is none.
int current();

}  // namespace sk::windows
