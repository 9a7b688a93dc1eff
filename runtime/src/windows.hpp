// The program's numbered desktop windows and their event queue.
#pragma once

namespace sk::windows {

// Closes every open window (the ending).
void close_all();

}  // namespace sk::windows
