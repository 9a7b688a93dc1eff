// SDL's video system for the program: the claims on it, the hints, the signals that end the
// program from outside, and the watch on the X server's connection.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "backends/sdl/sdl_platform.hpp"
#include "platform/signals.hpp"
#include "settings/settings.hpp"

namespace sk::platform::sdl {

namespace {

// The X server went away (it was stopped, the session ended). Nothing can be given back to a
// display that is gone, and Xlib's own answer, exit(), would run the ending against the dead
// connection and wait there for ever: say so and leave at once.
extern "C" int on_x_connection_lost(void*) {
  static const char kMessage[] =
      "spielkurs: the connection to the display was lost; the program ends.\n";
  [[maybe_unused]] const ssize_t n = write(2, kMessage, sizeof kMessage - 1);
  _exit(1);
}

// SDL loads libX11 itself; we reach the one it loaded instead of linking our own.
void watch_x_connection() {
  const char* driver = sdl().SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
    set(on_x_connection_lost);
  }
}

void set_hints() {
  // The runtime decides what a signal does, and a closed last window is no quit by itself.
  sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl().SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A full-screen program that loses the focus steps aside, as the desktop expects.
  sdl().SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
  sdl().SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Only a real screen will do: SDL would otherwise fall back to an invisible off-screen driver,
  // and the program would wait for keys nobody can press.
  if (!settings::is_set("SDL_VIDEODRIVER")) {
    std::string drivers;
    if (settings::is_set("DISPLAY")) drivers += "x11,";
    if (settings::is_set("WAYLAND_DISPLAY")) drivers += "wayland,";
    drivers += "KMSDRM";
    sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
}

}  // namespace

bool acquire_video() {
  if (!open_library()) return false;
  static bool hints_set = false;
  if (!hints_set) {
    hints_set = true;
    set_hints();
  }
  if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    static bool told = false;
    if (!told) {
      told = true;
      std::fprintf(stderr, "spielkurs: cannot open a display (%s)%s\n", sdl().SDL_GetError(),
                   settings::is_set("DISPLAY") || settings::is_set("WAYLAND_DISPLAY")
                       ? ""
                       : "; neither DISPLAY nor WAYLAND_DISPLAY is set");
      std::fflush(stderr);
    }
    return false;
  }
  watch_x_connection();
  return true;
}

void release_video() {
  sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void catch_signals() {
  signals::catch_ending(signals::Ending::InOrder);
}

void release_signals() {
  signals::release_ending();
}

bool signalled() {
  return signals::caught() != 0;
}

SdlPlatform::~SdlPlatform() {
  while (!windows_.empty()) close_window(windows_.begin()->first);
  if (window_ != nullptr) close_display({});
  if (keyboard_) close_keyboard();
  if (video_) close_video();
}

bool SdlPlatform::open_video() {
  if (!video_) video_ = acquire_video();
  return video_;
}

void SdlPlatform::close_video() {
  if (window_ != nullptr) close_display({});
  if (video_) release_video();
  video_ = false;
}

bool SdlPlatform::open_keyboard() {
  // SDL's keyboard comes with its video subsystem: without a display there is none.
  if (!keyboard_) keyboard_ = acquire_video();
  return keyboard_;
}

void SdlPlatform::close_keyboard() {
  if (keyboard_) release_video();
  keyboard_ = false;
}

std::unique_ptr<Platform> make() {
  return std::make_unique<SdlPlatform>();
}

}  // namespace sk::platform::sdl
