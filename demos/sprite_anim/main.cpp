// Lesson: an animation from numbered images.
//
// Sixteen images, files\anim_1.bmp to files\anim_16.bmp, are loaded as sprites 1 to 16 before
// the first frame. Then every frame shows the next image at (30, 30) on black: 2, 3, ..., 15,
// and again 2. Images 1 and 16 are loaded but never shown.
//
// Controls: Escape ends the program.
// Operations: building file names with a number in them (std::snprintf and "%ld"), and from the
//             earlier lessons LoadSpriteFile, DrawSpriteKeyed, PresentFrame, ClearDisplay,
//             ExamineKeyboard, KeyboardPushed.
//
// Notice that nothing is loaded inside the loop: loading takes long, drawing is quick.

#include <cstdio>

#include "frame.hpp"

int anim;  // while loading: the image being loaded; in the loop: the image shown in this pass

// One pass: clear, step to the next image, draw it, show it, read the keys.
void Pass() {
  ClearDisplay(0, 0, 0);

  anim = anim + 1;
  if (anim == 16) anim = 1;        // past the last image shown: start again ...
  if (anim == 1) anim = anim + 1;  // ... and skip image 1: the cycle is 2 to 15

  DrawSpriteKeyed(anim, 30, 30);
  PresentFrame();
  ExamineKeyboard();
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  // Loading: "files\anim_" + the number + ".bmp"; %ld writes the number without leading zeros,
  // so image 9 is files\anim_9.bmp and image 10 is files\anim_10.bmp.
  anim = 1;
  while (anim <= 16) {
    char name[32];
    std::snprintf(name, sizeof name, "files\\anim_%ld.bmp", static_cast<long>(anim));
    LoadSpriteFile(anim, name, 0);
    anim = anim + 1;
  }
  anim = 1;

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
