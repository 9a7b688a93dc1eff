// The ending the runtime runs when a check fails or the user ends the program from outside.
#include "lifecycle.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.hpp"
#include "spielkurs/runtime.hpp"
#include "windows.hpp"

namespace sk::lifecycle {

void end_program(int status) {
  static bool ending = false;
  if (!ending) {
    ending = true;
    EndDrawing();
    windows::close_all();
    CloseDisplay();
    CloseKeyboard();
  }
  std::fflush(nullptr);
  std::exit(status);
}

namespace {

// Backends that learn of the user's ending outside message processing run it through here.
const bool kEndingSet = (platform::set_ending(end_program), true);

}  // namespace

}  // namespace sk::lifecycle
