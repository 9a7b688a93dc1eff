// Lesson: the blank screen.
//
// The smallest full-screen program: it takes over the whole display and keeps it black.
// It shows the frame every full-screen lesson shares: start-up, a loop of passes, and the ending.
//
// Controls: Escape ends the program.
// Operations: InitSprite, InitKeyboard, OpenDisplay (inside StartFullScreen), ClearDisplay,
//             ExamineKeyboard, KeyboardPushed (inside RunPasses), CloseDisplay, CloseKeyboard.
//
// Notice that this program never calls PresentFrame: what it clears is never shown, so the
// screen stays as black as OpenDisplay left it.

#include "frame.hpp"

// One pass: clear the back buffer, then look at the keyboard.
void Pass() {
  ClearDisplay(0, 0, 0);
  ExamineKeyboard();
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
