// Message boxes: the buttons and icon of the style bits, and the box shown on the platform, or
// its title and text on standard error where no box can be shown.
#pragma once

#include <optional>

#include "platform/terms.hpp"

namespace sk::message_boxes {

// The box the platform is asked for: texts in UTF-8 (a title cut to 200 characters, a text to
// 4000, each ending in "…" where it was cut), buttons of the low four style bits with the
// results the programs know (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 10 Try
// Again, 11 Continue), the icon of the next four.
platform::MessageBox box_for(const char* title, const char* text, int flags);

// Shows the box and waits: the button pressed; the Escape button's result when the box was closed
// by its title bar; 0 when no box could be shown, after writing "<title>: <text>" on standard
// error as one line (line breaks as spaces, other control characters escaped).
// A cut title or text is said on standard error first. Nothing when the user ended the program from
// outside while the box was up: the caller runs the ending.
std::optional<int> show(const char* title, const char* text, int flags);

}  // namespace sk::message_boxes
