// The desktop platform on SDL2: the display window, the program's windows, events and boxes.
// Its parts: system.cpp (SDL's video system, signals, the X connection), display.cpp (the
// display window, scaling, the paced flip), events.cpp (SDL's events as plain events),
// windows.cpp (the program's windows), boxes.cpp (message boxes), audio.cpp (the sound queue).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "backends/sdl/library.hpp"
#include "platform/platform.hpp"
#include "settings/settings.hpp"

namespace sk::platform::sdl {

// SDL's video subsystem, counted: every acquire that succeeded is paired with one release. The
// display, the keyboard and each window hold a claim of their own.
bool acquire_video();
void release_video();
// Catches Ctrl+C and termination signals while the program holds a window or the display;
// counted like acquire_video.
void catch_signals();
void release_signals();
// A signal arrived (since catch_signals).
bool signalled();
// Whether the display can draw with a graphics processor (gpu.cpp).
bool graphics_processor(SDL_Window* window);

class SdlPlatform : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  const char* name() const override { return "sdl"; }
  bool open_video() override;
  void close_video() override;
  bool open_keyboard() override;
  void close_keyboard() override;
  bool open_display(int width, int height, const std::string& title) override;
  void close_display(const SurfaceView& last_visible) override;
  void restore_display() override;
  Presented present(const SurfaceView& visible, bool fresh) override;
  void poll_events(std::vector<Event>& out, Poll why) override;
  Event wait_event() override;
  int show_message(const MessageBox& box) override;
  std::optional<ClientSize> open_window(int number, const WindowRequest& request) override;
  void close_window(int number) override;
  void show_window(int number, const SurfaceView& client) override;
  void play_audio(std::int64_t first_frame, std::span<const std::int16_t> samples) override;
  // The real time since the backend was made, with the program; a seed from the time of day.
  std::optional<int> snapshot_time() override;
  std::optional<int> clock_seed() override;

 private:
  // audio.cpp: SDL's audio device, opened at the first pass of sound and fed a pass at a time;
  // given back with the platform.
  struct AudioOut {
    SDL_AudioDeviceID device = 0;
    bool tried = false;  // opening was tried: without a device sounds do nothing
    AudioOut() = default;
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;
  };

  struct Window {
    SDL_Window* window = nullptr;
    std::uint32_t id = 0;
    ClientSize fixed;  // the size a frame that cannot be dragged keeps while not maximised
    bool sizable = false;
  };

  // display.cpp
  // How the picture reaches the screen: through an SDL renderer and a streaming texture (a GPU,
  // or the renderer the user chose), or scaled by us straight into the window's own pixels.
  enum class Presenter { Renderer, WindowSurface };
  bool open_renderer(int width, int height);
  void repaint();
  void repaint_surface();
  // A place of the display window in the display's own pixels, as the picture lies in it
  // (scaled, between bars); a place on the bars is outside the picture.
  void display_pixel(int window_x, int window_y, int& x, int& y) const;
  void pace_flip();
  // events.cpp: takes what SDL has pending into `ready_` as plain events.
  void pump();
  void translate(const SDL_Event& e);
  void translate_window_event(const SDL_WindowEvent& e, int number);
  int number_of(std::uint32_t id) const;

  bool video_ = false;     // open_video's claim on SDL video
  bool keyboard_ = false;  // open_keyboard's claim
  SDL_Window* window_ = nullptr;
  Presenter presenter_ = Presenter::Renderer;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool vsync_ = false;               // the renderer's present waits for the screen's refresh
  SurfaceView shown_;                // the picture on the screen now (the runtime's visible buffer)
  bool surface_stale_ = true;        // the window's pixels must be fetched again (its size changed)
  SDL_Rect picture_rect_{};          // where the scaled picture lies in the window
  std::vector<int> source_columns_;  // for each column of picture_rect_, its column in the picture
  // The picture as it was last put into the window's pixels: only the rows that changed since
  // are scaled and sent again (writing pixels the X server has just read costs more than
  // comparing them).
  std::vector<std::uint32_t> put_;
  std::uint32_t window_id_ = 0;
  // A plain window instead of the full screen (SPIELKURS_WINDOWED=1), read with the backend.
  bool windowed_ = settings::switch_on("SPIELKURS_WINDOWED", false);
  bool signals_claimed_ = false;  // the open display holds a claim on the signals
  bool needs_repaint_ = false;    // the desktop uncovered the display window
  bool quit_ = false;             // SDL_QUIT, or a signal: reported once
  std::chrono::nanoseconds refresh_interval_{};
  std::chrono::steady_clock::time_point next_flip_{};

  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  int display_width_ = 800, display_height_ = 600;  // the display's own pixels

  std::deque<Event> ready_;  // plain events not yet handed out
  std::map<int, Window> windows_;
  AudioOut audio_;
  // The frame the window manager put around the last window: the first guess for the next.
  int border_top_ = 0, border_left_ = 0, border_bottom_ = 0, border_right_ = 0;
};

}  // namespace sk::platform::sdl
