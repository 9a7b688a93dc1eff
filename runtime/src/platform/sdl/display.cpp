// The display window on SDL: full screen (or a plain window), the picture scaled with its shape
// kept, and a flip paced at the screen's refresh.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.hpp"

namespace sk::platform::sdl {

namespace {

bool windowed_setting() {
  const char* v = std::getenv("SPIELKURS_WINDOWED");
  return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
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

}  // namespace

bool SdlPlatform::open_display(int width, int height, const std::string& title) {
  if (!video_ || window_ != nullptr) return false;
  windowed_ = windowed_setting();
  const std::uint32_t flags =
      windowed_ ? SDL_WINDOW_SHOWN
                : SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  const int position = windowed_ ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
  window_ = SDL_CreateWindow(title.c_str(), position, position, width, height, flags);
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
  pump();
  std::erase_if(ready_, [](const Event& e) { return e.window == kDisplayWindow; });
  window_id_ = 0;
  if (signals_claimed_) release_signals();
  signals_claimed_ = false;
}

void SdlPlatform::restore_display() {
  if (window_ == nullptr) return;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window_);
  if (!windowed_) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_RaiseWindow(window_);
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

Presented SdlPlatform::present(const SurfaceView& visible, bool fresh) {
  const bool in_front = window_ != nullptr && SDL_GetKeyboardFocus() == window_;
  if (fresh && window_ != nullptr && !visible.empty() && visible.format == PixelFormat::Xrgb32) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
    if (visible.width == w && visible.height == h) {
      SDL_UpdateTexture(texture_, nullptr, visible.pixels, static_cast<int>(visible.stride));
      repaint();
      pace_flip();
    }
  } else if (!fresh && window_ != nullptr && !in_front) {
    // Away from the display there is nothing to show; one refresh of waiting keeps a program in
    // the background from taking a whole core.
    std::this_thread::sleep_for(refresh_interval_);
  }
  if (signalled()) return Presented::Quit;
  return in_front ? Presented::Shown : Presented::Away;
}

}  // namespace sk::platform::sdl
