// The web platform: the program runs inside a browser page, which shows its pictures and gives its
// input.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.hpp"
#include "platform/windows.hpp"

namespace sk::platform {

// The program's windows are panels on the page: a title bar with its buttons over a canvas.
class WebWindows : public WindowSystem {
 public:
  // The frame around the client area, as on the desktop: the client is smaller by these.
  static constexpr int kFrameSide = 8;
  static constexpr int kFrameTop = 31;  // title bar and upper frame
  static constexpr int kFrameBottom = 8;

  std::optional<ClientSize> open(int number, const WindowRequest& request) override;
  void close(int number) override;
  WindowMessage wait() override;
  void show(int number, const SurfaceView& client) override;

 private:
  std::vector<std::uint8_t> rgba_;
};

// Every blocking call (the flip, the event wait, the message box) yields to the browser and
// resumes when the page has what the program waits for; the page side is web_library.js.
class WebPlatform : public Platform {
 public:
  const char* name() const override { return "web"; }
  bool init_video() override;
  bool open_display(int width, int height, const char* title) override;
  void close_display(const SurfaceView& last_visible) override;
  bool restore_display() override { return true; }
  void present(const SurfaceView& visible, bool flipped) override;
  void pump_messages(std::vector<DisplayEvent>& out) override;
  bool init_keyboard() override { return true; }
  void close_keyboard() override {}
  void bind_keyboard() override {}
  bool read_keyboard(std::uint8_t keys[256]) override;
  int show_message(const char* title, const char* text, int flags) override;
  WindowSystem* windows() override { return &windows_; }

 private:
  // Lets the page handle its events when the program has not waited for a while (a program
  // that never flips would otherwise hold the page's only thread for ever).
  void yield_if_due();
  void show(const SurfaceView& visible);

  std::vector<std::uint8_t> rgba_;
  double last_yield_ms_ = 0;
  WebWindows windows_;
};

}  // namespace sk::platform
