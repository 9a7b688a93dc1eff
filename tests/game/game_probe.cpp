// A first game, cut to what its test looks at: Space counts a point and plays a sound; the score
// stands in red on yellow at (300, 40), a transparent label over the background below it; a box,
// a circle and a line are outlined; the same ball from a PNG and from a BMP side by side. Escape
// ends it.
#include <cstdio>

#include "spielkurs/runtime.hpp"

int main() {
  if (InitSprite() == 0 || InitKeyboard() == 0 || OpenDisplay(800, 600, 32, "Spiel") == 0) {
    return 1;
  }
  if (LoadSpriteFile(0, "files/ball.png", 0) == 0 || LoadSpriteFile(1, "files/ball.bmp", 0) == 0 ||
      LoadSound(0, "files/punkt.wav") == 0) {
    return 2;
  }
  int points = 0;
  for (;;) {
    ClearDisplay(0, 64, 0);
    ExamineKeyboard();
    if (KeyboardPushed(kKeyEscape) != 0) break;
    if (KeyWentDown(kKeySpace) != 0) {
      ++points;
      PlaySound(0);
    }
    DrawSpriteKeyed(0, 100, 300);
    DrawSpriteKeyed(1, 200, 300);
    BeginDrawing(ScreenOutput());
    char score[32];
    std::snprintf(score, sizeof score, "Punkte: %d", points);
    SetTextPosition(300, 40);
    SetTextColor(255, 0, 0);
    SetTextBackground(255, 255, 0);
    PrintText(score);
    SetTextTransparent(1);
    SetTextPosition(300, 70);
    PrintText("Leertaste");
    PenColor(255, 255, 255);
    DrawBox(500, 200, 120, 80);
    DrawCircle(600, 450, 60);
    DrawLine(0, 599, 799, 500);
    EndDrawing();
    PresentFrame();
  }
  CloseDisplay();
  CloseKeyboard();
  return 0;
}
