// Lesson: steering a sprite, and a collision test.
//
// One image is shown twice on a green screen: one copy stands still at (200, 200), the other
// moves with the cursor keys, 5 pixels per frame for each key held, and never leaves the box
// from (0, 0) to (700, 500). While the two copies touch, the word "KOLLISION" appears at the top
// left corner.
//
// Controls: the cursor keys steer the copy; Escape ends the program.
// Operations: SpritesTouch (do two sprites touch?), and 2D drawing on the screen: ScreenOutput,
//             BeginDrawing, PrintText, EndDrawing; and from the earlier lessons LoadSpriteFile,
//             DrawSpriteKeyed, PresentFrame, ClearDisplay, ExamineKeyboard, KeyboardPushed.
//
// Notice that each pass first shows what the previous pass drew, and only then draws anew:
// what a pass draws becomes visible at the next pass's PresentFrame.

#include "frame.hpp"

int position_x;  // the top left corner of the steered copy
int position_y;

// One pass: show the last frame, read the keys, move, test for contact, draw the next frame.
void Pass() {
  PresentFrame();
  ClearDisplay(0, 255, 0);
  ExamineKeyboard();

  // Each key moves the copy, and each move is kept inside its bound right away.
  if (KeyboardPushed(kKeyRight)) {
    position_x = position_x + 5;
    if (position_x > 700) position_x = 700;
  }
  if (KeyboardPushed(kKeyLeft)) {
    position_x = position_x - 5;
    if (position_x < 0) position_x = 0;
  }
  if (KeyboardPushed(kKeyUp)) {
    position_y = position_y - 5;
    if (position_y < 0) position_y = 0;
  }
  if (KeyboardPushed(kKeyDown)) {
    position_y = position_y + 5;
    if (position_y > 500) position_y = 500;
  }

  // SpritesTouch answers 1 when the two rectangles touch, edges and corners included.
  if (SpritesTouch(0, position_x, position_y, 0, 200, 200) == 1) {
    BeginDrawing(ScreenOutput());  // the back buffer belongs to 2D drawing ...
    PrintText("KOLLISION");
    EndDrawing();  // ... until the drawing ends: only then may sprites be drawn again
  }

  DrawSpriteKeyed(0, 200, 200);                // the fixed copy
  DrawSpriteKeyed(0, position_x, position_y);  // the steered copy, on top
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  // Loading: one image, drawn twice in every frame.
  LoadSpriteFile(0, "files\\sprite.bmp", 0);
  position_x = 0;
  position_y = 0;

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
