// The 2D drawing operations: ScreenOutput, BeginDrawing, PrintText and the text settings,
// EndDrawing, PenColor, the filled and outlined shapes and lines.
#include "state/drawing.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conductor/conductor.hpp"
#include "conductor/debug.hpp"
#include "raster/raster.hpp"
#include "spielkurs/runtime.hpp"
#include "state/display.hpp"
#include "state/windows.hpp"
#include "text/text.hpp"

using namespace sk;

namespace {

// The surface of the open drawing; empty when its target has gone.
SurfaceView target() {
  const drawing::Drawing& d = drawing::state().open;
  if (d.kind == drawing::Kind::Screen) return display::back_buffer();
  if (d.kind == drawing::Kind::Window) return windows::client_area(d.window);
  return {};
}

std::uint32_t packed(const SurfaceView& s, std::uint32_t colour) {
  return pack_colour(s.format, static_cast<int>(colour & 0xFF),
                     static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour >> 16 & 0xFF));
}

// Why the last ScreenOutput gave 0, for the check of a zero output; forgotten when one succeeds.
struct ZeroOutput {
  bool given = false;
  bool held = false;                 // the context was still held; otherwise the surfaces were lost
  spielkurs::CallerPlace at{"", 0};  // that ScreenOutput
  spielkurs::CallerPlace held_since{"", 0};  // the ScreenOutput holding the context
};
ZeroOutput last_zero;
spielkurs::CallerPlace last_lent{"", 0};

std::string line_of(const spielkurs::CallerPlace& loc, const spielkurs::CallerPlace& from) {
  std::string s = "line " + std::to_string(loc.line);
  if (std::string_view(loc.file) != from.file) s += " of " + std::string(loc.file);
  return s;
}

// What the runtime knows of a 0 given to BeginDrawing at `loc`.
std::string zero_output_detail(const spielkurs::CallerPlace& loc) {
  if (!last_zero.given) {
    return "No output gave this 0: ScreenOutput() and WindowOutput() give outputs, and a variable "
           "that was never set holds 0.";
  }
  const std::string which = "The last ScreenOutput() (" + line_of(last_zero.at, loc) + ") gave 0: ";
  if (last_zero.held) {
    return which + "the screen's drawing context was still held by the ScreenOutput() of " +
           line_of(last_zero.held_since, loc) +
           ", whose drawing had not ended; call EndDrawing() before asking again.";
  }
  return which +
         "the display's surfaces were lost while the program was away, and the next "
         "PresentFrame() brings them back.";
}

const drawing::Drawing& require_drawing(const spielkurs::CallerPlace& loc) {
  const drawing::Drawing& d = drawing::state().open;
  if (d.kind == drawing::Kind::None) debug::fail(debug::kNoDrawing, loc);
  return d;
}

// The Windows colour value; components outside 0-255 spill into their neighbours as they would
// there, and the value's low three bytes are the colour.
std::uint32_t colour_value(int red, int green, int blue) {
  const std::uint32_t value = static_cast<std::uint32_t>(red) +
                              256u * static_cast<std::uint32_t>(green) +
                              65536u * static_cast<std::uint32_t>(blue);
  return value & 0xFFFFFF;
}

}  // namespace

SkOutput ScreenOutput(spielkurs::CallerPlace loc) {
  debug::check_display_open("ScreenOutput", loc);
  // One context on the back buffer at a time; none while the display's surfaces are gone.
  if (drawing::screen_held() || display::state().lost) {
    last_zero = {true, drawing::screen_held(), loc, last_lent};
    return 0;
  }
  last_zero = {};
  last_lent = loc;
  return drawing::lend_screen();
}

std::intptr_t BeginDrawing(SkOutput output, spielkurs::CallerPlace loc) {
  if (output == 0) debug::fail(debug::kOutputNull, zero_output_detail(loc), loc);
  if (windows::is_window_handle(output)) {
    debug::fail(
        "BeginDrawing was given a window handle, not an output: pass WindowOutput() instead.", loc);
  }
  const drawing::Output o = drawing::decode(output);
  if (o.kind == drawing::Kind::None) {
    debug::fail(
        "The value given to BeginDrawing is not an output: pass ScreenOutput() or WindowOutput().",
        loc);
  }
  if (o.kind == drawing::Kind::Screen && !o.current) {
    debug::fail(
        "This screen output's context was given back already (by EndDrawing or a page flip): "
        "ask ScreenOutput() for a new one.",
        loc);
  }

  const drawing::Drawing ended = drawing::state().open;
  conductor::end_drawing();

  drawing::State& s = drawing::state();
  if (o.kind == drawing::Kind::Screen) {
    // Ending the open drawing gave back this very context: there is nothing left to draw on.
    if (ended.kind == drawing::Kind::Screen) {
      debug::fail(
          "This screen output's drawing was still open, and BeginDrawing ended it first: "
          "call EndDrawing, then ScreenOutput() again.",
          loc);
    }
    s.open.kind = drawing::Kind::Screen;
  } else {
    // The window may have closed since WindowOutput: then there is no context to take. A client
    // area of no size is still a window's (a drawing there clips to nothing).
    if (windows::state().open.count(o.window) == 0) return 0;
    s.open.kind = drawing::Kind::Window;
    s.open.window = o.window;
  }
  return output;
}

int PrintText(const char* text, spielkurs::CallerPlace loc) {
  const drawing::Drawing& d = require_drawing(loc);
  // The font has one glyph for each Windows-1252 byte: a UTF-8 "ü" is one character, and one
  // that Windows-1252 lacks shows as the font's placeholder box (0x7F has no glyph).
  const std::string bytes = text::to_cp1252(text ? text : "", '\x7F');
  const SurfaceView s = target();
  if (!s.empty()) {
    raster::draw_text(s, d.text_x, d.text_y, bytes,
                      packed(s, d.own_text_colour ? d.text_colour : d.colour),
                      d.opaque ? std::optional(packed(s, d.background)) : std::nullopt);
  }
  // The position moves on past the text, wrapping as 32-bit coordinates do.
  drawing::Drawing& open = drawing::state().open;
  open.text_x = static_cast<std::int32_t>(static_cast<std::uint32_t>(open.text_x) +
                                          static_cast<std::uint32_t>(raster::text_width(bytes)));
  return 1;
}

void EndDrawing() {
  conductor::end_drawing();
}

void SetTextPosition(int x, int y, spielkurs::CallerPlace loc) {
  require_drawing(loc);
  drawing::Drawing& open = drawing::state().open;
  open.text_x = x;
  open.text_y = y;
}

void SetTextColor(int red, int green, int blue, spielkurs::CallerPlace loc) {
  require_drawing(loc);
  drawing::Drawing& open = drawing::state().open;
  open.own_text_colour = true;
  open.text_colour = colour_value(red, green, blue);
}

void SetTextBackground(int red, int green, int blue, spielkurs::CallerPlace loc) {
  require_drawing(loc);
  drawing::state().open.background = colour_value(red, green, blue);
}

void SetTextTransparent(int on, spielkurs::CallerPlace loc) {
  require_drawing(loc);
  drawing::state().open.opaque = on == 0;
}

void PenColor(int red, int green, int blue, spielkurs::CallerPlace loc) {
  require_drawing(loc);
  drawing::state().open.colour = colour_value(red, green, blue);
}

void FillCircle(int x, int y, int radius, spielkurs::CallerPlace loc) {
  const drawing::Drawing& d = require_drawing(loc);
  const SurfaceView s = target();
  // The outline and the inside have the same colour: one filled disc is both.
  raster::fill_circle(s, x, y, radius, packed(s, d.colour));
}

void FillBox(int x, int y, int width, int height, spielkurs::CallerPlace loc) {
  const drawing::Drawing& d = require_drawing(loc);
  const SurfaceView s = target();
  raster::fill_box(s, x, y, width, height, packed(s, d.colour));
}

void DrawLine(int x1, int y1, int x2, int y2, spielkurs::CallerPlace loc) {
  const drawing::Drawing& d = require_drawing(loc);
  const SurfaceView s = target();
  raster::draw_line(s, x1, y1, x2, y2, packed(s, d.colour));
}

void DrawBox(int x, int y, int width, int height, spielkurs::CallerPlace loc) {
  const drawing::Drawing& d = require_drawing(loc);
  const SurfaceView s = target();
  raster::outline_box(s, x, y, width, height, packed(s, d.colour));
}

void DrawCircle(int x, int y, int radius, spielkurs::CallerPlace loc) {
  const drawing::Drawing& d = require_drawing(loc);
  const SurfaceView s = target();
  raster::outline_circle(s, x, y, radius, packed(s, d.colour));
}
