// The display: opening, clearing, the page flip with its recovery, and closing.
#include "display.hpp"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "debug.hpp"
#include "drawing.hpp"
#include "effects.hpp"
#include "lifecycle.hpp"
#include "pixels/kernels.hpp"
#include "platform/platform.hpp"
#include "spielkurs/runtime.hpp"
#include "sprites.hpp"

namespace sk::display {

State& state() {
  static State s;
  return s;
}

SurfaceView back_buffer() { return state().back.view(); }

SurfaceView drawing_surface() {
  State& s = state();
  if (s.target == Target::EffectsBuffer && s.effects) return s.effects->view();
  return s.back.view();
}

SurfaceView visible_picture() {
  State& s = state();
  return to_xrgb32(s.front.view(), s.scratch);
}

void require_open(const char* operation, const std::source_location& loc) {
  if (!state().open) {
    debug::fail(std::string(operation) + " needs an open display: call OpenDisplay first.", loc);
  }
}

namespace {

std::optional<PixelFormat> format_for_depth(int depth) {
  switch (depth) {
    case 16:
      return PixelFormat::Rgb565;
    case 24:
      return PixelFormat::Bgr24;
    case 32:
      return PixelFormat::Xrgb32;
    default:
      return std::nullopt;  // 4 and 8 bits (palettes) are not offered
  }
}

void handle_messages() {
  std::vector<platform::DisplayEvent> events;
  platform::current().pump_messages(events);
  State& s = state();
  for (platform::DisplayEvent e : events) {
    switch (e) {
      case platform::DisplayEvent::Activated:
        s.active = true;
        break;
      case platform::DisplayEvent::Deactivated:
        // Away from exclusive mode the surfaces are gone; the next flip finds them lost.
        s.active = false;
        s.lost = true;
        sprites::mark_lost();
        break;
      case platform::DisplayEvent::Quit:
        lifecycle::end_program(0);
    }
  }
}

void release_buffers() {
  State& s = state();
  s.front = Surface();
  s.back = Surface();
  s.effects.reset();
  s.scratch = Surface();
  s.target = Target::BackBuffer;
  s.open = false;
  s.active = false;
  s.lost = false;
}

// Everything CloseDisplay releases but the video system.
void close_keeping_video() {
  drawing::on_display_closed();
  sprites::release_all();
  if (state().open) platform::current().close_display(visible_picture());
  release_buffers();
  effects::reset();
}

}  // namespace

}  // namespace sk::display

using namespace sk;

int InitSprite() {
  effects::reset();
  sprites::reset_table();
  (void)blend_table();
  display::State& s = display::state();
  if (!s.video) s.video = platform::current().init_video();
  return s.video ? 1 : 0;
}

int OpenDisplay(int width, int height, int depth, const char* title) {
  display::State& s = display::state();
  // Sizes are signed 16-bit values.
  width = static_cast<std::int16_t>(width);
  height = static_cast<std::int16_t>(height);
  depth = static_cast<std::int16_t>(depth);
  if (s.open) display::close_keeping_video();
  const auto format = display::format_for_depth(depth);
  auto undo = [] {
    sprites::release_all();
    display::release_buffers();
    return 0;
  };
  if (!s.video || !format || width <= 0 || height <= 0) return undo();
  try {
    s.front = Surface(width, height, *format);
    s.back = Surface(width, height, *format);
  } catch (const std::bad_alloc&) {
    return undo();
  }
  if (!platform::current().open_display(width, height, title ? title : "")) return undo();
  s.width = width;
  s.height = height;
  s.depth = depth;
  s.format = *format;
  s.open = true;
  s.active = true;
  s.lost = false;
  fill(s.front.view(), 0);
  fill(s.back.view(), 0);
  s.target = display::Target::BackBuffer;
  display::handle_messages();
  return 1;
}

void ClearDisplay(int red, int green, int blue, std::source_location loc) {
  display::require_open("ClearDisplay", loc);
  const display::State& s = display::state();
  const std::uint32_t mask = s.format == PixelFormat::Rgb565 ? 0xFFFF : 0xFFFFFF;
  fill(display::drawing_surface(), pack_colour(s.format, red, green, blue) & mask);
}

void PresentFrame(std::source_location loc) {
  display::require_open("PresentFrame", loc);
  drawing::give_back_screen();
  display::handle_messages();
  display::State& s = display::state();
  platform::Platform& p = platform::current();
  if (s.active && s.lost) {
    // The flip reports the surfaces lost: set the mode again, restore, reload; no flip.
    p.restore_display();
    s.lost = false;
    sprites::reload_after_loss();
    p.present(display::visible_picture(), false);
  } else if (s.active) {
    std::swap(s.front, s.back);
    p.present(display::visible_picture(), true);
  } else {
    p.present(display::visible_picture(), false);
  }
  s.target = display::Target::BackBuffer;
}

void CloseDisplay() {
  display::close_keeping_video();
  display::State& s = display::state();
  if (s.video) platform::current().close_video();
  s.video = false;
}
