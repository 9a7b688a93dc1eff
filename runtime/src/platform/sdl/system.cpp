// SDL's video system for the program: the claims on it, the hints, the signals that end the
// program from outside, and the watch on the X server's connection.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "platform/sdl/sdl_platform.hpp"

namespace sk::platform::sdl {

namespace {

// Set by the signal handler; read on the program's thread at the backend's next call.
volatile std::sig_atomic_t g_signalled = 0;
int g_signal_claims = 0;
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kCaughtSignals)];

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
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
    set(on_x_connection_lost);
  }
}

extern "C" void on_signal(int sig) {
  if (g_signalled != 0) {
    // The ending did not come in time (a blocking box, a program stuck elsewhere): a second
    // signal ends the process the hard way. The X server takes the window away with it.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_signalled = 1;
}

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

void set_hints() {
  // The runtime decides what a signal does, and a closed last window is no quit by itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A full-screen program that loses the focus steps aside, as the desktop expects.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Only a real screen will do: SDL would otherwise fall back to an invisible off-screen driver,
  // and the program would wait for keys nobody can press.
  if (!set("SDL_VIDEODRIVER")) {
    std::string drivers;
    if (set("DISPLAY")) drivers += "x11,";
    if (set("WAYLAND_DISPLAY")) drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
}

}  // namespace

bool acquire_video() {
  static bool hints_set = false;
  if (!hints_set) {
    hints_set = true;
    set_hints();
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    static bool told = false;
    if (!told) {
      told = true;
      std::fprintf(stderr, "spielkurs: cannot open a display (%s)%s\n", SDL_GetError(),
                   set("DISPLAY") || set("WAYLAND_DISPLAY")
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
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void catch_signals() {
  if (g_signal_claims++ > 0) return;
  g_signalled = 0;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kCaughtSignals); ++i) {
    sigaction(kCaughtSignals[i], &sa, &g_previous[i]);
  }
}

void release_signals() {
  if (g_signal_claims == 0 || --g_signal_claims > 0) return;
  for (std::size_t i = 0; i < std::size(kCaughtSignals); ++i) {
    sigaction(kCaughtSignals[i], &g_previous[i], nullptr);
  }
}

bool signalled() {
  return g_signalled != 0;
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
