// The program's desktop windows on SDL2: real top-level windows beside the display.
#pragma once

#include <SDL.h>

#include <map>

#include "platform/windows.hpp"

namespace sk::platform::sdl {

class SdlPlatform;

class SdlWindows : public WindowSystem {
 public:
  explicit SdlWindows(SdlPlatform& platform);
  ~SdlWindows() override;
  SdlWindows(const SdlWindows&) = delete;
  SdlWindows& operator=(const SdlWindows&) = delete;

  std::optional<ClientSize> open(int number, const WindowRequest& request) override;
  void close(int number) override;
  WindowMessage wait() override;
  void show(int number, const SurfaceView& client) override;

 private:
  struct Window {
    SDL_Window* window = nullptr;
    std::uint32_t id = 0;
    ClientSize fixed;  // the size a frame that cannot be dragged keeps while not maximised
    bool sizable = false;
  };
  // The message an SDL event amounts to; false for an event that has none.
  bool translate(const SDL_Event& e, WindowMessage& m);
  int number_of(std::uint32_t id) const;

  SdlPlatform& platform_;
  std::map<int, Window> windows_;
  // The frame the window manager put around the last window: the first guess for the next.
  int border_top_ = 0, border_left_ = 0, border_bottom_ = 0, border_right_ = 0;
};

}  // namespace sk::platform::sdl
