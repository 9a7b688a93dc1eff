// The program's numbered desktop windows and their event queue.
#include "windows.hpp"

namespace sk::windows {

void close_all() {}
bool is_window_handle(std::intptr_t) { return false; }
SurfaceView client_area(int) { return {}; }
void client_drawn(int) {}

}  // namespace sk::windows
