// A game of one's own on the installed runtime: the consumer builds compile and run this one file.
//
// Each pass shows the last frame and draws the next: blue, or green while Space is held, with a
// red square laid over it at (10, 10).

#include "frame.hpp"

void Pass() {
  PresentFrame();
  ExamineKeyboard();
  if (KeyboardPushed(kKeySpace)) {
    ClearDisplay(0, 255, 0);
  } else {
    ClearDisplay(0, 0, 255);
  }
  TintArea(10, 10, 20, 20, 255, 0, 0);
}

int main() {
  StartFullScreen();
  RunPasses(Pass);
  EndFullScreen();
}
