// The display's operations: InitSprite, OpenDisplay, ClearDisplay, PresentFrame, CloseDisplay.
#include "state/display.hpp"

#include <cstdint>
#include <utility>

#include "conductor/conductor.hpp"
#include "conductor/debug.hpp"
#include "pixels/kernels.hpp"
#include "session/recorder.hpp"
#include "settings/settings.hpp"
#include "spielkurs/runtime.hpp"
#include "state/drawing.hpp"
#include "state/keyboard.hpp"
#include "state/sprites.hpp"
#include "text/text.hpp"

using namespace sk;

int InitSprite() {
  display::State& s = display::state();
  s.target = display::Target::BackBuffer;  // no effects section
  sprites::reset_table();
  (void)blend_table();
  if (!s.video && !settings::should_fail(settings::fault::kInitSprite)) {
    s.video = conductor::open_video();
  }
  return s.video ? 1 : 0;
}

int OpenDisplay(int width, int height, int depth, const char* title) {
  display::State& s = display::state();
  // Sizes are signed 16-bit values.
  width = static_cast<std::int16_t>(width);
  height = static_cast<std::int16_t>(height);
  depth = static_cast<std::int16_t>(depth);
  if (s.open) conductor::close_display();
  const auto format = display::format_for_depth(depth);
  // What failed is undone the way CloseDisplay does it, but the video system stays.
  auto undo = [] {
    conductor::close_display();
    return 0;
  };
  if (!s.video || !format || width <= 0 || height <= 0) return undo();
  if (!display::make_buffers(width, height, depth, *format)) return undo();
  if (settings::should_fail(settings::fault::kOpenDisplay) ||
      !conductor::open_display(width, height, text::to_utf8(title ? title : ""))) {
    return undo();
  }
  s.open = true;
  s.active = true;
  s.lost = false;
  // Shown maximised, the display window is the active window and has the keyboard.
  keyboard::on_focus(true);
  conductor::process_display_messages();
  return 1;
}

void ClearDisplay(int red, int green, int blue, spielkurs::CallerPlace loc) {
  debug::check_display_open("ClearDisplay", loc);
  const display::State& s = display::state();
  fill(display::drawing_surface(), pack_colour(s.format, red, green, blue) & pixel_mask(s.format));
}

void PresentFrame(spielkurs::CallerPlace loc) {
  debug::check_display_open("PresentFrame", loc);
  conductor::play_audio_pass();
  drawing::give_back_screen();
  conductor::process_display_messages();
  display::State& s = display::state();
  platform::Presented answer = platform::Presented::Shown;
  if (s.active && s.lost) {
    // The flip reports the surfaces lost: set the mode again, restore, reload; no flip.
    conductor::recover_display();
    answer = conductor::present(display::visible_picture(), false);
  } else if (s.active) {
    std::swap(s.front, s.back);
    recorder::flipped();
    answer = conductor::present(display::visible_picture(), true);
  } else {
    answer = conductor::present(display::visible_picture(), false);
  }
  if (answer == platform::Presented::Quit) conductor::end_program(0);
  s.target = display::Target::BackBuffer;
}

void CloseDisplay() {
  conductor::close_display();
  conductor::close_video();
}
