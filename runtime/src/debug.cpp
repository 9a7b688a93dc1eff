// The debug checks and how a failed one ends the program.
#include "debug.hpp"

#include <cstdio>

#include "conductor.hpp"
#include "message_boxes.hpp"
#include "state/display.hpp"
#include "state/limits.hpp"

namespace sk::debug {

void fail(const std::string& message, const std::source_location& loc) {
  const std::string where = std::string(loc.file_name()) + ":" + std::to_string(loc.line());
  std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
  std::fflush(stderr);
  const std::string text = "Line " + std::to_string(loc.line()) + " of " + loc.file_name() + ":\n" +
                           message + "\n\nThe program ends here.";
  message_boxes::show("Spielkurs: program stopped", text.c_str(), 0);
  conductor::end_program(1);
}

void check_sprite_number(int number, const std::source_location& loc) {
  if (number < 0 || number > limits::kHighestSprite) {
    fail("Sprite number " + std::to_string(number) +
             " is out of range: sprite numbers go from 0 to " +
             std::to_string(limits::kHighestSprite) + ".",
         loc);
  }
}

void check_display_open(const char* operation, const std::source_location& loc) {
  if (!display::state().open) {
    fail(std::string(operation) + " needs an open display: call OpenDisplay first.", loc);
  }
}

}  // namespace sk::debug
