// How a program ends: the ordinary ending run by the runtime itself.
#pragma once

namespace sk::lifecycle {

// Ends any drawing, closes the windows, the display and the keyboard, and exits with `status`.
[[noreturn]] void end_program(int status);

}  // namespace sk::lifecycle
