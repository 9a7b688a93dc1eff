// The message box operation.
#include "conductor/conductor.hpp"
#include "conductor/message_boxes.hpp"
#include "spielkurs/runtime.hpp"

int ShowMessage(const char* title, const char* text, int flags) {
  const auto answer = sk::message_boxes::show(title, text, flags);
  // Ended from outside while the box was up: the ordinary ending.
  if (!answer) sk::conductor::end_program(0);
  return *answer;
}
