// SDL windows: SDL's events of our windows, taken from the platform's queue, as Windows messages.
#include "platform/sdl/sdl_windows.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/sdl/cp1252.hpp"
#include "platform/sdl/sdl_platform.hpp"

namespace sk::platform::sdl {

namespace {

// How long one wait sleeps before it looks again whether the program is being ended.
constexpr int kWaitSliceMs = 1000;
// How long a new window waits for the window manager to tell the size of its frame.
constexpr int kFrameTries = 30;
constexpr int kFrameTryMs = 10;

ClientSize size_of(SDL_Window* w) {
  ClientSize s;
  SDL_GetWindowSize(w, &s.width, &s.height);
  return s;
}

int button_message(std::uint8_t button, bool down) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return down ? kMsgLButtonDown : kMsgLButtonUp;
    case SDL_BUTTON_RIGHT:
      return down ? kMsgRButtonDown : kMsgRButtonUp;
    case SDL_BUTTON_MIDDLE:
      return down ? kMsgMButtonDown : kMsgMButtonUp;
    default:
      return down ? 0x020B : 0x020C;  // the extra buttons
  }
}

}  // namespace

SdlWindows::SdlWindows(SdlPlatform& platform) : platform_(platform) {}

SdlWindows::~SdlWindows() {
  while (!windows_.empty()) close(windows_.begin()->first);
}

int SdlWindows::number_of(std::uint32_t id) const {
  for (const auto& [number, w] : windows_) {
    if (w.id == id) return number;
  }
  return WindowMessage::kNone;
}

std::optional<ClientSize> SdlWindows::open(int number, const WindowRequest& request) {
  close(number);
  if (!SdlPlatform::acquire_video()) return std::nullopt;
  // A frame that can be dragged to size, or one that keeps its size but can still be maximised.
  const bool thick = (request.style & kStyleThickFrame) != 0;
  const bool maximisable = (request.style & kStyleMaximizeBox) != 0;
  auto client_for = [&request](int top, int left, int bottom, int right) {
    return ClientSize{std::max(1, request.width - left - right),
                      std::max(1, request.height - top - bottom)};
  };
  // SDL sizes the client area; the frame comes around it.
  ClientSize guess = client_for(border_top_, border_left_, border_bottom_, border_right_);
  std::uint32_t flags = SDL_WINDOW_HIDDEN;
  if (thick || maximisable) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* window = SDL_CreateWindow(cp1252_to_utf8(request.title).c_str(), request.x, request.y,
                                        guess.width, guess.height, flags);
  if (window == nullptr) {
    std::fprintf(stderr, "spielkurs: cannot open window %d: %s\n", number, SDL_GetError());
    std::fflush(stderr);
    SdlPlatform::release_video();
    return std::nullopt;
  }
  if (windows_.empty()) SdlPlatform::catch_signals();
  SDL_ShowWindow(window);
  // The window manager tells its frame a little after the window is mapped; without one there
  // is no frame, and after a short while we go on without it.
  int top = 0, left = 0, bottom = 0, right = 0;
  bool framed = false;
  for (int tries = 0; tries < kFrameTries && !framed; ++tries) {
    platform_.pump_events();
    framed = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
             (top | left | bottom | right) != 0;
    if (!framed) SDL_Delay(kFrameTryMs);
  }
  if (framed && (top != border_top_ || left != border_left_ || bottom != border_bottom_ ||
                 right != border_right_)) {
    border_top_ = top;
    border_left_ = left;
    border_bottom_ = bottom;
    border_right_ = right;
    guess = client_for(top, left, bottom, right);
    SDL_SetWindowSize(window, guess.width, guess.height);
  }
  // Making the window's pixel buffer moves it on some window managers: make it now, then put
  // the frame's corner where it was asked for (SDL's position is the client area's).
  SDL_GetWindowSurface(window);
  platform_.pump_events();
  SDL_SetWindowPosition(window, request.x + left, request.y + top);
  Window& w = windows_[number];
  w.window = window;
  w.id = SDL_GetWindowID(window);
  w.sizable = thick;
  w.fixed = guess;
  return guess;
}

void SdlWindows::close(int number) {
  const auto it = windows_.find(number);
  if (it == windows_.end()) return;
  SDL_DestroyWindow(it->second.window);
  windows_.erase(it);
  // Its last events are dropped: their window id names no window of ours any more.
  platform_.pump_events();
  SdlPlatform::release_video();
  if (windows_.empty()) SdlPlatform::release_signals();
}

void SdlWindows::show(int number, const SurfaceView& client) {
  const auto it = windows_.find(number);
  if (it == windows_.end() || client.empty()) return;
  SDL_Surface* target = SDL_GetWindowSurface(it->second.window);
  SDL_Surface* source =
      SDL_CreateRGBSurfaceWithFormatFrom(client.pixels, client.width, client.height, 32,
                                         static_cast<int>(client.stride), SDL_PIXELFORMAT_RGB888);
  if (target != nullptr && source != nullptr) {
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(it->second.window);
  }
  if (source != nullptr) SDL_FreeSurface(source);
}

bool SdlWindows::translate(const SDL_Event& e, WindowMessage& m) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      m.window = number_of(e.key.windowID);
      const bool down = e.type == SDL_KEYDOWN;
      const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      m.message = alt ? (down ? kMsgSysKeyDown : kMsgSysKeyUp) : (down ? kMsgKeyDown : kMsgKeyUp);
      // Tab moves the focus between a window's controls; it never reaches the window.
      m.shortcut = down && e.key.keysym.sym == SDLK_TAB && !alt;
      return true;
    }
    case SDL_TEXTINPUT:
      m.window = number_of(e.text.windowID);
      m.message = kMsgChar;
      return true;
    case SDL_MOUSEMOTION:
      m.window = number_of(e.motion.windowID);
      m.message = kMsgMouseMove;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      m.window = number_of(e.button.windowID);
      m.message = button_message(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    case SDL_MOUSEWHEEL:
      m.window = number_of(e.wheel.windowID);
      m.message = kMsgMouseWheel;
      return true;
    case SDL_WINDOWEVENT:
      break;
    default:
      return false;
  }
  m.window = number_of(e.window.windowID);
  const auto it = windows_.find(m.window);
  if (it == windows_.end()) return false;
  Window& w = it->second;
  const bool maximised = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_MAXIMIZED) != 0;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      m.message = kMsgClose;
      m.close_request = true;
      return true;
    case SDL_WINDOWEVENT_EXPOSED: {
      // SDL does not say which part came back: all of it is repainted.
      const ClientSize s = size_of(w.window);
      m.message = kMsgPaint;
      m.erase = ClientRect{0, 0, s.width, s.height};
      return true;
    }
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
      m.message = kMsgShowWindow;
      return true;
    case SDL_WINDOWEVENT_MOVED:
      m.message = kMsgMove;
      return true;
    case SDL_WINDOWEVENT_ENTER:
      m.message = kMsgSetCursor;
      return true;
    case SDL_WINDOWEVENT_LEAVE:
      m.message = kMsgMouseLeave;
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      m.message = kMsgActivate;
      return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (!w.sizable && !maximised && !(size_of(w.window) == w.fixed)) {
        // A frame that cannot be dragged: back to its own size, and no change to report.
        SDL_SetWindowSize(w.window, w.fixed.width, w.fixed.height);
        return false;
      }
      [[fallthrough]];
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      m.message = kMsgSize;
      m.size_changed = true;
      m.client = size_of(w.window);
      return true;
    default:
      return false;
  }
}

WindowMessage SdlWindows::wait() {
  for (;;) {
    WindowMessage m;
    if (SdlPlatform::quit_requested()) {
      m.quit = true;
      return m;
    }
    std::deque<SDL_Event>& queue = platform_.foreign_events();
    if (queue.empty()) platform_.pump_events();
    while (!queue.empty()) {
      const SDL_Event e = queue.front();
      queue.pop_front();
      if (translate(e, m)) return m;
      m = WindowMessage{};
    }
    platform_.wait_events(kWaitSliceMs);
  }
}

}  // namespace sk::platform::sdl
