// The program's windows on SDL: real top-level windows beside the display, placed where the
// program asked with the window manager's frame around the client area.
#include <algorithm>
#include <cstdio>

#include "backends/sdl/sdl_platform.hpp"

namespace sk::platform::sdl {

namespace {

// How long a new window waits for the window manager to tell the size of its frame.
constexpr int kFrameTries = 30;
constexpr int kFrameTryMs = 10;

}  // namespace

std::optional<ClientSize> SdlPlatform::open_window(int number, const WindowRequest& request) {
  close_window(number);
  if (!acquire_video()) return std::nullopt;
  auto client_for = [&request](int top, int left, int bottom, int right) {
    return ClientSize{std::max(1, request.width - left - right),
                      std::max(1, request.height - top - bottom)};
  };
  // SDL sizes the client area; the frame comes around it. A frame that can be dragged to size,
  // or one that keeps its size but can still be maximised, is a resizable SDL window.
  ClientSize guess = client_for(border_top_, border_left_, border_bottom_, border_right_);
  std::uint32_t flags = SDL_WINDOW_HIDDEN;
  if (request.can_resize || request.can_maximise) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* window = sdl().SDL_CreateWindow(request.title.c_str(), request.x, request.y,
                                              guess.width, guess.height, flags);
  if (window == nullptr) {
    std::fprintf(stderr, "spielkurs: cannot open window %d: %s\n", number, sdl().SDL_GetError());
    std::fflush(stderr);
    release_video();
    return std::nullopt;
  }
  if (windows_.empty()) catch_signals();
  // Known from now on, so that what the window manager says about it reaches the program.
  Window& w = windows_[number];
  w.window = window;
  w.id = sdl().SDL_GetWindowID(window);
  w.sizable = request.can_resize;
  w.fixed = guess;
  sdl().SDL_ShowWindow(window);
  // The window manager tells its frame a little after the window is mapped; without one there
  // is no frame, and after a short while we go on without it.
  int top = 0, left = 0, bottom = 0, right = 0;
  bool framed = false;
  for (int tries = 0; tries < kFrameTries && !framed; ++tries) {
    pump();
    framed = sdl().SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
             (top | left | bottom | right) != 0;
    if (!framed) sdl().SDL_Delay(kFrameTryMs);
  }
  if (framed && (top != border_top_ || left != border_left_ || bottom != border_bottom_ ||
                 right != border_right_)) {
    border_top_ = top;
    border_left_ = left;
    border_bottom_ = bottom;
    border_right_ = right;
    guess = client_for(top, left, bottom, right);
    w.fixed = guess;
    sdl().SDL_SetWindowSize(window, guess.width, guess.height);
  }
  // Making the window's pixel buffer moves it on some window managers: make it now, then put
  // the frame's corner where it was asked for (SDL's position is the client area's).
  sdl().SDL_GetWindowSurface(window);
  pump();
  sdl().SDL_SetWindowPosition(window, request.x + left, request.y + top);
  return guess;
}

void SdlPlatform::close_window(int number) {
  const auto it = windows_.find(number);
  if (it == windows_.end()) return;
  sdl().SDL_DestroyWindow(it->second.window);
  windows_.erase(it);
  // Its last events are dropped: their window id names no window of ours any more.
  pump();
  std::erase_if(ready_, [number](const Event& e) { return e.window == number; });
  release_video();
  if (windows_.empty()) release_signals();
}

void SdlPlatform::show_window(int number, const SurfaceView& client) {
  const auto it = windows_.find(number);
  if (it == windows_.end() || client.empty()) return;
  SDL_Surface* target = sdl().SDL_GetWindowSurface(it->second.window);
  SDL_Surface* source = sdl().SDL_CreateRGBSurfaceWithFormatFrom(
      client.pixels, client.width, client.height, 32, static_cast<int>(client.stride),
      SDL_PIXELFORMAT_RGB888);
  if (target != nullptr && source != nullptr) {
    sdl().SDL_UpperBlit(source, nullptr, target, nullptr);
    sdl().SDL_UpdateWindowSurface(it->second.window);
  }
  if (source != nullptr) sdl().SDL_FreeSurface(source);
}

}  // namespace sk::platform::sdl
