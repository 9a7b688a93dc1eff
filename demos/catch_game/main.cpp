// Lesson: a whole small game - catch the falling stars.
//
// Stars fall from the top of the screen, one at a time, each in a column chosen by chance; the
// basket at the bottom follows the pointer while it is over the screen, and the cursor keys
// otherwise. Each star caught is a point and a rising blip, and every third point makes the stars
// fall faster; each star that reaches the ground costs one of three lives and sounds low. A clock
// shows the seconds the game has lasted. With no life left the game is over, and Space starts a
// new one.
//
// Controls: the pointer, or Left and Right, steer the basket; Space starts a new game once it is
//           over; Escape ends the program.
// Operations: RandomNumber (a number by chance), Milliseconds (the time), PointerX; and from the
//             lessons before sprites from PNG files (LoadSpriteFile, DrawSpriteKeyed,
//             SpritesTouch), keys (KeyboardPushed, KeyWentDown), sounds (LoadSound, PlaySound),
//             placed text, lines and circles.
//
// Notice how the pass is split: first the rules (move, catch, lose), then the drawing, which only
// shows the state the rules left. And that the game's state lives in a few variables that
// StartGame sets, so that a new game is one call. The program never calls RandomSeed: the runtime
// seeds chance from the clock, so every game goes another way (and a recorded session keeps the
// seed, so its replay goes the same way again).

#include <string>

#include "frame.hpp"

constexpr int kBasket = 0, kStar = 1;             // sprite slots
constexpr int kCaught = 0, kLost = 1;             // sound slots
constexpr int kBasketWidth = 64, kBasketY = 540;  // files/korb.png is 64 x 32
constexpr int kStarSize = 24;                     // files/stern.png is 24 x 24

int basket_x;  // the basket's left edge
int star_x;    // the falling star's top left corner
int star_y;
int star_speed;  // pixels the star falls in a pass
int started;     // Milliseconds when the game started
int seconds;     // how long the game has lasted, in whole seconds
int caught;      // the points: stars caught
int lives;

// A new star just above the top, in a column chosen by chance: all of it on the screen.
void NewStar() {
  star_x = RandomNumber(kDisplayWidth - kStarSize);
  star_y = -kStarSize;
}

void StartGame() {
  basket_x = (kDisplayWidth - kBasketWidth) / 2;
  star_speed = 5;
  started = Milliseconds();
  seconds = 0;
  caught = 0;
  lives = 3;
  NewStar();
}

// One pass: show the last frame, read the keys and the pointer, apply the rules, draw the next
// frame.
void Pass() {
  PresentFrame();
  ClearDisplay(10, 20, 50);
  ExamineKeyboard();

  if (lives > 0) {
    seconds = (Milliseconds() - started) / 1000;
    if (PointerX() >= 0) {
      basket_x = PointerX() - kBasketWidth / 2;  // the basket's middle under the pointer
    } else {
      if (KeyboardPushed(kKeyLeft)) basket_x = basket_x - 8;
      if (KeyboardPushed(kKeyRight)) basket_x = basket_x + 8;
    }
    if (basket_x < 0) basket_x = 0;
    if (basket_x > kDisplayWidth - kBasketWidth) basket_x = kDisplayWidth - kBasketWidth;
    star_y = star_y + star_speed;
    if (SpritesTouch(kStar, star_x, star_y, kBasket, basket_x, kBasketY)) {
      caught = caught + 1;
      if (caught % 3 == 0) star_speed = star_speed + 1;
      PlaySound(kCaught);
      NewStar();
    } else if (star_y >= kDisplayHeight) {
      lives = lives - 1;
      PlaySound(kLost);
      NewStar();
    }
  } else if (KeyWentDown(kKeySpace)) {
    StartGame();
  }

  // Sprites first, then the 2D drawing on top of them.
  if (lives > 0) DrawSpriteKeyed(kStar, star_x, star_y);
  DrawSpriteKeyed(kBasket, basket_x, kBasketY);

  const SkOutput screen = ScreenOutput();
  if (screen == 0) return;  // away from the display: nothing to draw on
  BeginDrawing(screen);
  PenColor(90, 160, 90);
  DrawLine(0, kBasketY + 32, kDisplayWidth - 1, kBasketY + 32);  // the ground
  // The lives: a filled circle for each one left, an outline for each one lost.
  PenColor(255, 60, 60);
  for (int i = 0; i < 3; i = i + 1) {
    if (i < lives)
      FillCircle(770 - i * 28, 24, 10);
    else
      DrawCircle(770 - i * 28, 24, 10);
  }
  const std::string score = "PUNKTE: " + std::to_string(caught);
  SetTextPosition(16, 16);
  SetTextColor(255, 255, 255);
  SetTextTransparent(1);
  PrintText(score.c_str());
  const std::string clock = "ZEIT: " + std::to_string(seconds) + " s";
  SetTextPosition(340, 16);
  PrintText(clock.c_str());
  if (lives == 0) {
    PenColor(255, 255, 255);
    DrawBox(260, 270, 280, 60);
    SetTextPosition(352, 282);
    PrintText("SPIEL VORBEI");
    SetTextPosition(312, 302);
    PrintText("LEERTASTE: NEUES SPIEL");
  }
  EndDrawing();
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  // Loading: the two pictures, from PNG files, and the two sounds.
  LoadSpriteFile(kBasket, "files\\korb.png", 0);
  LoadSpriteFile(kStar, "files\\stern.png", 0);
  LoadSound(kCaught, "files\\fang.wav");
  LoadSound(kLost, "files\\weg.wav");
  StartGame();

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
