// The window operations: OpenAppWindow, WaitEvent, WindowOutput.
#include "state/windows.hpp"

#include <string>

#include "conductor/conductor.hpp"
#include "conductor/debug.hpp"
#include "settings/settings.hpp"
#include "spielkurs/runtime.hpp"
#include "state/drawing.hpp"
#include "state/limits.hpp"
#include "text/text.hpp"

using namespace sk;

namespace {

// OpenAppWindow opens a numbered window, WaitEvent hands the program one event code at a time, and
// WindowOutput gives the output of the current window. The last two need a current window. They
// share the windows state, where pending holds a code not yet handed out and 0 means none.
void require_window(const spielkurs::CallerPlace& loc) {
  debug::check(windows::current() >= 0, debug::kNoWindow, loc);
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
  // Reusing a number replaces its window. The old one is closed before the new one is tried, so it
  // is gone even if opening fails.
  conductor::close_window(number);
  // After a failure there is no current window, whichever was current before.
  s.current = -1;
  // A code left from the earlier window would otherwise be the first answer of WaitEvent.
  s.pending = 0;
  if (settings::should_fail(settings::fault::kOpenWindow)) return 0;
  // The visible style is added whatever flags the caller passes, and a null title becomes an empty
  // one.
  const platform::WindowRequest request = windows::request_for(
      x, y, width, height, static_cast<std::uint32_t>(flags) | windows::kStyleVisible,
      text::to_utf8(title ? title : ""));
  return conductor::open_window(number, request);
}

int WaitEvent(spielkurs::CallerPlace loc) {
  require_window(loc);
  windows::State& s = windows::state();
  // A code already pending is returned at once, without asking for another event.
  if (s.pending == 0) {
    // Shown before the next event is asked for, so that finished drawing does not stay hidden
    // until one arrives.
    conductor::show_changed();
    const platform::Event e = conductor::next_window_event();
    s.pending = windows::handle(e);
    conductor::show_window(e.window);
  }
  const int code = s.pending;
  s.pending = 0;
  return code;
}

SkOutput WindowOutput(spielkurs::CallerPlace loc) {
  require_window(loc);
  return drawing::window_output(windows::current());
}
