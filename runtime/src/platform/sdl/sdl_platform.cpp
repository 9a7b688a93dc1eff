// The desktop platform on SDL2: full-screen display window, paced flip, keyboard, message boxes.
#include "platform/sdl/sdl_platform.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/backends.hpp"
#include "platform/sdl/cp1252.hpp"
#include "platform/sdl/key_codes.hpp"
#include "platform/sdl/sdl_windows.hpp"

namespace sk::platform::sdl {

namespace {

// Set by the signal handler; read on the program's thread at the backend's next call.
volatile std::sig_atomic_t g_signalled = 0;
// A close request of the display window or SDL_QUIT: handled where messages are processed.
bool g_close_requested = false;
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

constexpr std::size_t kForeignQueueLimit = 4096;

bool windowed_setting() {
  const char* v = std::getenv("SPIELKURS_WINDOWED");
  return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

// Whether a message box could be shown at all: without a display SDL would still start a
// helper program that can only fail noisily.
bool desktop_present() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (wl != nullptr && *wl != '\0') ||
         SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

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
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
      return e.drop.windowID;
    default:
      return e.type >= SDL_USEREVENT ? e.user.windowID : 0;
  }
}

struct ButtonSet {
  int count;
  SDL_MessageBoxButtonData buttons[3];
};

// The buttons of the box's style bits (the low four), with the results the programs know.
ButtonSet buttons_for(int flags) {
  constexpr auto kReturn = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  constexpr auto kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  switch (flags & 0x0F) {
    case 1:
      return {2, {{kReturn, 1, "OK"}, {kEscape, 2, "Abbrechen"}}};
    case 2:
      return {3, {{kReturn, 3, "Abbrechen"}, {0, 4, "Wiederholen"}, {kEscape, 5, "Ignorieren"}}};
    case 3:
      return {3, {{kReturn, 6, "Ja"}, {0, 7, "Nein"}, {kEscape, 2, "Abbrechen"}}};
    case 4:
      return {2, {{kReturn, 6, "Ja"}, {kEscape, 7, "Nein"}}};
    case 5:
      return {2, {{kReturn, 4, "Wiederholen"}, {kEscape, 2, "Abbrechen"}}};
    case 6:
      return {3, {{kEscape, 2, "Abbrechen"}, {kReturn, 10, "Wiederholen"}, {0, 11, "Weiter"}}};
    default:
      return {1, {{kReturn | kEscape, 1, "OK"}}};
  }
}

std::uint32_t icon_for(int flags) {
  switch (flags & 0xF0) {
    case 0x10:
      return SDL_MESSAGEBOX_ERROR;
    case 0x30:
      return SDL_MESSAGEBOX_WARNING;
    case 0x20:
    case 0x40:
      return SDL_MESSAGEBOX_INFORMATION;
    default:
      return 0;
  }
}

// True for an OpenGL renderer whose OpenGL is a software rasteriser, unless the user chose
// the renderer himself (SDL_RENDER_DRIVER).
bool renders_on_the_cpu(SDL_Renderer* renderer) {
  if (const char* chosen = std::getenv("SDL_RENDER_DRIVER"); chosen != nullptr && *chosen != '\0') {
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr || SDL_GL_GetCurrentContext() == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (std::strstr(name, soft) != nullptr) return true;
  }
  return false;
}

std::string one_line(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

}  // namespace

SdlPlatform::SdlPlatform() = default;

SdlPlatform::~SdlPlatform() {
  if (window_ != nullptr) close_display({});
  if (keyboard_) close_keyboard();
  if (video_) close_video();
}

bool SdlPlatform::acquire_video() {
  static bool hints_set = false;
  if (!hints_set) {
    hints_set = true;
    // The runtime decides what a signal does, and a closed last window is no quit by itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A full-screen program that loses the focus steps aside, as the desktop expects.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Only a real screen will do: SDL would otherwise fall back to an invisible off-screen
    // driver, and the program would wait for keys nobody can press.
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen == nullptr || *chosen == '\0') {
      std::string drivers;
      if (const char* x = std::getenv("DISPLAY"); x != nullptr && *x != '\0') drivers += "x11,";
      if (const char* wl = std::getenv("WAYLAND_DISPLAY"); wl != nullptr && *wl != '\0') {
        drivers += "wayland,";
      }
      drivers += "KMSDRM";
      SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    static bool told = false;
    if (!told) {
      told = true;
      std::fprintf(stderr, "spielkurs: cannot open a display (%s)%s\n", SDL_GetError(),
                   desktop_present() ? "" : "; neither DISPLAY nor WAYLAND_DISPLAY is set");
      std::fflush(stderr);
    }
    return false;
  }
  watch_x_connection();
  return true;
}

void SdlPlatform::release_video() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlPlatform::quit_requested() {
  return g_signalled != 0 || g_close_requested;
}

void SdlPlatform::catch_signals() {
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

void SdlPlatform::release_signals() {
  if (g_signal_claims == 0 || --g_signal_claims > 0) return;
  for (std::size_t i = 0; i < std::size(kCaughtSignals); ++i) {
    sigaction(kCaughtSignals[i], &g_previous[i], nullptr);
  }
}

SDL_Window* SdlPlatform::focused_window() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetKeyboardFocus() : nullptr;
}

bool SdlPlatform::init_video() {
  if (!video_) video_ = acquire_video();
  return video_;
}

void SdlPlatform::close_video() {
  if (window_ != nullptr) close_display({});
  if (video_) release_video();
  video_ = false;
}

bool SdlPlatform::open_display(int width, int height, const char* title) {
  if (!video_ || window_ != nullptr) return false;
  windowed_ = windowed_setting();
  const std::uint32_t flags =
      windowed_ ? SDL_WINDOW_SHOWN
                : SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  const int position = windowed_ ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
  window_ =
      SDL_CreateWindow(cp1252_to_utf8(title).c_str(), position, position, width, height, flags);
  if (window_ == nullptr) {
    std::fprintf(stderr, "spielkurs: cannot open the display window: %s\n", SDL_GetError());
    return false;
  }
  window_id_ = SDL_GetWindowID(window_);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ != nullptr && renders_on_the_cpu(renderer_)) {
    // OpenGL drawn by the processor (a virtual X server, no driver) costs most of a core at 60
    // frames a second; SDL's own scaler writing straight to the window costs a tenth of that.
    SDL_DestroyRenderer(renderer_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
  }
  if (texture_ == nullptr) {
    std::fprintf(stderr, "spielkurs: cannot draw into the display window: %s\n", SDL_GetError());
    close_display({});
    return false;
  }
  const std::vector<std::uint32_t> black(static_cast<std::size_t>(width) * height, 0);
  SDL_UpdateTexture(texture_, nullptr, black.data(), width * 4);

  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  const int hz =
      display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
          ? mode.refresh_rate
          : 60;
  refresh_interval_ = std::chrono::nanoseconds(1'000'000'000 / hz);
  next_flip_ = {};

  SDL_ShowCursor(SDL_DISABLE);
  catch_signals();
  signals_claimed_ = true;
  g_close_requested = false;
  pending_.clear();
  SDL_RaiseWindow(window_);
  repaint();
  return true;
}

void SdlPlatform::close_display(const SurfaceView&) {
  if (window_ == nullptr) return;
  SDL_ShowCursor(SDL_ENABLE);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  // Lets the window's last events drain (they are dropped by its id) and the server see it go.
  pump_events();
  pending_.clear();
  if (signals_claimed_) release_signals();
  signals_claimed_ = false;
}

bool SdlPlatform::restore_display() {
  if (window_ == nullptr) return false;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window_);
  if (!windowed_) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_RaiseWindow(window_);
  return true;
}

void SdlPlatform::repaint() {
  if (renderer_ == nullptr) return;
  // The picture keeps its shape on any screen: as large as fits, centred, the rest black.
  // Whole-pixel arithmetic, so that the picture reaches its last column.
  int tw = 0, th = 0, ow = 0, oh = 0;
  SDL_QueryTexture(texture_, nullptr, nullptr, &tw, &th);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (tw <= 0 || th <= 0 || ow <= 0 || oh <= 0) return;
  long long w = ow;
  long long h = static_cast<long long>(ow) * th / tw;
  if (h > oh) {
    h = oh;
    w = static_cast<long long>(oh) * tw / th;
  }
  const SDL_Rect dst{static_cast<int>((ow - w) / 2), static_cast<int>((oh - h) / 2),
                     static_cast<int>(w), static_cast<int>(h)};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::pace_flip() {
  // Where the driver waits for the refresh, the present already took about one interval; where
  // it does not (a virtual X server, some drivers), the flip waits out the interval itself.
  using clock = std::chrono::steady_clock;
  const auto now = clock::now();
  const auto due = next_flip_;
  if (due.time_since_epoch().count() != 0 && now < due - refresh_interval_ / 4) {
    std::this_thread::sleep_until(due);
    next_flip_ = due + refresh_interval_;
  } else {
    next_flip_ = now + refresh_interval_;
  }
}

void SdlPlatform::present(const SurfaceView& visible, bool flipped) {
  if (flipped && window_ != nullptr && !visible.empty() && visible.format == PixelFormat::Xrgb32) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
    if (visible.width == w && visible.height == h) {
      SDL_UpdateTexture(texture_, nullptr, visible.pixels, static_cast<int>(visible.stride));
      repaint();
      pace_flip();
    }
  } else if (!flipped && window_ != nullptr && SDL_GetKeyboardFocus() != window_) {
    // Away from the display there is nothing to show; one refresh of waiting keeps a program in
    // the background from taking a whole core.
    std::this_thread::sleep_for(refresh_interval_);
  }
  end_if_signalled();
}

void SdlPlatform::handle_display_event(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      pending_.push_back(DisplayEvent::Activated);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      pending_.push_back(DisplayEvent::Deactivated);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      g_close_requested = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      needs_repaint_ = true;
      break;
    default:
      break;
  }
}

void SdlPlatform::pump_events() {
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (e.type == SDL_QUIT) {
      g_close_requested = true;
      continue;
    }
    const std::uint32_t id = event_window_id(e);
    if (id == 0) continue;
    if (id == window_id_) {
      if (window_ != nullptr && e.type == SDL_WINDOWEVENT) handle_display_event(e.window);
      continue;
    }
    if (foreign_.size() >= kForeignQueueLimit) foreign_.pop_front();
    foreign_.push_back(e);
  }
  // The visible picture is shown again when the desktop uncovers it; nothing new is shown.
  if (needs_repaint_ && window_ != nullptr) repaint();
  needs_repaint_ = false;
}

void SdlPlatform::wait_events(int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  const std::size_t before = foreign_.size();
  while (!quit_requested()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Short slices: a signal does not wake SDL's wait.
    const int slice = left.count() < 50 ? static_cast<int>(left.count()) : 50;
    if (SDL_WaitEventTimeout(nullptr, slice) != 0) {
      pump_events();
      if (foreign_.size() != before) break;
    }
  }
  pump_events();
}

void SdlPlatform::pump_messages(std::vector<DisplayEvent>& out) {
  pump_events();
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  if (window_ != nullptr && quit_requested()) out.push_back(DisplayEvent::Quit);
}

void SdlPlatform::end_if_signalled() {
  // Only the display claims the signals before a window does; the ending gives the screen back.
  if (g_signalled != 0) end_from_outside();
}

bool SdlPlatform::init_keyboard() {
  // SDL's keyboard comes with its video subsystem: without a display there is none.
  if (!keyboard_) keyboard_ = acquire_video();
  return keyboard_;
}

void SdlPlatform::close_keyboard() {
  if (keyboard_) release_video();
  keyboard_ = false;
}

bool SdlPlatform::read_keyboard(std::uint8_t keys[256]) {
  end_if_signalled();
  if (window_ == nullptr) return false;
  pump_events();
  end_if_signalled();
  if (SDL_GetKeyboardFocus() != window_) return false;
  int count = 0;
  const std::uint8_t* state = SDL_GetKeyboardState(&count);
  translate_keyboard(state, count, keys);
  return true;
}

int SdlPlatform::show_message(const char* title, const char* text, int flags) {
  const std::string utf8_title = cp1252_to_utf8(title);
  const std::string utf8_text = cp1252_to_utf8(text);
  if (desktop_present()) {
    const ButtonSet set = buttons_for(flags);
    SDL_MessageBoxData box{};
    box.flags = icon_for(flags) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = focused_window();
    box.title = utf8_title.c_str();
    box.message = utf8_text.c_str();
    box.numbuttons = set.count;
    box.buttons = set.buttons;
    int button = -1;
    bool shown = SDL_ShowMessageBox(&box, &button) == 0;
    if (!shown && box.window != nullptr) {
      // A box of its own, without owner, can still come from another helper (zenity).
      box.window = nullptr;
      shown = SDL_ShowMessageBox(&box, &button) == 0;
    }
    if (shown) {
      if (button >= 0) return button;
      // Closed by its title bar: the answer of the Escape button.
      for (int i = 0; i < set.count; ++i) {
        if ((set.buttons[i].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) != 0) {
          return set.buttons[i].buttonid;
        }
      }
      return set.buttons[0].buttonid;
    }
  }
  std::fprintf(stderr, "%s: %s\n", one_line(utf8_title).c_str(), one_line(utf8_text).c_str());
  std::fflush(stderr);
  return 0;
}

WindowSystem* SdlPlatform::windows() {
  if (!windows_) windows_ = std::make_unique<SdlWindows>(*this);
  return windows_.get();
}

}  // namespace sk::platform::sdl

namespace sk::platform {

std::unique_ptr<Platform> make_sdl() {
  return std::make_unique<sdl::SdlPlatform>();
}

}  // namespace sk::platform
