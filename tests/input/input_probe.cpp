// A program that uses the pointer, time and chance, for the tests of their sessions: each pass it
// draws a box where the pointer is (coloured by its buttons), a bar as long as the wheel's steps,
// one as long as the time, and a white dot where chance puts it; and says on standard output
// what it saw. Space freezes the picture (it stays the one of that pass, for a screenshot to
// compare); Escape ends it.
#include <cstdio>

#include "spielkurs/runtime.hpp"

int main() {
  if (InitSprite() == 0 || InitKeyboard() == 0 || OpenDisplay(800, 600, 32, "Vollbild") == 0) {
    return 1;
  }
  int x = -1, y = -1, buttons = 0, wheel = 0, time = 0, dot_x = 0, dot_y = 0;
  bool frozen = false;
  for (int pass = 1;; ++pass) {
    ExamineKeyboard();
    if (KeyboardPushed(kKeyEscape) != 0) break;
    if (!frozen) {
      x = PointerX();
      y = PointerY();
      buttons = PointerButtons();
      wheel += PointerWheel();
      time = Milliseconds();
      dot_x = RandomNumber(799);
      dot_y = RandomNumber(599);
      std::printf("%d: pointer %d %d buttons %d wheel %d time %d dot %d %d\n", pass, x, y, buttons,
                  PointerWheel(), time, dot_x, dot_y);
    }
    if (KeyWentDown(kKeySpace) != 0 && !frozen) {
      frozen = true;
      std::printf("%d: frozen\n", pass);
    }
    // Line by line, for a test that waits until the program has seen something.
    std::fflush(stdout);
    ClearDisplay(0, 0, 48);
    BeginDrawing(ScreenOutput());
    if (x >= 0) {
      PenColor((buttons & 1) != 0 ? 255 : 90, (buttons & 2) != 0 ? 255 : 90,
               (buttons & 4) != 0 ? 255 : 90);
      FillBox(x - 5, y - 5, 11, 11);
    }
    PenColor(0, 200, 0);
    FillBox(0, 0, 400 + wheel * 10 < 0 ? 0 : (400 + wheel * 10) % 800, 8);
    PenColor(200, 0, 0);
    FillBox(0, 592, time / 8 % 800, 8);
    PenColor(255, 255, 255);
    FillBox(dot_x, dot_y, 1, 1);
    EndDrawing();
    PresentFrame();
  }
  std::fflush(stdout);
  CloseDisplay();
  CloseKeyboard();
  return 0;
}
