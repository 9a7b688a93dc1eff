// Lesson: a sound on a key.
//
// A dark screen with a ring in its middle. Space plays a short beep and fills the ring in orange
// for half a second, as long as the beep lasts; Enter stops every sound at once and the ring is
// empty again. Pressed quickly one after the other, the beeps play over each other.
//
// Controls: Space plays the beep; Enter stops the sounds; Escape ends the program.
// Operations: LoadSound (a WAV file into a sound slot), PlaySound (start a sound), StopSounds,
//             DrawCircle (the outline of a circle); and from the earlier lessons KeyWentDown,
//             FillCircle, PenColor, SetTextPosition, SetTextColor, PrintText.
//
// Notice that PlaySound only starts the sound: the program goes on at once and the sound plays
// beside its passes. The sound begins with the next PresentFrame, like the picture drawn in the
// same pass.

#include "frame.hpp"

constexpr int kBeepPasses = 30;  // files/piep.wav lasts half a second: 30 passes

int glow;  // the passes the ring stays filled

// One pass: show the last frame, read the keys, start or stop the sound, draw the next frame.
void Pass() {
  PresentFrame();
  ClearDisplay(16, 16, 32);
  ExamineKeyboard();

  if (glow > 0) glow = glow - 1;  // one pass of the beep has gone by
  if (KeyWentDown(kKeySpace)) {
    PlaySound(0);
    glow = kBeepPasses;
  }
  if (KeyWentDown(kKeyEnter)) {
    StopSounds();
    glow = 0;
  }

  // While the user is away from the display its surfaces are lost: ScreenOutput gives 0, and
  // this pass has nothing to draw on.
  const SkOutput screen = ScreenOutput();
  if (screen == 0) return;
  BeginDrawing(screen);
  // While the beep plays the ring is filled; its outline is drawn in every pass.
  if (glow > 0) {
    PenColor(255, 140, 0);
    FillCircle(400, 300, 100);
  }
  PenColor(255, 255, 255);
  DrawCircle(400, 300, 100);

  SetTextPosition(272, 450);
  SetTextColor(255, 255, 255);
  SetTextBackground(16, 16, 32);
  PrintText("LEERTASTE: TON   EINGABE: STILLE");
  EndDrawing();
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  // Loading: the beep into sound slot 0.
  LoadSound(0, "files\\piep.wav");
  glow = 0;

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
