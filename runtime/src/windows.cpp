// The program's numbered desktop windows and their event queue.
#include "windows.hpp"

namespace sk::windows {

void close_all() {}

}  // namespace sk::windows
