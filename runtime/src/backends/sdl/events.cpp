// SDL's events as the runtime's plain events: keys by their place, focus, the windows' changes,
// the mouse and typed characters; and the waits for them.
#include <optional>
#include <utility>

#include "backends/sdl/sdl_platform.hpp"

namespace sk::platform::sdl {

namespace {

// Plain events not yet taken by the program beyond this are dropped, oldest first.
constexpr std::size_t kReadyLimit = 4096;
// How long one slice of a wait sleeps before it looks again whether a signal came.
constexpr int kWaitSliceMs = 50;

std::uint32_t event_window_id(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.windowID;
    case SDL_TEXTEDITING:
      return e.edit.windowID;
    case SDL_TEXTINPUT:
      return e.text.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID;
    default:
      return 0;
  }
}

int button_number(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_MIDDLE:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    default:
      return 3;
  }
}

ClientSize size_of(SDL_Window* w) {
  ClientSize s;
  sdl().SDL_GetWindowSize(w, &s.width, &s.height);
  return s;
}

// The code points of SDL's UTF-8 text; a malformed byte stands for itself.
std::vector<char32_t> code_points(const char* utf8) {
  std::vector<char32_t> out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p != 0;) {
    const int n = *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
    char32_t cp = n == 1 ? *p : *p & (0x7F >> n);
    int i = 1;
    for (; i < n && (p[i] & 0xC0) == 0x80; ++i) cp = cp << 6 | (p[i] & 0x3F);
    if (i != n) cp = *p, i = 1;
    out.push_back(cp);
    p += i;
  }
  return out;
}

// The window events that are a kind and nothing more: no size, no place.
constexpr std::pair<std::uint8_t, EventKind> kPlainWindowEvents[] = {
    {SDL_WINDOWEVENT_CLOSE, EventKind::CloseRequest},
    {SDL_WINDOWEVENT_SHOWN, EventKind::Shown},
    {SDL_WINDOWEVENT_HIDDEN, EventKind::Hidden},
    {SDL_WINDOWEVENT_ENTER, EventKind::MouseEnter},
    {SDL_WINDOWEVENT_LEAVE, EventKind::MouseLeave},
    {SDL_WINDOWEVENT_FOCUS_GAINED, EventKind::FocusGained},
    {SDL_WINDOWEVENT_FOCUS_LOST, EventKind::FocusLost},
    {SDL_WINDOWEVENT_MINIMIZED, EventKind::Minimised},
    // The size SDL reports on a restore can still be the old one; a size change follows if it
    // differs.
    {SDL_WINDOWEVENT_RESTORED, EventKind::Restored},
};

std::optional<EventKind> plain_kind(std::uint8_t event) {
  for (const auto& [sdl_event, kind] : kPlainWindowEvents) {
    if (sdl_event == event) return kind;
  }
  return std::nullopt;
}

}  // namespace

int SdlPlatform::number_of(std::uint32_t id) const {
  for (const auto& [number, w] : windows_) {
    if (w.id == id) return number;
  }
  return kNoWindow;
}

void SdlPlatform::translate_window_event(const SDL_WindowEvent& we, int number) {
  Window& w = windows_[number];
  Event e;
  e.window = number;
  const bool maximised = (sdl().SDL_GetWindowFlags(w.window) & SDL_WINDOW_MAXIMIZED) != 0;
  auto sized = [&](EventKind kind) {
    const ClientSize s = size_of(w.window);
    e.kind = kind;
    e.width = s.width;
    e.height = s.height;
  };
  switch (we.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      // SDL does not say which part came back: all of it.
      sized(EventKind::Exposed);
      break;
    case SDL_WINDOWEVENT_MOVED:
      e.kind = EventKind::Moved;
      e.x = we.data1;
      e.y = we.data2;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (!w.sizable && !maximised && !(size_of(w.window) == w.fixed)) {
        // A frame that cannot be dragged: back to its own size, and no change to report.
        sdl().SDL_SetWindowSize(w.window, w.fixed.width, w.fixed.height);
        return;
      }
      sized(EventKind::Resized);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      sized(EventKind::Maximised);
      break;
    default:
      if (const auto kind = plain_kind(we.event)) {
        e.kind = *kind;
        break;
      }
      return;
  }
  ready_.push_back(e);
}

void SdlPlatform::translate(const SDL_Event& sdl) {
  if (sdl.type == SDL_QUIT) {
    quit_ = true;
    return;
  }
  const std::uint32_t id = event_window_id(sdl);
  if (id == 0) return;
  const bool display = window_ != nullptr && id == window_id_;
  Event e;
  e.window = display ? kDisplayWindow : number_of(id);
  switch (sdl.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.kind = sdl.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
      e.key = Key::scancode(sdl.key.keysym.scancode);
      e.alt = (sdl.key.keysym.mod & KMOD_ALT) != 0;
      break;
    case SDL_TEXTINPUT:
      if (display) return;
      for (char32_t cp : code_points(sdl.text.text)) {
        e.kind = EventKind::Char;
        e.ch = cp;
        ready_.push_back(e);
      }
      return;
    case SDL_MOUSEMOTION:
      e.kind = EventKind::MouseMove;
      e.x = sdl.motion.x;
      e.y = sdl.motion.y;
      // The display's pointer is in its own pixels, wherever the scaled picture lies.
      if (display) display_pixel(sdl.motion.x, sdl.motion.y, e.x, e.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // A touch of a touch screen comes as the mouse too: as the left button.
      e.kind = EventKind::MouseButton;
      e.button = button_number(sdl.button.button);
      e.down = sdl.type == SDL_MOUSEBUTTONDOWN;
      e.x = sdl.button.x;
      e.y = sdl.button.y;
      if (display) display_pixel(sdl.button.x, sdl.button.y, e.x, e.y);
      break;
    case SDL_MOUSEWHEEL:
      e.kind = EventKind::MouseWheel;
      // Away from the user is positive, also where the system turns the wheel round.
      e.steps = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdl.wheel.y : sdl.wheel.y;
      break;
    case SDL_WINDOWEVENT:
      if (display) {
        switch (sdl.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_CLOSE:
          case SDL_WINDOWEVENT_ENTER:
          case SDL_WINDOWEVENT_LEAVE:
            e.kind = *plain_kind(sdl.window.event);
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
            // The picture is shown again when the desktop uncovers it; nothing new is shown. The
            // window's pixels may have gone or changed their size.
            needs_repaint_ = true;
            surface_stale_ = true;
            return;
          default:
            return;
        }
        break;
      }
      if (e.window != kNoWindow) translate_window_event(sdl.window, e.window);
      return;
    default:
      return;
  }
  ready_.push_back(e);
}

void SdlPlatform::pump() {
  sdl().SDL_PumpEvents();
  SDL_Event e;
  while (sdl().SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) translate(e);
  while (ready_.size() > kReadyLimit) ready_.pop_front();
  if (needs_repaint_ && window_ != nullptr) repaint();
  needs_repaint_ = false;
}

void SdlPlatform::poll_events(std::vector<Event>& out, Poll) {
  if (video_ || keyboard_ || !windows_.empty()) pump();
  out.insert(out.end(), ready_.begin(), ready_.end());
  ready_.clear();
  if (signalled() || quit_) out.push_back(Event::of(EventKind::Quit, kNoWindow));
}

Event SdlPlatform::wait_event() {
  for (;;) {
    if (!ready_.empty()) {
      const Event e = ready_.front();
      ready_.pop_front();
      return e;
    }
    if (signalled() || quit_) return Event::of(EventKind::Quit, kNoWindow);
    // Short slices: a signal does not wake SDL's wait.
    sdl().SDL_WaitEventTimeout(nullptr, kWaitSliceMs);
    pump();
  }
}

}  // namespace sk::platform::sdl
