// Lesson: a PNG image, and lines.
//
// A small rocket from a PNG file flies over a grid of thin lines, steered with the cursor keys,
// 4 pixels a pass for each key held, and never leaves the screen. Behind it a yellow trail joins
// the last 16 places it was at, so that its path stays visible for a moment.
//
// Controls: the cursor keys steer the rocket; Escape ends the program.
// Operations: LoadSpriteFile with a PNG file (a pixel whose alpha is below 128 is the key colour),
//             DrawLine (a line, both ends included); and from the earlier lessons
//             DrawSpriteKeyed, KeyboardPushed, ScreenOutput, BeginDrawing, PenColor, EndDrawing.
//
// Notice that the rocket's file needs no black around it: its transparent pixels become the key
// colour, whatever colour they hold. And that the lines are drawn before the rocket: what is drawn
// last lies on top.

#include "frame.hpp"

constexpr int kShipSize = 32;  // files/schiff.png is 32 x 32 pixels
constexpr int kTrail = 16;     // the places the trail remembers

int ship_x;  // the top left corner of the rocket
int ship_y;
int trail_x[kTrail];  // the rocket's centre in the last passes, the newest at `newest`
int trail_y[kTrail];
int newest;

// Moves `value` by `step`, kept between 0 and `most`.
int Moved(int value, int step, int most) {
  value = value + step;
  if (value < 0) value = 0;
  if (value > most) value = most;
  return value;
}

// One pass: show the last frame, read the keys, move, remember the place, draw the next frame.
void Pass() {
  PresentFrame();
  ClearDisplay(0, 0, 40);
  ExamineKeyboard();

  if (KeyboardPushed(kKeyRight)) ship_x = Moved(ship_x, 4, kDisplayWidth - kShipSize);
  if (KeyboardPushed(kKeyLeft)) ship_x = Moved(ship_x, -4, kDisplayWidth - kShipSize);
  if (KeyboardPushed(kKeyUp)) ship_y = Moved(ship_y, -4, kDisplayHeight - kShipSize);
  if (KeyboardPushed(kKeyDown)) ship_y = Moved(ship_y, 4, kDisplayHeight - kShipSize);

  // The oldest place makes room for the newest: the places go round in the two tables.
  newest = (newest + 1) % kTrail;
  trail_x[newest] = ship_x + kShipSize / 2;
  trail_y[newest] = ship_y + kShipSize / 2;

  // While the user is away from the display its surfaces are lost: ScreenOutput gives 0, and
  // this pass has nothing to draw on.
  const SkOutput screen = ScreenOutput();
  if (screen == 0) return;
  BeginDrawing(screen);
  // The grid: a line every 50 pixels across and down.
  PenColor(40, 60, 110);
  for (int x = 0; x < kDisplayWidth; x = x + 50) DrawLine(x, 0, x, kDisplayHeight - 1);
  for (int y = 0; y < kDisplayHeight; y = y + 50) DrawLine(0, y, kDisplayWidth - 1, y);
  // The trail: a line from each place to the next newer one.
  PenColor(255, 220, 0);
  for (int i = 1; i < kTrail; i = i + 1) {
    const int from = (newest + i) % kTrail;
    const int to = (newest + i + 1) % kTrail;
    DrawLine(trail_x[from], trail_y[from], trail_x[to], trail_y[to]);
  }
  EndDrawing();

  DrawSpriteKeyed(0, ship_x, ship_y);
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  // Loading: the rocket, from a PNG file.
  LoadSpriteFile(0, "files\\schiff.png", 0);
  ship_x = 384;
  ship_y = 284;
  // Every place of the trail starts at the rocket's centre.
  for (int i = 0; i < kTrail; i = i + 1) {
    trail_x[i] = ship_x + kShipSize / 2;
    trail_y[i] = ship_y + kShipSize / 2;
  }
  newest = 0;

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
