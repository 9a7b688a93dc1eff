// Lesson: the greeting.
//
// The smallest program of the course: one message box, and nothing else. It opens no window
// and no display of its own; the box waits for the user, and then the program ends.
//
// Controls: the box's OK button, Enter, Escape or its close button dismiss it.
// Operations: ShowMessage (title first, then the text, then the style flags; 0 is one OK button).
//
// Notice that the program never looks at what ShowMessage returns: however the box goes away,
// the program ends with status 0.

#include "spielkurs/runtime.hpp"

int main() {
  ShowMessage("Hallo", "Hallo Welt!", 0);
  return 0;
}
