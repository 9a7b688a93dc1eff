// Message boxes: a modal box with a title, a text and the style flags.
#include "platform/platform.hpp"
#include "spielkurs/runtime.hpp"

int ShowMessage(const char* title, const char* text, int flags) {
  return sk::platform::current().show_message(title ? title : "", text ? text : "", flags);
}
