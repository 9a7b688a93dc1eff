// The program's numbered desktop windows: opening, the event wait, and the client areas.
#include "windows.hpp"

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "debug.hpp"
#include "drawing.hpp"
#include "lifecycle.hpp"
#include "pixels/kernels.hpp"
#include "platform/platform.hpp"
#include "platform/windows.hpp"
#include "spielkurs/runtime.hpp"

namespace sk::windows {

namespace {

// Handles are tagged so that one given where a drawing output is expected is recognised.
constexpr std::intptr_t kHandleBase = 0x57000000;
constexpr std::intptr_t kHandleSpan = 0x00FFFFFF;
// A client area larger than this on either side is refused rather than allocated.
constexpr int kLargestClient = 16384;

struct Window {
  SkWindow handle = 0;
  platform::ClientSize size;
  Surface pixels;  // at least `size`; the client area is its top-left part
  // Buffers outgrown by a maximise: a drawing that began before it may still point into one.
  std::vector<Surface> outgrown;
  bool dirty = false;  // drawn on since the platform last showed it
};

struct State {
  std::map<int, Window> open;
  int current = -1;
  int pending = 0;  // the event code the handling left; WaitEvent returns and clears it
  std::intptr_t handles_given = 0;
};

State& state() {
  static State s;
  return s;
}

std::uint32_t background_value() {
  return pack_colour(PixelFormat::Xrgb32, kBackground.r, kBackground.g, kBackground.b);
}

SurfaceView part(const SurfaceView& v, int x, int y, int w, int h) {
  const ClipRect c = clip_to_target(v.width, v.height, x, y, w, h);
  if (c.empty()) return {};
  return {v.row(c.dst_y) + static_cast<std::ptrdiff_t>(c.dst_x) * 4, c.width, c.height, v.stride,
          v.format};
}

SurfaceView client_view(Window& w) {
  SurfaceView v = w.pixels.view();
  v.width = std::min(v.width, w.size.width);
  v.height = std::min(v.height, w.size.height);
  return v;
}

bool valid_size(platform::ClientSize s) {
  return s.width >= 0 && s.height >= 0 && s.width <= kLargestClient && s.height <= kLargestClient;
}

// A new client size: what was there stays at the top left, new parts show the background.
void resize(Window& w, platform::ClientSize size) {
  if (!valid_size(size) || size == w.size) return;
  if (size.width > w.pixels.width() || size.height > w.pixels.height()) {
    Surface bigger;
    try {
      bigger = Surface(std::max(size.width, w.pixels.width()),
                       std::max(size.height, w.pixels.height()), PixelFormat::Xrgb32);
    } catch (const std::bad_alloc&) {
      return;  // keeps the old size: the program draws on what it has
    }
    fill(bigger.view(), background_value());
    copy_opaque(bigger.view(), client_view(w), 0, 0);
    w.outgrown.push_back(std::move(w.pixels));
    w.pixels = std::move(bigger);
  } else {
    const SurfaceView v = w.pixels.view();
    fill(part(v, size.width, 0, v.width - size.width, v.height), background_value());
    fill(part(v, 0, size.height, v.width, v.height - size.height), background_value());
  }
  w.size = size;
  w.dirty = true;
}

void show(int number, Window& w) {
  if (platform::WindowSystem* ws = platform::current().windows()) ws->show(number, client_view(w));
  w.dirty = false;
}

void close_window(int number) {
  State& s = state();
  const auto it = s.open.find(number);
  if (it == s.open.end()) return;
  drawing::on_window_closed(number);
  if (platform::WindowSystem* ws = platform::current().windows()) ws->close(number);
  s.open.erase(it);
  if (s.current == number) s.current = -1;
}

void require_window(const std::source_location& loc) {
  debug::check(state().current >= 0, debug::kNoWindow, loc);
}

// Handles one message the way the window's procedure does; the event code it leaves.
int handle(const platform::WindowMessage& m) {
  State& s = state();
  if (m.quit) lifecycle::end_program(0);
  if (m.shortcut) return 0;
  const auto it = s.open.find(m.window);
  if (it == s.open.end()) return 0;
  Window& w = it->second;
  if (m.close_request) return kCloseEvent;
  if (m.size_changed) resize(w, m.client);
  if (m.erase) {
    const platform::ClientRect r = *m.erase;
    fill(part(client_view(w), r.x, r.y, r.width, r.height), background_value());
    w.dirty = true;
  }
  if (w.dirty) show(m.window, w);
  return m.size_changed ? kSizeEvent : m.message;
}

}  // namespace

void close_all() {
  State& s = state();
  while (!s.open.empty()) close_window(s.open.begin()->first);
  s.pending = 0;
}

bool is_window_handle(std::intptr_t value) {
  return value > kHandleBase && value <= kHandleBase + state().handles_given;
}

SurfaceView client_area(int number) {
  State& s = state();
  const auto it = s.open.find(number);
  if (it == s.open.end()) return {};
  it->second.dirty = true;
  return client_view(it->second);
}

void client_drawn(int number) {
  State& s = state();
  const auto it = s.open.find(number);
  if (it != s.open.end()) show(number, it->second);
}

int current() {
  return state().current;
}

}  // namespace sk::windows

using namespace sk;

SkWindow OpenAppWindow(int number, int x, int y, int width, int height, int flags,
                       const char* title, std::source_location loc) {
  if (number < 0 || number > windows::kHighestNumber) {
    debug::fail("Window number " + std::to_string(number) +
                    " is out of range: window numbers go from 0 to 4999.",
                loc);
  }
  windows::State& s = windows::state();
  windows::close_window(number);
  // After a failure there is no current window, whichever was current before.
  s.current = -1;
  s.pending = 0;
  platform::WindowSystem* ws = platform::current().windows();
  if (ws == nullptr) return 0;
  platform::WindowRequest request;
  request.x = x;
  request.y = y;
  request.width = width;
  request.height = height;
  request.style = static_cast<std::uint32_t>(flags) | platform::kStyleVisible;
  request.title = title ? title : "";
  const std::optional<platform::ClientSize> size = ws->open(number, request);
  if (!size) return 0;
  windows::Window w;
  if (windows::valid_size(*size)) {
    try {
      w.pixels = Surface(size->width, size->height, PixelFormat::Xrgb32);
    } catch (const std::bad_alloc&) {
    }
  }
  if (w.pixels.width() != size->width || w.pixels.height() != size->height) {
    ws->close(number);
    return 0;
  }
  w.size = *size;
  fill(w.pixels.view(), windows::background_value());
  if (s.handles_given == windows::kHandleSpan) s.handles_given = 0;
  w.handle = windows::kHandleBase + ++s.handles_given;
  const SkWindow handle = w.handle;
  windows::show(number, s.open.emplace(number, std::move(w)).first->second);
  s.current = number;
  // The opening counts as a change of size.
  s.pending = windows::kSizeEvent;
  return handle;
}

int WaitEvent(std::source_location loc) {
  windows::require_window(loc);
  windows::State& s = windows::state();
  if (s.pending == 0) {
    platform::WindowSystem* ws = platform::current().windows();
    for (auto& [number, w] : s.open) {
      if (w.dirty) windows::show(number, w);
    }
    s.pending = windows::handle(ws->wait());
  }
  const int code = s.pending;
  s.pending = 0;
  return code;
}

SkOutput WindowOutput(std::source_location loc) {
  windows::require_window(loc);
  return drawing::window_output(windows::current());
}
