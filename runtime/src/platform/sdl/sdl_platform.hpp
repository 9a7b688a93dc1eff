// The desktop platform on SDL2: the display window, the page flip, the keyboard, message boxes.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/platform.hpp"

namespace sk::platform::sdl {

class SdlWindows;

class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;

  const char* name() const override { return "sdl"; }
  bool init_video() override;
  void close_video() override;
  bool open_display(int width, int height, const char* title) override;
  void close_display(const SurfaceView& last_visible) override;
  bool restore_display() override;
  void present(const SurfaceView& visible, bool flipped) override;
  void pump_messages(std::vector<DisplayEvent>& out) override;
  bool init_keyboard() override;
  void close_keyboard() override;
  void bind_keyboard() override {}
  bool read_keyboard(std::uint8_t keys[256]) override;
  int show_message(const char* title, const char* text, int flags) override;
  WindowSystem* windows() override;

  // --- For the program's other windows, which live beside the display on the same SDL. ---

  // SDL's video subsystem, counted: every acquire that succeeded is paired with one release.
  // Windows can be had with or without the display.
  static bool acquire_video();
  static void release_video();
  // Reads what SDL has pending and sorts it: the display window's events are handled here,
  // events of every other window are queued in foreign_events() in arrival order.
  void pump_events();
  // Waits up to `timeout_ms` for SDL events, then sorts them as pump_events() does; returns
  // early when the user asks the program to end (quit_requested()).
  void wait_events(int timeout_ms);
  std::deque<SDL_Event>& foreign_events() { return foreign_; }
  // The user ended the program from outside (Ctrl+C, a termination signal, SDL_QUIT); whoever
  // waits for events runs the ordinary ending when this is set.
  static bool quit_requested();
  // Catches Ctrl+C and termination signals while the program holds a window; counted like
  // acquire_video (the display holds one claim, the window system may hold another).
  static void catch_signals();
  static void release_signals();
  // The window that has the keyboard focus among ours, for owning a message box; or nullptr.
  static SDL_Window* focused_window();

 private:
  void handle_display_event(const SDL_WindowEvent& e);
  void repaint();
  // A signal arrived while the runtime was not processing messages: end at once.
  void end_if_signalled();
  void pace_flip();

  bool video_ = false;     // init_video's claim on SDL video
  bool keyboard_ = false;  // init_keyboard's claim
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::uint32_t window_id_ = 0;
  bool windowed_ = false;
  bool signals_claimed_ = false;  // the open display holds a claim on the signals
  bool needs_repaint_ = false;    // the desktop uncovered the display window
  std::vector<DisplayEvent> pending_;
  std::deque<SDL_Event> foreign_;
  std::unique_ptr<SdlWindows> windows_;  // made when the program opens its first window
  std::chrono::nanoseconds refresh_interval_{};
  std::chrono::steady_clock::time_point next_flip_{};
};

}  // namespace sk::platform::sdl
