// The program's windows: client areas, window shapes, erasing, and the events' codes.
#include "state/windows.hpp"

#include <algorithm>
#include <new>

#include "pixels/kernels.hpp"
#include "platform/keys.hpp"

namespace sk::windows {

namespace {

// Handles are tagged so that one given where a drawing output is expected is recognised.
constexpr std::intptr_t kHandleBase = 0x57000000;
constexpr std::intptr_t kHandleSpan = 0x00FFFFFF;
// A client area larger than this on either side is refused rather than allocated.
constexpr int kLargestClient = 16384;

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

void erase(Window& w, int x, int y, int width, int height) {
  fill(part(client_view(w), x, y, width, height), background_value());
  w.dirty = true;
}

int button_message(int button, bool down) {
  switch (button) {
    case 0:
      return down ? message::kLButtonDown : message::kLButtonUp;
    case 1:
      return down ? message::kMButtonDown : message::kMButtonUp;
    case 2:
      return down ? message::kRButtonDown : message::kRButtonUp;
    default:
      return down ? message::kXButtonDown : message::kXButtonUp;
  }
}

// What a change of the window's shape or size does; always a size event.
int change_size(int number, Window& w, const platform::Event& e) {
  using platform::EventKind;
  const platform::ClientSize told{e.width, e.height};
  const bool size_told = told.width > 0 && told.height > 0;
  if (e.kind == EventKind::Minimised) {
    if (w.shape != Shape::Minimised) w.before_minimised = w.shape;
    w.shape = Shape::Minimised;  // the client area keeps its size
  } else if (e.kind == EventKind::Maximised) {
    w.shape = Shape::Maximised;
    if (size_told) w.maximised = told;
    resize(w, w.maximised);
  } else if (e.kind == EventKind::Restored) {
    const bool was_minimised = w.shape == Shape::Minimised;
    // From minimised back to how it was before, maximised or not; from maximised to normal.
    w.shape = was_minimised ? w.before_minimised : Shape::Normal;
    resize(w, size_told ? told : w.shape == Shape::Maximised ? w.maximised : w.normal);
    // Shown again after being minimised, the whole client area is repainted, as the window
    // system does.
    if (was_minimised) {
      platform::Event paint;
      paint.kind = EventKind::Exposed;
      paint.window = number;
      paint.width = w.size.width;
      paint.height = w.size.height;
      paint.posted = true;
      state().posted.push_back(paint);
    }
  } else {  // Resized
    resize(w, told);
    if (w.shape == Shape::Normal) w.normal = w.size;
    if (w.shape == Shape::Maximised) w.maximised = w.size;
  }
  return kSizeEvent;
}

// The code an event of our window `number` leaves, after its effect on the window.
int code_of(int number, Window& w, const platform::Event& e) {
  using platform::EventKind;
  switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
      // Tab moves the keyboard focus between a window's controls: the one shortcut, taken
      // before the message reaches the window.
      if (e.kind == EventKind::KeyDown && e.key == platform::keys::kTab && !e.alt) return 0;
      // With Alt, and F10 by itself, a key is a system key.
      const bool system = e.alt || e.key == platform::keys::kF10;
      if (e.kind == EventKind::KeyDown) return system ? message::kSysKeyDown : message::kKeyDown;
      return system ? message::kSysKeyUp : message::kKeyUp;
    }
    case EventKind::Char:
      return message::kChar;
    case EventKind::FocusGained:
    case EventKind::FocusLost:
      return message::kActivate;
    case EventKind::CloseRequest:
      return kCloseEvent;  // not passed on: the window stays open
    case EventKind::Exposed:
      erase(w, e.x, e.y, e.width, e.height);
      return message::kPaint;
    case EventKind::Moved:
      return message::kMove;
    case EventKind::Resized:
    case EventKind::Minimised:
    case EventKind::Maximised:
    case EventKind::Restored:
      return change_size(number, w, e);
    case EventKind::Shown:
    case EventKind::Hidden:
      return message::kShowWindow;
    case EventKind::MouseMove:
      return message::kMouseMove;
    case EventKind::MouseButton:
      return button_message(e.button, e.down);
    case EventKind::MouseWheel:
      return message::kMouseWheel;
    case EventKind::MouseEnter:
      return message::kSetCursor;
    case EventKind::MouseLeave:
      return message::kMouseLeave;
    case EventKind::Quit:
    case EventKind::Other:
      break;
  }
  return 0;
}

}  // namespace

State& state() {
  static State s;
  return s;
}

platform::WindowRequest request_for(int x, int y, int width, int height, std::uint32_t style,
                                    std::string title) {
  platform::WindowRequest r;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  r.frame = kFrame;
  r.client = {std::max(0, width - kFrame.side * 2),
              std::max(0, height - kFrame.top - kFrame.bottom)};
  r.title = std::move(title);
  r.style = style;
  r.can_minimise = (style & kStyleMinimizeBox) != 0;
  r.can_maximise = (style & kStyleMaximizeBox) != 0;
  r.can_resize = (style & kStyleThickFrame) != 0;
  return r;
}

SkWindow add(int number, platform::ClientSize size) {
  State& s = state();
  Window w;
  if (valid_size(size)) {
    try {
      w.pixels = Surface(size.width, size.height, PixelFormat::Xrgb32);
    } catch (const std::bad_alloc&) {
    }
  }
  if (w.pixels.width() != size.width || w.pixels.height() != size.height) return 0;
  w.size = size;
  w.normal = size;
  w.maximised = size;
  fill(w.pixels.view(), background_value());
  if (s.handles_given == kHandleSpan) s.handles_given = 0;
  w.handle = kHandleBase + ++s.handles_given;
  const SkWindow handle = w.handle;
  w.dirty = true;
  s.open.insert_or_assign(number, std::move(w));
  s.current = number;
  // The opening counts as a change of size.
  s.pending = kSizeEvent;
  return handle;
}

bool remove(int number) {
  State& s = state();
  const auto it = s.open.find(number);
  if (it == s.open.end()) return false;
  s.open.erase(it);
  const auto of_it = [number](const platform::Event& e) { return e.window == number; };
  std::erase_if(s.incoming, of_it);
  std::erase_if(s.posted, of_it);
  if (s.current == number) s.current = -1;
  return true;
}

int handle(const platform::Event& e) {
  State& s = state();
  const auto it = s.open.find(e.window);
  if (it == s.open.end()) return 0;  // a message to no window of ours
  Window& w = it->second;
  return code_of(e.window, w, e);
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
  if (it != s.open.end()) it->second.dirty = true;
}

std::vector<int> changed() {
  std::vector<int> numbers;
  for (const auto& [number, w] : state().open) {
    if (w.dirty) numbers.push_back(number);
  }
  return numbers;
}

std::optional<SurfaceView> to_show(int number) {
  State& s = state();
  const auto it = s.open.find(number);
  if (it == s.open.end() || !it->second.dirty) return std::nullopt;
  it->second.dirty = false;
  return client_view(it->second);
}

int current() {
  return state().current;
}

}  // namespace sk::windows
