// Lesson: the pointer, clicks that drop a copy, and the wheel.
//
// An image follows the pointer while it is over the screen, its middle under the pointer. Each
// click of the left button drops a copy of it where it is, up to 12 copies, each in a frame of the
// colour chosen when it was dropped; the wheel chooses that colour, one of four, shown at the top.
//
// Controls: the pointer steers the image, a click of the left button drops a copy, the wheel
//           chooses the colour; Escape ends the program. In the page a finger is the pointer with
//           the left button held, so a tap drops a copy where it touches.
// Operations: PointerX and PointerY (where the pointer is, -1 outside), PointerButtons (the
//             buttons held: 1 left, 2 right, 4 middle) and PointerWheel (the wheel's steps since
//             the pass before); and from the earlier lessons DrawSpriteKeyed, DrawBox, PrintText.
//
// Notice that a click is a change: the button is down in this pass and was up in the pass
// before. Testing only "is it down" would drop a copy in every pass the button is held.

#include <string>

#include "frame.hpp"

constexpr int kSize = 64;    // files/sprite.bmp is 64 x 64 pixels
constexpr int kCopies = 12;  // the most copies the table holds
constexpr int kColours[4][3] = {{255, 255, 255}, {255, 80, 80}, {80, 220, 80}, {90, 140, 255}};
constexpr const char* kColourNames[4] = {"WEISS", "ROT", "GRUEN", "BLAU"};

int copy_x[kCopies];  // the copies' top left corners, the first `copies` of them in use
int copy_y[kCopies];
int copy_colour[kCopies];
int copies;
int colour;    // the colour the next copy gets, 0 to 3
int was_down;  // 1 when the left button was down in the pass before

// One pass: show the last frame, read the pointer, drop a copy on a click, draw the next frame.
void Pass() {
  PresentFrame();
  ClearDisplay(30, 30, 60);
  ExamineKeyboard();

  const int x = PointerX() - kSize / 2;  // the image's top left corner, its middle at the pointer
  const int y = PointerY() - kSize / 2;
  const int down = PointerButtons() & 1;
  if (down == 1 && was_down == 0 && PointerX() >= 0 && copies < kCopies) {
    copy_x[copies] = x;
    copy_y[copies] = y;
    copy_colour[copies] = colour;
    copies = copies + 1;
  }
  was_down = down;
  // Away from the user is one step on, towards one step back; four colours go round.
  colour = ((colour + PointerWheel()) % 4 + 4) % 4;

  for (int i = 0; i < copies; i = i + 1) DrawSpriteKeyed(0, copy_x[i], copy_y[i]);
  if (PointerX() >= 0) DrawSpriteKeyed(0, x, y);  // the image itself, over the copies

  const SkOutput screen = ScreenOutput();
  if (screen == 0) return;  // away from the display: nothing to draw on
  BeginDrawing(screen);
  for (int i = 0; i < copies; i = i + 1) {
    const int* c = kColours[copy_colour[i]];
    PenColor(c[0], c[1], c[2]);
    DrawBox(copy_x[i] - 2, copy_y[i] - 2, kSize + 4, kSize + 4);
  }
  const std::string said = "KOPIEN: " + std::to_string(copies) + " VON " + std::to_string(kCopies) +
                           "   FARBE: " + kColourNames[colour];
  SetTextPosition(16, 16);
  SetTextColor(kColours[colour][0], kColours[colour][1], kColours[colour][2]);
  SetTextTransparent(1);
  PrintText(said.c_str());
  EndDrawing();
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  // Loading: the one image, for the pointer and every copy.
  LoadSpriteFile(0, "files\\sprite.bmp", 0);
  copies = 0;
  colour = 0;
  was_down = 0;

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
