// The display window on SDL: full screen (or a plain window), the picture scaled whole pixels at
// a time with its shape kept, and a flip at the screen's refresh.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_platform.hpp"
#include "settings/settings.hpp"

namespace sk::platform::sdl {

namespace {

// The largest rectangle of the picture's shape that fits `out`, centred; whole pixels, so that
// the picture reaches its last column.
SDL_Rect fit(int tw, int th, int ow, int oh) {
  long long w = ow;
  long long h = static_cast<long long>(ow) * th / tw;
  if (h > oh) {
    h = oh;
    w = static_cast<long long>(oh) * tw / th;
  }
  return {static_cast<int>((ow - w) / 2), static_cast<int>((oh - h) / 2), static_cast<int>(w),
          static_cast<int>(h)};
}

// The bars beside (or above and below) `picture` in a window of `ow` x `oh`.
std::vector<SDL_Rect> bars(const SDL_Rect& p, int ow, int oh) {
  std::vector<SDL_Rect> out;
  if (p.x > 0) out.push_back({0, 0, p.x, oh});
  if (p.x + p.w < ow) out.push_back({p.x + p.w, 0, ow - p.x - p.w, oh});
  if (p.y > 0) out.push_back({p.x, 0, p.w, p.y});
  if (p.y + p.h < oh) out.push_back({p.x, p.y + p.h, p.w, oh - p.y - p.h});
  return out;
}

}  // namespace

bool SdlPlatform::open_renderer(int width, int height) {
  const bool chosen = settings::is_set("SDL_RENDER_DRIVER");
  // The user's choice of SDL's own software renderer draws into the window's pixels; with
  // SDL's default, those would go through OpenGL again.
  if (chosen && settings::get("SDL_RENDER_DRIVER") == "software" &&
      !settings::is_set("SDL_FRAMEBUFFER_ACCELERATION")) {
    sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  renderer_ = sdl().SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = sdl().SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) return false;
  texture_ = sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
  if (texture_ == nullptr) return false;
  SDL_RendererInfo info{};
  sdl().SDL_GetRendererInfo(renderer_, &info);
  // Only a processor's renderer waits for the refresh; SDL's software one says it would.
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
           (info.flags & SDL_RENDERER_ACCELERATED) != 0 && std::strcmp(info.name, "software") != 0;
  // Black in place: a picture-sized copy to upload could be more memory than is left.
  void* pixels = nullptr;
  int pitch = 0;
  if (sdl().SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < height; ++y) {
      std::memset(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch, 0,
                  static_cast<std::size_t>(width) * 4);
    }
    sdl().SDL_UnlockTexture(texture_);
  }
  return true;
}

bool SdlPlatform::open_display(int width, int height, const std::string& title) {
  if (!video_ || window_ != nullptr) return false;
  const std::uint32_t flags =
      windowed_ ? SDL_WINDOW_SHOWN
                : SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  const int position = windowed_ ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
  window_ = sdl().SDL_CreateWindow(title.c_str(), position, position, width, height, flags);
  if (window_ == nullptr) {
    std::fprintf(stderr, "spielkurs: cannot open the display window: %s\n", sdl().SDL_GetError());
    return false;
  }
  window_id_ = sdl().SDL_GetWindowID(window_);
  display_width_ = width;
  display_height_ = height;
  shown_ = {};
  surface_stale_ = true;
  // Without a graphics processor the picture goes straight into the window's pixels, scaled by
  // us: SDL's software renderer would copy it once more and stretch it slower.
  presenter_ = settings::is_set("SDL_RENDER_DRIVER") || graphics_processor(window_)
                   ? Presenter::Renderer
                   : Presenter::WindowSurface;
  if (presenter_ == Presenter::WindowSurface) {
    // The kept copy of the picture is made now, at its full size, so that no flip needs memory:
    // a display that cannot have it is not opened.
    try {
      put_.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "spielkurs: not enough memory for a display of %d x %d\n", width,
                   height);
      close_display({});
      return false;
    }
    sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const SDL_Surface* surface = sdl().SDL_GetWindowSurface(window_);
    // Our scaler writes 32-bit pixels with red in bits 16 to 23, as X servers keep them.
    if (surface == nullptr || surface->format->BytesPerPixel != 4 ||
        surface->format->Rmask != 0xFF0000 || surface->format->Bmask != 0xFF) {
      presenter_ = Presenter::Renderer;
    }
    vsync_ = false;
  }
  if (presenter_ == Presenter::Renderer && !open_renderer(width, height)) {
    std::fprintf(stderr, "spielkurs: cannot draw into the display window: %s\n",
                 sdl().SDL_GetError());
    close_display({});
    return false;
  }

  SDL_DisplayMode mode{};
  const int display = sdl().SDL_GetWindowDisplayIndex(window_);
  const int hz =
      display >= 0 && sdl().SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
          ? mode.refresh_rate
          : 60;
  refresh_interval_ = std::chrono::nanoseconds(1'000'000'000 / hz);
  next_flip_ = {};

  sdl().SDL_ShowCursor(SDL_DISABLE);
  catch_signals();
  signals_claimed_ = true;
  sdl().SDL_RaiseWindow(window_);
  repaint();
  return true;
}

void SdlPlatform::close_display(const SurfaceView&) {
  if (window_ == nullptr) return;
  sdl().SDL_ShowCursor(SDL_ENABLE);
  if (texture_ != nullptr) sdl().SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) sdl().SDL_DestroyRenderer(renderer_);
  sdl().SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  shown_ = {};
  std::vector<std::uint32_t>().swap(put_);
  // Lets the window's last events drain (they are dropped by its id) and the server see it go.
  pump();
  std::erase_if(ready_, [](const Event& e) { return e.window == kDisplayWindow; });
  window_id_ = 0;
  if (signals_claimed_) release_signals();
  signals_claimed_ = false;
}

void SdlPlatform::restore_display() {
  if (window_ == nullptr) return;
  if ((sdl().SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0)
    sdl().SDL_RestoreWindow(window_);
  if (!windowed_) sdl().SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  sdl().SDL_RaiseWindow(window_);
}

void SdlPlatform::repaint_surface() {
  SDL_Surface* surface = sdl().SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
  const int tw = shown_.empty() ? 800 : shown_.width, th = shown_.empty() ? 600 : shown_.height;
  const SDL_Rect p = fit(tw, th, surface->w, surface->h);
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  const auto row = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(pixels +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
  };
  const std::size_t picture_pixels = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
  const bool fresh_geometry = surface_stale_ || p.x != picture_rect_.x || p.y != picture_rect_.y ||
                              p.w != picture_rect_.w || p.h != picture_rect_.h ||
                              put_.size() != picture_pixels;
  if (SDL_MUSTLOCK(surface)) sdl().SDL_LockSurface(surface);
  if (fresh_geometry) {
    // The window was made or changed its size: the bars once, the columns' sources, and every
    // row of the picture anew.
    for (const SDL_Rect& r : bars(p, surface->w, surface->h)) {
      for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(row(y) + r.x, r.w, 0u);
    }
    source_columns_.resize(static_cast<std::size_t>(p.w));
    for (int x = 0; x < p.w; ++x) {
      source_columns_[static_cast<std::size_t>(x)] =
          static_cast<int>(static_cast<long long>(x) * tw / p.w);
    }
    picture_rect_ = p;
    put_.assign(picture_pixels, 0);
  }
  // Held apart from the members, so that the compiler knows the rows written cannot change them.
  const int* const columns = source_columns_.data();
  std::uint32_t* const put = put_.data();
  int first_changed = -1, last_changed = -1;
  int y = 0;
  for (int sy = 0; sy < th; ++sy) {
    // The window's rows that show picture row sy.
    const int end = static_cast<int>((static_cast<long long>(sy + 1) * p.h + th - 1) / th);
    std::uint32_t* kept = put + static_cast<std::size_t>(sy) * static_cast<std::size_t>(tw);
    const auto* in = shown_.empty() ? kept : reinterpret_cast<const std::uint32_t*>(shown_.row(sy));
    const std::size_t bytes = static_cast<std::size_t>(tw) * 4;
    const bool changed = fresh_geometry || std::memcmp(kept, in, bytes) != 0;
    if (changed && y < end) {
      if (in != kept) std::memcpy(kept, in, bytes);
      std::uint32_t* out = row(p.y + y) + p.x;
      if (p.w == tw) {
        std::memcpy(out, kept, bytes);
      } else {
        for (int x = 0; x < p.w; ++x) out[x] = kept[columns[x]];
      }
      // A row shown twice or more: copied from the one just made.
      for (int again = y + 1; again < end; ++again) {
        std::memcpy(row(p.y + again) + p.x, out, static_cast<std::size_t>(p.w) * 4);
      }
      if (first_changed < 0) first_changed = y;
      last_changed = end - 1;
    }
    y = std::max(y, end);
  }
  if (SDL_MUSTLOCK(surface)) sdl().SDL_UnlockSurface(surface);
  if (fresh_geometry) {
    sdl().SDL_UpdateWindowSurface(window_);
  } else if (first_changed >= 0) {
    const SDL_Rect band{p.x, p.y + first_changed, p.w, last_changed - first_changed + 1};
    sdl().SDL_UpdateWindowSurfaceRects(window_, &band, 1);
  }
  surface_stale_ = false;
}

void SdlPlatform::repaint() {
  if (window_ == nullptr) return;
  if (presenter_ == Presenter::WindowSurface) {
    repaint_surface();
    return;
  }
  if (renderer_ == nullptr) return;
  int tw = 0, th = 0, ow = 0, oh = 0;
  sdl().SDL_QueryTexture(texture_, nullptr, nullptr, &tw, &th);
  sdl().SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (tw <= 0 || th <= 0 || ow <= 0 || oh <= 0) return;
  const SDL_Rect p = fit(tw, th, ow, oh);
  // Only the bars are painted black: the picture covers the rest.
  const std::vector<SDL_Rect> around = bars(p, ow, oh);
  if (!around.empty()) {
    sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl().SDL_RenderFillRects(renderer_, around.data(), static_cast<int>(around.size()));
  }
  sdl().SDL_RenderCopy(renderer_, texture_, nullptr, &p);
  sdl().SDL_RenderPresent(renderer_);
}

void SdlPlatform::display_pixel(int window_x, int window_y, int& x, int& y) const {
  int ww = 0, wh = 0;
  sdl().SDL_GetWindowSize(window_, &ww, &wh);
  const int tw = display_width_, th = display_height_;
  x = -1;
  y = -1;
  if (ww <= 0 || wh <= 0 || tw <= 0 || th <= 0) return;
  const SDL_Rect p = fit(tw, th, ww, wh);
  if (p.w <= 0 || p.h <= 0 || window_x < p.x || window_y < p.y || window_x >= p.x + p.w ||
      window_y >= p.y + p.h) {
    return;
  }
  x = static_cast<int>(static_cast<long long>(window_x - p.x) * tw / p.w);
  y = static_cast<int>(static_cast<long long>(window_y - p.y) * th / p.h);
}

std::optional<int> SdlPlatform::snapshot_time() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - started_)
                      .count();
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

std::optional<int> SdlPlatform::clock_seed() {
  const auto now =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  return static_cast<int>(static_cast<std::uint32_t>(now ^ (now >> 32)));
}

void SdlPlatform::pace_flip() {
  // A present that waits for the refresh paces the flip by itself.
  if (vsync_) return;
  // Otherwise the flips keep to a schedule of the refresh: each waits for its time, and a pass
  // longer than the interval starts the schedule afresh from now, so that late flips never
  // hurry to catch up.
  using clock = std::chrono::steady_clock;
  const auto now = clock::now();
  const auto due = next_flip_;
  if (due.time_since_epoch().count() != 0 && now < due) {
    std::this_thread::sleep_until(due);
    next_flip_ = due + refresh_interval_;
  } else {
    next_flip_ = now + refresh_interval_;
  }
}

Presented SdlPlatform::present(const SurfaceView& visible, bool fresh) {
  const bool in_front = window_ != nullptr && sdl().SDL_GetKeyboardFocus() == window_;
  if (fresh && window_ != nullptr && !visible.empty() && visible.format == PixelFormat::Xrgb32) {
    shown_ = visible;
    if (presenter_ == Presenter::Renderer) {
      int w = 0, h = 0;
      sdl().SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
      if (visible.width == w && visible.height == h) {
        sdl().SDL_UpdateTexture(texture_, nullptr, visible.pixels,
                                static_cast<int>(visible.stride));
      }
    }
    repaint();
    pace_flip();
  } else if (!fresh && window_ != nullptr && !in_front) {
    // Away from the display there is nothing to show; one refresh of waiting keeps a program in
    // the background from taking a whole core.
    std::this_thread::sleep_for(refresh_interval_);
  }
  if (signalled()) return Presented::Quit;
  return in_front ? Presented::Shown : Presented::Away;
}

}  // namespace sk::platform::sdl
