// Lesson: a score counted by key presses, in placed, coloured text.
//
// A dark blue screen with a yellow frame in its middle; inside it, "PUNKTE: 0" in yellow on
// black. Each press of Space adds one point, however long the key is held. Above the frame the
// title stands white on red, and below it a hint in light blue is written without its box.
//
// Controls: Space adds a point; Escape ends the program.
// Operations: KeyWentDown (did a key go down since the last snapshot?), SetTextPosition,
//             SetTextColor, SetTextBackground, SetTextTransparent (where and in which colours
//             PrintText writes), DrawBox (the outline of a rectangle); and from the earlier lessons
//             ScreenOutput, BeginDrawing, PenColor, PrintText, EndDrawing.
//
// Notice that KeyboardPushed would add a point in every pass while Space is held, sixty a second;
// KeyWentDown answers 1 only in the pass whose snapshot first sees the key down. And that the text
// settings last until EndDrawing: the next BeginDrawing starts again with black on white.

#include <string>

#include "frame.hpp"

int points;  // the score

// One pass: show the last frame, read the keys, count, draw the next frame.
void Pass() {
  PresentFrame();
  ClearDisplay(0, 0, 96);
  ExamineKeyboard();

  if (KeyWentDown(kKeySpace)) points = AddWrapping(points, 1);

  // While the user is away from the display its surfaces are lost: ScreenOutput gives 0, and
  // this pass has nothing to draw on.
  const SkOutput screen = ScreenOutput();
  if (screen == 0) return;
  BeginDrawing(screen);

  // The title: white glyphs on a red box, placed with its top left corner at (336, 200).
  SetTextPosition(336, 200);
  SetTextColor(255, 255, 255);
  SetTextBackground(200, 0, 0);
  PrintText("PUNKTE ZAEHLEN");

  // The frame: the outline of the box from (300, 260) to (499, 319), in the pen colour.
  PenColor(255, 255, 0);
  DrawBox(300, 260, 200, 60);

  // The score inside it: every character is 8 pixels wide and 16 high.
  const std::string score = "PUNKTE: " + std::to_string(points);
  SetTextPosition(320, 282);
  SetTextColor(255, 255, 0);
  SetTextBackground(0, 0, 0);
  PrintText(score.c_str());

  // The hint: only the glyphs' pixels, the blue ground stays between them.
  SetTextTransparent(1);
  SetTextPosition(300, 340);
  SetTextColor(150, 200, 255);
  PrintText("LEERTASTE: EIN PUNKT");

  EndDrawing();
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  points = 0;

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
