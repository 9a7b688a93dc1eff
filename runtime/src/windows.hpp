// The program's numbered desktop windows and their event queue.
#pragma once

#include <cstdint>

#include "pixels/surface.hpp"

namespace sk::windows {

// Closes every open window (the ending).
void close_all();
// True when `value` is a handle OpenAppWindow gave out (and so not a drawing output).
bool is_window_handle(std::intptr_t value);
// The client area of open window `number` to draw on; an empty view when it is not open.
SurfaceView client_area(int number);
// A drawing on window `number` has ended: the platform shows its client area.
void client_drawn(int number);

}  // namespace sk::windows
