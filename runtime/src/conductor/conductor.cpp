// The conductor: sequences across the runtime's parts, and the one door to the platform.
#include "conductor/conductor.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/platform.hpp"
#include "session/recorder.hpp"
#include "settings/settings.hpp"
#include "state/chance.hpp"
#include "state/display.hpp"
#include "state/drawing.hpp"
#include "state/keyboard.hpp"
#include "state/pointer.hpp"
#include "state/sounds.hpp"
#include "state/sprites.hpp"
#include "state/timing.hpp"
#include "state/windows.hpp"

namespace sk::conductor {

namespace {

// Window events not yet taken by the program beyond this are dropped, oldest first.
constexpr std::size_t kIncomingLimit = 4096;

// The area a pointer event of `window` is in: the display's pixels, or a window's client area. A
// session's pointer lines speak of the display, or in a program of windows of the one in front.
platform::ClientSize pointer_area(int window) {
  const display::State& d = display::state();
  if (window == platform::kDisplayWindow && d.open) return {d.width, d.height};
  if (window == platform::kDisplayWindow) window = keyboard::state().window_in_front;
  const auto& open = windows::state().open;
  const auto it = open.find(window);
  return it != open.end() ? it->second.size : platform::ClientSize{};
}

// The mouse's events, of the display or of a window, for the pointer.
void take_pointer_event(const platform::Event& e) {
  using platform::EventKind;
  switch (e.kind) {
    case EventKind::MouseMove: {
      const platform::ClientSize area = pointer_area(e.window);
      pointer::on_move(e.x, e.y, area.width, area.height);
      break;
    }
    case EventKind::MouseButton:
      pointer::on_button(e.button, e.down);
      break;
    case EventKind::MouseWheel:
      pointer::on_wheel(e.steps);
      break;
    case EventKind::MouseLeave:
      pointer::on_leave();
      break;
    case EventKind::FocusGained:
    case EventKind::FocusLost:
      pointer::release_buttons();
      break;
    default:
      break;
  }
}

void take_display_event(const platform::Event& e) {
  using platform::EventKind;
  display::State& d = display::state();
  take_pointer_event(e);
  switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      keyboard::on_key(e.key, e.code, e.kind == EventKind::KeyDown);
      break;
    case EventKind::FocusGained:
    case EventKind::FocusLost: {
      const bool gained = e.kind == EventKind::FocusGained;
      keyboard::on_focus(gained);
      if (d.open)
        d.notices.push_back(gained ? display::Notice::Activated : display::Notice::Deactivated);
      break;
    }
    case EventKind::CloseRequest:
      // Closing the display window is the user ending the program.
      end_program(0);
    default:
      break;  // the backend shows its picture again by itself when it is uncovered
  }
}

}  // namespace

void end_program(int status) {
  static bool ending = false;
  if (!ending) {
    ending = true;
    end_drawing();
    close_windows();
    close_display();
    close_video();
    close_keyboard();
  }
  std::fflush(nullptr);
  std::exit(status);
}

void take(const platform::Event& e, Source from) {
  using platform::EventKind;
  const bool focus = e.kind == EventKind::FocusGained || e.kind == EventKind::FocusLost;
  if (e.kind == EventKind::Quit) {
    if (from == Source::Wait) {
      recorder::window_event(e);
    } else {
      recorder::display_event(e, from == Source::Keyboard);
    }
    end_program(0);
  }
  if (e.window == platform::kDisplayWindow) {
    if (focus) recorder::display_event(e, from == Source::Keyboard);
    take_display_event(e);
    return;
  }
  window_heard(e);
  auto& incoming = windows::state().incoming;
  if (incoming.size() >= kIncomingLimit) incoming.pop_front();
  incoming.push_back(e);
}

void window_heard(const platform::Event& e) {
  using platform::EventKind;
  if (e.window < 0 || e.posted) return;
  take_pointer_event(e);
  if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) {
    // A window's key comes by its key alone: its keyboard code is the key's own.
    keyboard::on_key(e.key, -1, e.kind == EventKind::KeyDown);
  } else if (e.kind == EventKind::FocusGained || e.kind == EventKind::FocusLost) {
    keyboard::on_window_focus(e.window, e.kind == EventKind::FocusGained);
  }
}

void window_opened(int number) {
  // A window that opens is the active one, as on every desktop; its focus event may follow.
  keyboard::on_window_focus(number, true);
}

void snapshot_taken(int n, bool taken) {
  timing::State& c = timing::state();
  c.milliseconds = platform::current().snapshot_time().value_or(timing::default_time(n));
  recorder::time_seen(n, c.milliseconds, timing::default_time(n));
  pointer::take_snapshot(taken);
  if (taken) {
    const pointer::Seen& seen = pointer::state().snapshot;
    recorder::pointer_seen(n, seen.x, seen.y, seen.buttons, seen.wheel);
  }
}

void seed_chance() {
  platform::Platform& p = platform::current();
  std::optional<int> seed = p.session_seed();
  if (!seed) seed = settings::seed();
  if (!seed) seed = p.clock_seed();
  chance::seed(seed.value_or(1));
  recorder::seed_chosen(seed.value_or(1));
}

void take_events(platform::Poll why) {
  std::vector<platform::Event> events;
  platform::current().poll_events(events, why);
  const Source from = why == platform::Poll::Keyboard ? Source::Keyboard : Source::Messages;
  for (const platform::Event& e : events) take(e, from);
}

void process_display_messages() {
  take_events(platform::Poll::Messages);
  display::State& d = display::state();
  for (display::Notice n : d.notices) {
    if (n == display::Notice::Activated) {
      d.active = true;
    } else {
      // Away from exclusive mode the surfaces are gone; the next flip finds them lost.
      d.active = false;
      d.lost = true;
      sprites::mark_lost();
    }
  }
  d.notices.clear();
}

void recover_display() {
  display::State& d = display::state();
  platform::current().restore_display();
  d.lost = false;
  sprites::reload_after_loss(d.format);
}

void close_display() {
  drawing::give_back_screen();
  sprites::release_all();
  display::State& d = display::state();
  if (d.open) platform::current().close_display(display::visible_picture());
  display::release_buffers();
  keyboard::state().foreground = false;
}

void close_keyboard() {
  keyboard::State& k = keyboard::state();
  if (k.ready) platform::current().close_keyboard();
  // Whether the display window is in front is the display's business, not the device's, and
  // the snapshots are counted for the whole run.
  const bool foreground = k.foreground;
  const int window_in_front = k.window_in_front;
  const int snapshots = k.snapshots;
  k = keyboard::State{};
  k.foreground = foreground;
  k.window_in_front = window_in_front;
  k.snapshots = snapshots;
}

bool open_video() {
  return platform::current().open_video();
}

void close_video() {
  display::State& d = display::state();
  if (d.video) platform::current().close_video();
  d.video = false;
}

bool open_keyboard() {
  return platform::current().open_keyboard();
}

bool open_display(int width, int height, const std::string& title) {
  return platform::current().open_display(width, height, title);
}

platform::Presented present(const SurfaceView& visible, bool fresh) {
  return platform::current().present(visible, fresh);
}

int show_message(const platform::MessageBox& box) {
  return platform::current().show_message(box);
}

void play_audio_pass() {
  sounds::State& s = sounds::state();
  if (!s.in_use) {
    ++s.passes;
    return;
  }
  std::int16_t samples[audio::kFramesPerPass * audio::kChannels];
  const std::int64_t first = sounds::mix_pass(samples);
  platform::current().play_audio(first, samples);
}

void end_drawing() {
  const drawing::Drawing ended = drawing::end_open();
  if (ended.kind == drawing::Kind::Window) {
    windows::client_drawn(ended.window);
    show_window(ended.window);
  }
}

SkWindow open_window(int number, const platform::WindowRequest& request) {
  platform::Platform& p = platform::current();
  const std::optional<platform::ClientSize> size = p.open_window(number, request);
  if (!size) return 0;
  const SkWindow handle = windows::add(number, *size);
  if (handle == 0) {
    p.close_window(number);
    return 0;
  }
  show_window(number);
  window_opened(number);
  return handle;
}

void close_window(int number) {
  drawing::forget_window(number);
  if (windows::state().open.contains(number)) keyboard::on_window_focus(number, false);
  if (windows::remove(number)) platform::current().close_window(number);
}

void show_window(int number) {
  if (const std::optional<SurfaceView> client = windows::to_show(number)) {
    platform::current().show_window(number, *client);
  }
}

void show_changed() {
  for (const int number : windows::changed()) show_window(number);
}

platform::Event next_window_event() {
  windows::State& w = windows::state();
  for (;;) {
    platform::Event e;
    if (!w.incoming.empty()) {
      e = w.incoming.front();
      w.incoming.pop_front();
    } else {
      // Every wait is the platform's to see, also one the runtime answers from its own queue.
      platform::Platform& p = platform::current();
      p.waiting();
      if (!w.posted.empty()) {
        e = w.posted.front();
        w.posted.pop_front();
      } else {
        e = p.wait_event();
        // The display's events and a quit go where they belong; the wait goes on.
        if (e.kind == platform::EventKind::Quit || e.window == platform::kDisplayWindow) {
          take(e, Source::Wait);
          continue;
        }
        window_heard(e);
      }
    }
    recorder::window_event(e);
    return e;
  }
}

void close_windows() {
  windows::State& w = windows::state();
  while (!w.open.empty()) close_window(w.open.begin()->first);
  w.pending = 0;
}

}  // namespace sk::conductor
