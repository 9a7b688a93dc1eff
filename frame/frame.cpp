// The full-screen demo frame shared by the four full-screen lessons.
#include "frame.hpp"

#include <cstdlib>

void StartFullScreen() {
  const bool sprites = InitSprite() != 0;
  if (!sprites) ShowMessage(kFailureTitle, kNoGraphicsText, kMessageFlags);

  const bool keyboard = InitKeyboard() != 0;
  if (!keyboard) ShowMessage(kFailureTitle, kNoGraphicsText, kMessageFlags);

  // The display needs the sprite system: without it there is nothing to open.
  bool display = false;
  if (sprites) {
    display = OpenDisplay(kDisplayWidth, kDisplayHeight, kDisplayDepth, kDisplayTitle) != 0;
    if (!display) ShowMessage(kFailureTitle, kNoDisplayText, kMessageFlags);
  }

  // A lesson cannot run on a facility that failed: give back what was set up and stop.
  if (!sprites || !keyboard || !display) {
    CloseDisplay();
    CloseKeyboard();
    std::exit(1);
  }
}

void RunPasses(void (*pass)()) {
  do {
    pass();
  } while (KeyboardPushed(kKeyEscape) == 0);
}

void EndFullScreen() {
  CloseDisplay();
  CloseKeyboard();
  std::exit(0);
}
