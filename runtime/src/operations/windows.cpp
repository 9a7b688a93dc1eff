// The window operations: OpenAppWindow, WaitEvent, WindowOutput.
#include "state/windows.hpp"

#include <string>

#include "conductor.hpp"
#include "debug.hpp"
#include "platform/platform.hpp"
#include "recorder.hpp"
#include "settings.hpp"
#include "spielkurs/runtime.hpp"
#include "state/drawing.hpp"
#include "state/limits.hpp"
#include "text.hpp"

using namespace sk;

namespace {

void require_window(const spielkurs::CallerPlace& loc) {
  debug::check(windows::current() >= 0, debug::kNoWindow, loc);
}

// The next event for the program's windows: one that arrived meanwhile, else the platform's next.
platform::Event next_window_event() {
  auto& incoming = windows::state().incoming;
  for (;;) {
    platform::Event e;
    if (!incoming.empty()) {
      e = incoming.front();
      incoming.pop_front();
    } else {
      e = platform::current().wait_event();
      // The display's events and a quit go where they belong; the wait goes on.
      if (e.kind == platform::EventKind::Quit || e.window == platform::kDisplayWindow) {
        conductor::take(e, conductor::Source::Wait);
        continue;
      }
      conductor::window_heard(e);
    }
    recorder::window_event(e);
    return e;
  }
}

}  // namespace

SkWindow OpenAppWindow(int number, int x, int y, int width, int height, int flags,
                       const char* title, spielkurs::CallerPlace loc) {
  if (number < 0 || number > limits::kHighestWindow) {
    debug::fail("Window number " + std::to_string(number) +
                    " is out of range: window numbers go from 0 to " +
                    std::to_string(limits::kHighestWindow) + ".",
                loc);
  }
  windows::State& s = windows::state();
  conductor::close_window(number);
  // After a failure there is no current window, whichever was current before.
  s.current = -1;
  s.pending = 0;
  if (settings::should_fail(settings::fault::kOpenWindow)) return 0;
  const platform::WindowRequest request = windows::request_for(
      x, y, width, height, static_cast<std::uint32_t>(flags) | windows::kStyleVisible,
      text::to_utf8(title ? title : ""));
  const std::optional<platform::ClientSize> size = platform::current().open_window(number, request);
  if (!size) return 0;
  const SkWindow handle = windows::add(number, *size);
  if (handle == 0) {
    platform::current().close_window(number);
  } else {
    conductor::window_opened(number);
  }
  return handle;
}

int WaitEvent(spielkurs::CallerPlace loc) {
  require_window(loc);
  windows::State& s = windows::state();
  if (s.pending == 0) {
    windows::show_changed();
    s.pending = windows::handle(next_window_event());
  }
  const int code = s.pending;
  s.pending = 0;
  return code;
}

SkOutput WindowOutput(spielkurs::CallerPlace loc) {
  require_window(loc);
  return drawing::window_output(windows::current());
}
