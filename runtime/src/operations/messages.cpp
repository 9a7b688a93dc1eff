// The message box operation.
#include "message_boxes.hpp"
#include "spielkurs/runtime.hpp"

int ShowMessage(const char* title, const char* text, int flags) {
  return sk::message_boxes::show(title, text, flags);
}
