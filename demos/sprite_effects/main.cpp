// Lesson: sprite effects.
//
// Every frame is put together in an off-screen effects buffer and then copied to the screen in
// one piece: a background image, an icon that fades in over the first frames, and a red and a
// green colour filter that sweep from left to right across a band of the display, again and again.
//
// Controls: Escape ends the program.
// Operations: BeginEffects, EndEffects, DrawSpriteFaded, TintArea; and from the earlier lessons
//             LoadSpriteFile (mode 1: the pixels stay in system memory, where the effects read
//             them), DrawSprite, PresentFrame, ClearDisplay.
//
// Notice that nothing ever clears the effects buffer: where the background image does not reach,
// the filters' colour stays behind from one frame to the next.

#include "frame.hpp"

int Filterpos;        // x of the red filter's left edge; the green one is 150 further right
int TransparentWert;  // the icon's strength: grows by 3 every frame, never reset

// One pass: show the last frame, then compose the next one in the effects buffer.
void Pass() {
  PresentFrame();
  ClearDisplay(0, 0, 0);
  ExamineKeyboard();

  BeginEffects();  // from here on, drawing lands in the effects buffer
  DrawSprite(0, 0, 0);

  // Strength 3, 6, 9, ... ; from 255 on the blend stays at full strength. The variable wraps
  // around like a 32-bit integer when it overflows, after a very long time.
  TransparentWert = AddWrapping(TransparentWert, 3);
  DrawSpriteFaded(1, 200, 200, TransparentWert);

  Filterpos = Filterpos + 4;
  if (Filterpos > 800) {
    Filterpos = -300;  // start the sweep again, well off the left edge
  }
  TintArea(Filterpos, 200, 100, 100, 255, 0, 0);
  TintArea(Filterpos + 150, 200, 100, 100, 0, 255, 0);

  EndEffects();  // copies the whole buffer to the back buffer
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  // Loading: both images in mode 1, so that the effects can read their pixels.
  LoadSpriteFile(0, "files/hgrund.bmp", 1);
  LoadSpriteFile(1, "files/icon.bmp", 1);
  Filterpos = 0;

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
