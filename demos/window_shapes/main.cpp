// Lesson: shapes in a window.
//
// A program can live in an ordinary desktop window instead of the full screen. This one opens
// a window, waits for its events one after the other, and after every event draws a red circle
// and a green square into the window's client area. A close request ends it.
//
// Controls: close the window (its close button, Alt+F4 or Close in its system menu). Moving the
//           mouse, clicking, pressing keys, covering, minimising or maximising the window each
//           only lead to one more drawing of the same picture.
// Operations: OpenAppWindow, WaitEvent, WindowOutput, BeginDrawing, PenColor, FillCircle,
//             FillBox, EndDrawing, ShowMessage.
//
// Notice that the program draws again after every event: the window keeps nothing of what was
// drawn, and a part of it that was covered comes back empty until the next drawing.
// If the window cannot be opened, the program still goes on into its loop; the runtime's check
// in WaitEvent then stops it with "There is no current Window.".

#include "spielkurs/runtime.hpp"

int EventID;
int Quit;

// A red disc: centre (100, 100), radius 80, so it covers x and y from 20 to 179.
void DrawRedCircle() {
  BeginDrawing(WindowOutput());
  PenColor(255, 0, 0);
  FillCircle(100, 100, 80);
  EndDrawing();
}

// A green square: top-left corner (200, 80), 150 pixels wide and high.
void DrawGreenBox() {
  BeginDrawing(WindowOutput());
  PenColor(0, 255, 0);
  FillBox(200, 80, 150, 150);
  EndDrawing();
}

int main() {
  // Start-up: window 0, its outer corner at (200, 200), 400 x 400 with frame and title bar.
  // 0xB0000: a title bar with system menu, minimise, maximise and close; a fixed frame.
  if (OpenAppWindow(0, 200, 200, 400, 400, 0xB0000, "PRIMITIVE OBJEKTE") == 0) {
    ShowMessage("Fehler konnte kein fenster oeffnen", "Fehler", 0);
  }

  // The loop: one event, one drawing, until the window is to be closed (event code 16).
  do {
    EventID = WaitEvent();
    if (EventID == 16) {
      Quit = 1;
    } else {
      DrawRedCircle();
      DrawGreenBox();
    }
  } while (Quit != 1);

  // The ending: the window goes away with the program.
  return 0;
}
