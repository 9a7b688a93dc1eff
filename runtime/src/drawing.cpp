// 2D drawing state: outputs, the one open drawing, its colour and text position, and the
// operations that draw text and shapes into it.
#include "drawing.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "debug.hpp"
#include "display.hpp"
#include "draw/draw.hpp"
#include "windows.hpp"

namespace sk::drawing {

namespace {

// Output values are tagged so that BeginDrawing can tell them from any other number: a screen
// output carries the generation of the context it holds, a window output its window number.
// Both ranges fit a 32-bit value, the narrowest SkOutput there is.
constexpr std::intptr_t kScreenTag = 0x5C500000;
constexpr std::intptr_t kWindowTag = 0x5C600000;
constexpr std::intptr_t kTagSpan = 0x100000;
constexpr int kMaxWindowNumber = 4999;

constexpr std::uint32_t kWhite = 0xFFFFFF;  // Windows colour values: red + 256 green + 65536 blue

struct Drawing {
  Kind kind = Kind::None;
  int window = 0;
  std::uint32_t colour = 0;  // black
  std::uint32_t background = kWhite;
  bool opaque = true;  // text on a box of the background colour
  std::int32_t text_x = 0, text_y = 0;
};

struct State {
  Drawing open;
  bool screen_held = false;
  std::intptr_t screen_generation = 0;  // counts the contexts ScreenOutput obtained
};

State& state() {
  static State s;
  return s;
}

std::intptr_t screen_value(std::intptr_t generation) {
  return kScreenTag + generation % kTagSpan;
}
bool in_range(std::intptr_t value, std::intptr_t tag) {
  return value >= tag && value < tag + kTagSpan;
}

void end_open() {
  State& s = state();
  const Drawing ended = s.open;
  s.open = Drawing{};
  if (ended.kind == Kind::Screen) s.screen_held = false;
  if (ended.kind == Kind::Window) windows::client_drawn(ended.window);
}

// The surface of the open drawing; empty when its target has gone.
SurfaceView target() {
  const Drawing& d = state().open;
  if (d.kind == Kind::Screen) return display::back_buffer();
  if (d.kind == Kind::Window) return windows::client_area(d.window);
  return {};
}

std::uint32_t packed(const SurfaceView& s, std::uint32_t colour) {
  return pack_colour(s.format, static_cast<int>(colour & 0xFF),
                     static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour >> 16 & 0xFF));
}

const Drawing& require_drawing(const std::source_location& loc) {
  const Drawing& d = state().open;
  if (d.kind == Kind::None) debug::fail(debug::kNoDrawing, loc);
  return d;
}

}  // namespace

void give_back_screen() {
  State& s = state();
  if (s.open.kind == Kind::Screen) s.open = Drawing{};
  s.screen_held = false;
}

void on_display_closed() {
  give_back_screen();
}

SkOutput window_output(int number) {
  if (number < 0 || number > kMaxWindowNumber) return 0;
  return kWindowTag + number;
}

void on_window_closed(int number) {
  State& s = state();
  if (s.open.kind == Kind::Window && s.open.window == number) s.open = Drawing{};
}

Kind open_kind() {
  return state().open.kind;
}
bool screen_held() {
  return state().screen_held;
}

}  // namespace sk::drawing

using namespace sk;

SkOutput ScreenOutput(std::source_location loc) {
  display::require_open("ScreenOutput", loc);
  drawing::State& s = drawing::state();
  // One context on the back buffer at a time; none while the display's surfaces are gone.
  if (s.screen_held || display::state().lost) return 0;
  s.screen_held = true;
  ++s.screen_generation;
  return drawing::screen_value(s.screen_generation);
}

std::intptr_t BeginDrawing(SkOutput output, std::source_location loc) {
  drawing::State& s = drawing::state();
  if (output == 0) debug::fail(debug::kOutputNull, loc);
  if (windows::is_window_handle(output)) {
    debug::fail(
        "BeginDrawing was given a window handle, not an output: pass WindowOutput() instead.", loc);
  }
  const bool screen = drawing::in_range(output, drawing::kScreenTag);
  const bool window = drawing::in_range(output, drawing::kWindowTag) &&
                      output - drawing::kWindowTag <= drawing::kMaxWindowNumber;
  if (!screen && !window) {
    debug::fail(
        "The value given to BeginDrawing is not an output: pass ScreenOutput() or WindowOutput().",
        loc);
  }
  const bool current_screen = s.screen_held && output == drawing::screen_value(s.screen_generation);
  if (screen && !current_screen) {
    debug::fail(
        "This screen output's context was given back already (by EndDrawing or a page flip): "
        "ask ScreenOutput() for a new one.",
        loc);
  }

  drawing::end_open();

  if (screen) {
    // Ending the open drawing gave back this very context: there is nothing left to draw on.
    if (s.screen_held == false) {
      debug::fail(
          "This screen output's drawing was still open, and BeginDrawing ended it first: "
          "call EndDrawing, then ScreenOutput() again.",
          loc);
    }
    s.open.kind = drawing::Kind::Screen;
  } else {
    const int number = static_cast<int>(output - drawing::kWindowTag);
    // The window may have closed since WindowOutput: then there is no context to take.
    if (windows::client_area(number).empty()) return 0;
    s.open.kind = drawing::Kind::Window;
    s.open.window = number;
  }
  return output;
}

int PrintText(const char* text, std::source_location loc) {
  const drawing::Drawing& d = drawing::require_drawing(loc);
  const std::string_view bytes = text ? std::string_view(text) : std::string_view();
  const SurfaceView s = drawing::target();
  if (!s.empty()) {
    draw::draw_text(s, d.text_x, d.text_y, bytes, drawing::packed(s, d.colour),
                    d.opaque ? std::optional(drawing::packed(s, d.background)) : std::nullopt);
  }
  // The position moves on past the text, wrapping as 32-bit coordinates do.
  drawing::Drawing& open = drawing::state().open;
  open.text_x = static_cast<std::int32_t>(static_cast<std::uint32_t>(open.text_x) +
                                          static_cast<std::uint32_t>(draw::text_width(bytes)));
  return 1;
}

void EndDrawing() {
  drawing::end_open();
}

void PenColor(int red, int green, int blue, std::source_location loc) {
  drawing::require_drawing(loc);
  // The Windows colour value; components outside 0-255 spill into their neighbours as they
  // would there, and the value's low three bytes are the colour.
  const std::uint32_t value = static_cast<std::uint32_t>(red) +
                              256u * static_cast<std::uint32_t>(green) +
                              65536u * static_cast<std::uint32_t>(blue);
  drawing::state().open.colour = value & 0xFFFFFF;
}

void FillCircle(int x, int y, int radius, std::source_location loc) {
  const drawing::Drawing& d = drawing::require_drawing(loc);
  const SurfaceView s = drawing::target();
  // The outline and the inside have the same colour: one filled disc is both.
  draw::fill_circle(s, x, y, radius, drawing::packed(s, d.colour));
}

void FillBox(int x, int y, int width, int height, std::source_location loc) {
  const drawing::Drawing& d = drawing::require_drawing(loc);
  const SurfaceView s = drawing::target();
  draw::fill_box(s, x, y, width, height, drawing::packed(s, d.colour));
}
