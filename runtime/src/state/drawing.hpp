// 2D drawing's state: the outputs given out, at most one open drawing, its colours and text
// position.
#pragma once

#include <cstdint>

#include "spielkurs/runtime.hpp"

namespace sk::drawing {

enum class Kind { None, Screen, Window };

struct Drawing {
  Kind kind = Kind::None;
  int window = 0;
  std::uint32_t colour = 0;             // a Windows colour value: red + 256 green + 65536 blue
  std::uint32_t background = 0xFFFFFF;  // white
  bool opaque = true;                   // text on a box of the background colour
  bool own_text_colour = false;         // SetTextColor was called: texts are in text_colour,
  std::uint32_t text_colour = 0;        // else in the pen colour
  std::int32_t text_x = 0, text_y = 0;
};

struct State {
  Drawing open;
  bool screen_held = false;             // ScreenOutput's context on the back buffer is lent out
  std::intptr_t screen_generation = 0;  // counts the contexts ScreenOutput obtained
};

State& state();

// Output values are tagged, so that BeginDrawing can tell them from any other number.
SkOutput lend_screen();  // a new screen context: held from now on
SkOutput window_output(int number);

struct Output {
  Kind kind = Kind::None;  // None: no output at all
  int window = 0;
  bool current = false;  // a screen output whose context is the one still held
};
Output decode(SkOutput value);

// Ends the open drawing (giving back a screen context); the drawing that was open.
Drawing end_open();
// The page flip takes back a screen context still held, and with it a drawing on the screen.
void give_back_screen();
// A drawing open on window `number` ends with it.
void forget_window(int number);

Kind open_kind();
bool screen_held();

}  // namespace sk::drawing
