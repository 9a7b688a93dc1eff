// Lesson: @NAME@, a lesson of your own.
//
// A ball flies across the screen and bounces off its edges: 4 pixels to the side and 3 down or
// up in every pass. This is the starting point; make it yours: draw another picture into
// files/ball.bmp, change the speed or the colours, or steer the ball with the cursor keys as
// lesson 4 (sprite_steer) does. lesson.txt beside this file says what the lesson is to the
// course, and test.cpp checks one of its frames: change it along with the program.
//
// Controls: Escape ends the program.
// Operations: StartFullScreen, RunPasses, EndFullScreen (the frame: start-up, loop, ending),
//             LoadSpriteFile, PresentFrame, ClearDisplay, ExamineKeyboard, DrawSpriteKeyed.
//
// Notice that the ball's picture is 64 x 64 pixels, so it stays on the screen while its top left
// corner stays between (0, 0) and (736, 536); and that its black corners are never drawn: black
// is the key colour that DrawSpriteKeyed leaves out.

#include "frame.hpp"

constexpr int kBallSize = 64;  // the width and height of files/ball.bmp

int ball_x;  // the top left corner of the ball
int ball_y;
int step_x;  // how far the ball moves in one pass
int step_y;

// One pass: show the last frame, read the keys, move the ball, draw the next frame.
void Pass() {
  PresentFrame();
  ClearDisplay(0, 0, 96);  // a dark blue sky
  ExamineKeyboard();

  ball_x = ball_x + step_x;
  ball_y = ball_y + step_y;
  // At an edge the ball turns back: the step changes its sign.
  if (ball_x < 0 || ball_x > kDisplayWidth - kBallSize) {
    step_x = -step_x;
    ball_x = ball_x + 2 * step_x;
  }
  if (ball_y < 0 || ball_y > kDisplayHeight - kBallSize) {
    step_y = -step_y;
    ball_y = ball_y + 2 * step_y;
  }

  DrawSpriteKeyed(0, ball_x, ball_y);
}

int main() {
  // Start-up: sprite system, keyboard, display.
  StartFullScreen();

  // Loading: the ball's picture, and where it starts.
  LoadSpriteFile(0, "files\\ball.bmp", 0);
  ball_x = 100;
  ball_y = 100;
  step_x = 4;
  step_y = 3;

  // The loop: one pass after another, until Escape is down.
  RunPasses(Pass);

  // The ending: give the display and the keyboard back.
  EndFullScreen();
}
