// Lesson: @NAME@, a window lesson of your own.
//
// A program in a desktop window: it opens its window, waits for the window's events one after
// the other, and after every event draws its picture into the window's client area: a blue
// ground, a yellow sun, and a greeting at the top left. A close request ends it. This is the
// starting point; make it yours: draw other shapes, or count the events and write the count.
// lesson.txt beside this file says what the lesson is to the course, and test.cpp checks the
// picture at the first wait: change it along with the program.
//
// Controls: close the window (its close button or Alt+F4). Every other event (moving the mouse,
//           clicking, keys, covering or resizing the window) only leads to one more drawing.
// Operations: OpenAppWindow, WaitEvent, WindowOutput, BeginDrawing, PenColor, FillBox,
//             FillCircle, PrintText, EndDrawing, ShowMessage.
//
// Notice that the window keeps nothing of what was drawn: the program draws the whole picture
// again after every event.

#include "spielkurs/runtime.hpp"

int EventID;
int Quit;

// The picture: a greeting, a blue ground across the window and a yellow sun above it.
void DrawPicture() {
  BeginDrawing(WindowOutput());
  PrintText("Hallo!");  // from the top left corner, black on white: no PenColor yet
  PenColor(40, 90, 200);
  FillBox(0, 250, 400, 150);
  PenColor(250, 210, 0);  // from here on, text would be yellow too
  FillCircle(280, 110, 60);
  EndDrawing();
}

int main() {
  // Start-up: window 0, its outer corner at (200, 200), 400 x 400 with frame and title bar.
  // 0xB0000: a title bar with system menu, minimise, maximise and close; a fixed frame.
  if (OpenAppWindow(0, 200, 200, 400, 400, 0xB0000, "@NAME@") == 0) {
    ShowMessage("Fehler", "Das Fenster ging nicht auf.", 0);
    return 1;
  }

  // The loop: one event, one drawing, until the window is to be closed (event code 16).
  do {
    EventID = WaitEvent();
    if (EventID == 16) {
      Quit = 1;
    } else {
      DrawPicture();
    }
  } while (Quit != 1);

  // The ending: the window goes away with the program.
  return 0;
}
