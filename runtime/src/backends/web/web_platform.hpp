// The web platform: the program runs inside a browser page, which shows its pictures and gives its
// input.
#pragma once

#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.hpp"

namespace sk::platform::web {

// Every blocking call (the flip, the event wait, the message box) yields to the browser and
// resumes when the page has what the program waits for; the page side is web_library.js.
class WebPlatform : public Platform {
 public:
  const char* name() const override { return "web"; }
  bool open_video() override;
  bool open_display(int width, int height, const std::string& title) override;
  void close_display(const SurfaceView& last_visible) override;
  Presented present(const SurfaceView& visible, bool fresh) override;
  void poll_events(std::vector<Event>& out, Poll why) override;
  Event wait_event() override;
  int show_message(const MessageBox& box) override;
  std::optional<ClientSize> open_window(int number, const WindowRequest& request) override;
  void close_window(int number) override;
  void show_window(int number, const SurfaceView& client) override;
  void play_audio(std::int64_t first_frame, std::span<const std::int16_t> samples) override;
  // The page's clock since the platform was made, with the program; a seed from the date.
  std::optional<int> snapshot_time() override;
  std::optional<int> clock_seed() override;

  // Waits for the page's next animation frame (or as long as the page holds it: pause, step).
  void wait_frame();

 private:
  // Lets the page handle its events when the program has not waited for a while (a program
  // that never flips would otherwise hold the page's only thread for ever).
  void yield_if_due();
  void show(const SurfaceView& visible);

  std::vector<std::uint8_t> rgba_;
  double last_yield_ms_ = 0;
  double started_ms_ = emscripten_get_now();
};

}  // namespace sk::platform::web
